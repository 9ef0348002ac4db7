// The effect manager on the game's effect assets: variants from a seeded source, placement and
// facing, turn-off after the duration or the caller's condition, spawning by class and after a
// delay; the spawner's effects at a unit and its landing dust; and a hit spark where a blow lands.
#include <gtest/gtest.h>
#include "game/fx/EffectSO.h"

#include <cmath>
#include <set>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/SpriteRenderer.h"
#include "game/character/TestStage.h"
#include "game/core/data/DataContainer.h"
#include "game/core/pools/PoolManager.h"
#include "game/fx/SimpleSpriteAnimation.h"
#include "game/fx/SpecificEffectSpawner.h"
#include "tests/game/fx/FxFixtures.h"

using namespace FxTesting;
using Core::EffectSO;
using Core::Character::Unit;

namespace {

// Tests on this fixture spawn through the manager in `w.fx` and read the pools to see what is out:
// an active instance counts as in use, and deactivating it frees it. Time moves only when a test
// steps the world, so spawns between two steps share a frame. The stage tests instead press a key
// and watch the pools frame by frame, while the last ones work on an asset and an animation
// directly.
struct Effects : ::testing::Test {
  FxWorld w;
  std::shared_ptr<EffectSO> spark = w.Asset<EffectSO>("effects/HitSpark.json");
  // Gives 0 when there is no pool manager or the effect has no pool yet, so a test can take a
  // count before the first spawn.
  int InUse(const std::shared_ptr<EffectSO>& e) {
    auto* pools = Core::PoolManager::Instance();
    return pools && pools->PoolExists(e.get()) ? static_cast<int>(pools->GetAllInUse(e.get()).size()) : 0;
  }
};

TEST_F(Effects, AnAccessorSpawnsItsVariantsFromTheSeededSourceAtTheirOffsetsAndFacing) {
  ASSERT_TRUE(w.fx && spark);
  auto xs = [&] {
    std::vector<float> out;
    for (int i = 0; i < 24; ++i) {
      // Odd turns pass true for the facing, which mirrors both the sprite and the wide variant's
      // offset: 0.1 on even turns becomes -0.1 on odd ones.
      Engine::GameObject* go = w.fx->SpawnEffect({0, 1, 2}, spark.get(), i % 2 == 1);
      EXPECT_TRUE(go);
      if (!go) break;
      out.push_back(go->transform()->position().x);
      for (auto* r : go->GetComponentsInChildren<Engine::SpriteRenderer>(true)) EXPECT_EQ(r->flipX, i % 2 == 1);
      // Freed at once, so each turn starts with the earlier instances back in the pool.
      go->SetActive(false);
    }
    return out;
  };
  // Both runs start from the same seed, as the second would otherwise go on from where the first
  // left the source.
  w.fx->random.Seed(7);
  const auto first = xs();
  // The plain spark sits on the point; the wide one 0.1 ahead of the facing.
  EXPECT_EQ(std::set<float>(first.begin(), first.end()), (std::set<float>{-0.1f, 0.f, 0.1f}));
  w.fx->random.Seed(7);
  EXPECT_EQ(xs(), first) << "the same seed picks the same variants";
}

TEST_F(Effects, TheirPoolsAreMadeInTheOrderTheContainerListsThem) {
  // The same order every run: two runs of one seed log the same pools.
  ASSERT_TRUE(w.fx && w.fx->IsReady());
  auto* container = Core::DataContainer::GetContainer("Core.EffectSO", Core::DataContainer::Accessor::NoTag);
  ASSERT_TRUE(container);
  std::vector<const Core::IPoolable*> listed, made;
  for (const auto& asset : container->Data)
    if (auto e = std::dynamic_pointer_cast<EffectSO>(asset); e && e->visual) listed.push_back(e.get());
  ASSERT_GT(listed.size(), 2u);
  // The set only answers whether a pool belongs to a listed effect. The order in `made` comes from
  // walking the manager's pools, and pools of other things are passed over.
  const std::set<const Core::IPoolable*> effects(listed.begin(), listed.end());
  for (const auto& [key, pool] : Core::PoolManager::Instance()->pools)
    if (effects.count(key)) made.push_back(key);
  EXPECT_EQ(made, listed);
}

TEST_F(Effects, AnEffectGoesAfterItsDurationOrOnceTheCallersConditionHolds) {
  Engine::GameObject* timed = w.fx->SpawnEffect({0, 0, 0}, spark.get(), false);
  bool done = false;
  // The condition holds `done` by reference, so setting it later in the test is what releases this
  // instance.
  Engine::GameObject* held = w.fx->SpawnEffect({0, 0, 0}, spark.get(), false, [&] { return done; });
  ASSERT_TRUE(timed && held && timed != held);
  // The two waits stand on either side of the duration: 0.3 s is short of 0.4 s, and 0.45 s in
  // total is past it.
  w.tw.StepSeconds(0.3);
  EXPECT_TRUE(timed->activeSelf());
  w.tw.StepSeconds(0.15);
  EXPECT_FALSE(timed->activeSelf()) << "0.4 s, the asset's duration";
  w.tw.StepSeconds(1);
  EXPECT_TRUE(held->activeSelf()) << "a condition replaces the duration";
  done = true;
  w.tw.Step(2);
  EXPECT_FALSE(held->activeSelf());

  // Spawned inactive, an instance is still free: the pool hands it out again.
  Engine::GameObject* idle = w.fx->SpawnEffect({0, 0, 0}, spark.get(), false, {}, false);
  ASSERT_TRUE(idle);
  EXPECT_FALSE(idle->activeSelf());
  EXPECT_EQ(w.fx->SpawnEffect({0, 0, 0}, spark.get(), false), idle);
}

TEST_F(Effects, ByClassFirstRegisteredAssetNothingForAClassWithoutOneAndDelayedSpawnsWaitAFrame) {
  Engine::GameObject* dust = w.fx->SpawnEffect<Core::CharacterBounceEffect>({1, 0, 2}, false);
  ASSERT_TRUE(dust);
  EXPECT_EQ(w.fx->TypeToAccessor().at(typeid(Core::CharacterBounceEffect))->name(), "BounceDust");
  EXPECT_FALSE(w.fx->SpawnEffect<Core::GhostCopterImpact>({0, 0, 0}, false));
  EXPECT_FALSE(w.fx->SpawnEffectByName({0, 0, 0}, "NoSuchEffect", false, {}, true));
  EXPECT_TRUE(w.fx->SpawnEffectByName({0, 0, 0}, "DazeEffect", false, {}, true));
  // Emptied first, so the message found below can only come from the lookup that follows, not from
  // the failed spawns above.
  Engine::Log::Clear();
  EXPECT_FALSE(w.fx->GetEffectResources(typeid(Core::GhostCopterImpact)));
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("NULL EFFECT IN LIST OR COUNT 0"));

  auto crush = w.Asset<EffectSO>("effects/CrushDust.json");
  // Compared as a difference, so crush dust already in use would not upset the count.
  const int before = InUse(crush);
  w.fx->SpawnWithDelay(0, {0, 0, 0}, crush, false, {});
  EXPECT_EQ(InUse(crush), before) << "a delay of 0 still waits a frame";
  w.tw.Step();
  EXPECT_EQ(InUse(crush), before + 1);
}

TEST_F(Effects, AnEffectAtAUnitTakesTheOffsetOnceMirroredByItsFacing) {
  auto daze = w.Asset<EffectSO>("effects/Daze.json");
  Unit* u = w.Spawn("Vava", {3, 0, 2});
  ASSERT_TRUE(u && daze);
  // Read before the spawn with no step in between, so the unit cannot move and the 1e-4 tolerance
  // holds.
  const Engine::Vector3 p = u->transform()->position();
  Engine::GameObject* go = u->SpawnEffect(daze.get());
  ASSERT_TRUE(go);
  const Engine::Vector3 got = go->transform()->position();
  EXPECT_NEAR(got.x, p.x + daze->offset.x, 1e-4);
  EXPECT_NEAR(got.y, p.y + daze->offset.y, 1e-4) << "the offset is added once, not twice";
  EXPECT_NEAR(got.z, p.z + daze->offset.z, 1e-4);
}

TEST_F(Effects, LandingDustIsSpacedPerUnitItsSoundSlotsAreSharedAndGoneUnitsAreForgotten) {
  auto bounce = w.Asset<EffectSO>("effects/BounceDust.json");
  Unit* a = w.Spawn("Vava", {0, 0, 2}, 1, 0);
  Unit* b = w.Spawn("Vava", {4, 0, 2}, 1, 0);
  Unit* c = w.Spawn("Zombie", {8, 0, 2}, 2, 0);
  w.tw.Step(10);
  const int before = InUse(bounce);
  // The result tells whether the landing got a sound slot, not whether dust was shown: the third
  // call returns false, yet the count still rises by three. These calls share one frame, so no
  // slot frees up between them.
  EXPECT_TRUE(Core::SpecificEffectSpawner::SpawnBounceEffect(a, -1));
  EXPECT_TRUE(Core::SpecificEffectSpawner::SpawnBounceEffect(b, -1));
  EXPECT_FALSE(Core::SpecificEffectSpawner::SpawnBounceEffect(c, -1)) << "both sound slots are taken";
  EXPECT_EQ(InUse(bounce), before + 3) << "every landing gets its dust";
  EXPECT_FALSE(Core::SpecificEffectSpawner::SpawnBounceEffect(a, -1.1f)) << "within 0.2 of its last dust";
  // With both slots taken the call above would return false anyway. The unchanged count is what
  // shows that -1.1, only 0.1 from the last -1, made no dust.
  EXPECT_EQ(InUse(bounce), before + 3);

  // Held by reference, so the later size check sees the entry of the destroyed unit dropped.
  auto& memory = Core::SpecificEffectSpawner::StateOf(w.tw.world()).positionOfTheUnitsLastBounceEff;
  EXPECT_EQ(memory.size(), 3u);
  Engine::Destroy(c->gameObject());
  w.tw.Step();
  // Long enough for the sound slots to free up. The next call then passes both rules, as 3 lies 4
  // away from the unit's last value of -1.
  w.tw.StepSeconds(0.5);
  EXPECT_TRUE(Core::SpecificEffectSpawner::SpawnBounceEffect(a, 3));
  EXPECT_EQ(memory.size(), 2u) << "a unit that is gone leaves the memory";
}

TEST(EffectsOnStage, AHerosBlowShowsAHitSparkWhereItLands) {
  CharacterTesting::UnitWorld w;
  Engine::Random::InitState(5);
  Engine::Keyboard* keys = Engine::ScriptedInput::Of(w.tw.world()).AddKeyboard();
  auto stage = Core::Character::TestStage::Build(w.tw.world());
  ASSERT_TRUE(stage.hero && stage.enemies.size() == 1u);
  Unit* zombie = stage.enemies[0];
  // With its controller off the zombie does not act by itself, so it stays in reach of the blow.
  zombie->MyController()->SetEnabled(false);
  w.tw.Step(40);
  stage.hero->GetComponent<Core::Character::UnitCombat>()->MyAttackDealer()->SetIsCriticalDamage(false);
  zombie->TeleportNow(stage.hero->transform()->position() + Engine::Vector3{0.8f, 0, 0});
  w.tw.Step(2);
  auto spark = Engine::AssetDatabase::Of(w.tw.world()).Load<EffectSO>("effects/HitSpark.json");
  auto wide = Engine::AssetDatabase::Of(w.tw.world()).Load<EffectSO>("effects/HitSparkWide.json");
  auto* pools = Core::PoolManager::Instance();
  ASSERT_TRUE(pools && spark && wide);
  const float hpBefore = zombie->MyStats()->hp;
  Engine::ScriptedInput::Of(w.tw.world()).Press(keys, "a");
  bool shown = false;
  // Looks after every step and stops at the first match, since a spark is gone again after a short
  // time. The key goes down before the first step and up after the second.
  for (int i = 0; i < 30 && !shown; ++i) {
    w.tw.Step();
    if (i == 1) Engine::ScriptedInput::Of(w.tw.world()).Release(keys, "a");
    const Engine::Vector3 z = zombie->transform()->position();
    for (auto& e : {spark, wide})
      for (Engine::GameObject* go : pools->GetAllInUse(e.get())) {
        const Engine::Vector3 p = go->transform()->position();
        // Measured from where the zombie is in that same frame. With it at x 5, y 0, a spark at x
        // 4.2, y 1 counts, while one at y 0.2 is too low.
        shown = shown || (std::fabs(p.x - z.x) < 1.2f && p.y > z.y + 0.3f && p.y < z.y + 2.5f);
      }
  }
  EXPECT_LT(zombie->MyStats()->hp, hpBefore) << "the blow landed";
  EXPECT_TRUE(shown) << "a spark on the victim, at the blow's height";
}

TEST(EffectsOnStage, AHerosBlowOnThePuppetShowsTheBurnItsRouterGivesWithoutABurningLookToSwitch) {
  CharacterTesting::UnitWorld w;
  Engine::Random::InitState(5);
  Engine::Keyboard* keys = Engine::ScriptedInput::Of(w.tw.world()).AddKeyboard();
  auto stage = Core::Character::TestStage::Build(w.tw.world(), "tests/fx/PuppetTestStage.json");
  ASSERT_TRUE(stage.hero && stage.enemies.size() == 1u);
  Unit* puppet = stage.enemies[0];
  // Checked before the blow, because without a router a missing burn below would say nothing about
  // the routing.
  ASSERT_TRUE(puppet->effectRouter) << "the puppet's template sets its router";
  EXPECT_FALSE(puppet->BurningEffect()) << "and it has no burning look";
  puppet->MyController()->SetEnabled(false);
  w.tw.Step(40);
  stage.hero->GetComponent<Core::Character::UnitCombat>()->MyAttackDealer()->SetIsCriticalDamage(false);
  puppet->TeleportNow(stage.hero->transform()->position() + Engine::Vector3{0.8f, 0, 0});
  w.tw.Step(2);
  auto& db = Engine::AssetDatabase::Of(w.tw.world());
  auto spark = db.Load<EffectSO>("effects/HitSpark.json");
  auto burn = db.Load<EffectSO>("effects/Burn.json");
  auto blue = db.Load<EffectSO>("effects/BlueBurn.json");
  auto* pools = Core::PoolManager::Instance();
  ASSERT_TRUE(pools && spark && burn && blue);
  ASSERT_TRUE(dynamic_cast<Core::BurnEffect*>(burn.get()) && dynamic_cast<Core::BlueBurnEffect*>(blue.get()));
  const float hpBefore = puppet->MyStats()->hp;
  Engine::ScriptedInput::Of(w.tw.world()).Press(keys, "a");
  size_t sparks = 0, burns = 0;
  // Ends on the first frame with a burn of either colour. The counts add up over the frames, so a
  // plain spark seen in any frame up to then still fails the zero check below.
  for (int i = 0; i < 30 && burns == 0; ++i) {
    w.tw.Step();
    if (i == 1) Engine::ScriptedInput::Of(w.tw.world()).Release(keys, "a");
    sparks += pools->GetAllInUse(spark.get()).size();
    burns += pools->GetAllInUse(burn.get()).size() + pools->GetAllInUse(blue.get()).size();
  }
  EXPECT_LT(puppet->MyStats()->hp, hpBefore) << "the blow landed";
  EXPECT_GT(burns, 0u) << "the spark routed to a burn";
  EXPECT_EQ(sparks, 0u);
  EXPECT_FALSE(puppet->BurningEffect());
}

}  // namespace

namespace {

TEST(EffectAssets, ANewAssetStandsForItselfWithTheClassDefaults) {
  // Created in memory and not loaded from a file, so the values read are those the class itself
  // sets.
  auto e = Engine::CreateAsset<Core::SmashEffect>("Fresh");
  EXPECT_EQ(e->Accessor(), e.get());
  EXPECT_EQ(e->NumberOfEffects(), 8);
  EXPECT_FLOAT_EQ(e->EffectDuration(), 1);
  EXPECT_TRUE(e->AllowFlipping());
}

TEST(SpriteAnimation, ARandomStartNeverTakesTheLastFrameAndOneSpriteNeverChanges) {
  FxWorld w;
  auto spark = w.Asset<EffectSO>("effects/HitSpark.json");
  Engine::GameObject* go = w.fx->SpawnEffect({0, 0, 0}, spark.get(), false);
  auto* anim = go ? go->GetComponent<Core::SimpleSpriteAnimation>() : nullptr;
  ASSERT_TRUE(anim && anim->sprites.size() == 4u);
  anim->randomStart = true;
  std::set<int> starts;
  // Sixty draws make it very unlikely that one of the three allowed frames is missed. With four
  // sprites these are 0, 1 and 2, and a 3 would break the set comparison.
  for (int i = 0; i < 60; ++i) {
    anim->ResetAnimation();
    starts.insert(anim->CurrentFrame());
  }
  EXPECT_EQ(starts, (std::set<int>{0, 1, 2}));
  anim->sprites.resize(1);
  anim->randomStart = false;
  // The last random start may have left the animation on frame 2, which the list cut to one sprite
  // no longer has, so it is put back to 0 before time runs on.
  anim->SetSprite(0);
  anim->ResetAnimation();
  // Shorter than the spark's 0.4 s duration, so the effect has not yet been turned off while its
  // frame is watched.
  w.tw.StepSeconds(0.3);
  EXPECT_EQ(anim->CurrentFrame(), 0);
}

}  // namespace
