// The effect manager's special rules on the game's content: the cape effect on the stage object
// named "Stage4" and the mirrored smash and crush on the secret level, both read from the stage's
// game manager; the knock-back of PushUnit on real units; the sounds of an effect at a unit and of
// landing dust; flip-book starts drawn from the effects' own source; the projectile list asset.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>

#include "engine/core/Random.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/time/Time.h"
#include "game/audio/AudioClips.h"
#include "game/audio/AudioSettings.h"
#include "game/audio/SoundManager.h"
#include "game/combat/weapons/WeaponSO.h"
#include "game/fx/ProjectileList.h"
#include "game/fx/SimpleSpriteAnimation.h"
#include "game/fx/SpecificEffectSpawner.h"
#include "game/stage/Stage.h"
#include "tests/game/fx/FxFixtures.h"
#include "tests/game/stage/Stage1Play.h"

using Core::EffectSO;
using Core::Character::Unit;

namespace {

struct EffectRulesOnStage : StageTesting::Stage1Play {
  Core::EffectManager* Fx() {
    return dynamic_cast<Core::EffectManager*>(Engine::ServiceRegistry::Find<Core::IEffectService>(nullptr));
  }
  std::shared_ptr<EffectSO> Asset(const std::string& path) {
    return Engine::AssetDatabase::Of(w.world()).Load<EffectSO>(path);
  }
};

TEST_F(EffectRulesOnStage, TheCapeRuleReadsTheStageObjectsNameAndTheMirrorRuleTheSecretLevel) {
  Core::EffectManager* fx = Fx();
  auto cape = Asset("effects/ZezizCape.json");
  auto crush = Asset("effects/CrushDust.json");
  ASSERT_TRUE(fx && fx->IsReady() && cape && crush);
  ASSERT_GT(cape->effectDuration, 1.f);
  const Engine::Vector3 at = Hero()->transform()->position();

  // The stage object of Stage1 is named "Stage": the cape keeps its asset's duration.
  ASSERT_EQ(stage->gameObject()->name(), "Stage");
  Engine::GameObject* kept = fx->SpawnEffect(at, cape.get(), false);
  ASSERT_TRUE(kept);
  w.tw.StepSeconds(1.2);
  EXPECT_TRUE(kept->activeSelf());
  w.tw.StepSeconds(0.4);
  EXPECT_FALSE(kept->activeSelf());

  // Named "Stage4" (its data asset still Stage1's): 0.9 s, and a wait condition ends it sooner.
  stage->gameObject()->SetName("Stage4");
  Engine::GameObject* short1 = fx->SpawnEffect(at, cape.get(), false);
  bool done = false;
  Engine::GameObject* held = fx->SpawnEffect(at, cape.get(), false, [&] { return done; });
  ASSERT_TRUE(short1 && held);
  w.tw.StepSeconds(0.3);
  done = true;
  w.tw.Step(2);
  EXPECT_FALSE(held->activeSelf()) << "gone as soon as its condition holds";
  w.tw.StepSeconds(0.5);
  EXPECT_TRUE(short1->activeSelf());
  w.tw.StepSeconds(0.15);
  EXPECT_FALSE(short1->activeSelf()) << "0.9 s on Stage4";

  // The crush dust is mirrored by scale; on the secret level one the other way round.
  auto scaleX = [&](bool lookLeft) {
    Engine::GameObject* go = fx->SpawnEffect(at, crush.get(), lookLeft);
    const float x = go ? go->transform()->localScale().x : 0.f;
    if (go) go->SetActive(false);
    return x;
  };
  EXPECT_FLOAT_EQ(scaleX(true), -1);
  EXPECT_FLOAT_EQ(scaleX(false), 1);
  gm->isSecretLevelOne = true;
  EXPECT_FLOAT_EQ(scaleX(true), 1);
  EXPECT_FLOAT_EQ(scaleX(false), -1);
}

struct EffectRules : ::testing::Test {
  FxTesting::FxWorld w;
  Core::Audio::SoundManager* sound = nullptr;
  std::set<std::pair<const void*, uint64_t>> seen;
  void SetUp() override {
    ASSERT_TRUE(w.fx);
    if (Engine::GameObject* t = Engine::AssetDatabase::Of(w.tw.world()).LoadTemplate("audio/AudioManagers.template.json"))
      w.tw->Instantiate(*t);
    w.tw.Step();
    sound = Engine::ServiceRegistry::Find<Core::Audio::SoundManager>(nullptr);
    ASSERT_TRUE(sound);
  }
  void TearDown() override { Core::AudioSettings::playOriginalSoundtrack = false; }
  /// The volumes of the plays of clip `name` started since the last look.
  std::vector<float> NewPlays(const std::string& name) {
    std::vector<float> out;
    auto clip = Core::Audio::AudioClips::Get(w.tw.world(), name);
    for (auto* c : sound->PlayingClips())
      if (c->Clip() == clip && seen.insert({c, c->Generation()}).second) out.push_back(c->PlayVolume());
    return out;
  }
};

TEST_F(EffectRules, AnEffectAtAUnitPlaysItsOwnClassicClipAtItsVolume) {
  auto cape = w.Asset<EffectSO>("effects/ZezizCape.json");
  Unit* u = w.Spawn("Vava", {2, 0, 2});
  ASSERT_TRUE(cape && u);
  const Core::CustomAudioClip& rec = cape->customAudioClip;
  ASSERT_NE(rec.volumeMultiplier, 1.f);
  ASSERT_TRUE(u->SpawnEffect(cape.get()));
  EXPECT_EQ(NewPlays(rec.audioClip), std::vector<float>{rec.volumeMultiplier})
      << "once: the manager's request of the same clip in that frame is refused";
  // With the other soundtrack version chosen the manager asks for the record's other clip (none
  // here): the classic clip heard is the spawner's own.
  Core::AudioSettings::playOriginalSoundtrack = true;
  w.tw.StepSeconds(0.2);
  ASSERT_TRUE(rec.vantorAudioClip.empty());
  ASSERT_TRUE(u->SpawnEffect(cape.get()));
  EXPECT_EQ(NewPlays(rec.audioClip), std::vector<float>{rec.volumeMultiplier});
}

TEST_F(EffectRules, LandingDustSoundsOnlyWhileOneOfItsTwoSlotsIsFree) {
  auto bounce = w.Asset<EffectSO>("effects/BounceDust.json");
  ASSERT_TRUE(bounce && !bounce->customAudioClip.audioClip.empty() && bounce->customAudioClip.vantorAudioClip.empty());
  // The manager's own spawn sound asks for the record's other version, which the dust has not:
  // every dust sound heard is the spawner's.
  Core::AudioSettings::playOriginalSoundtrack = true;
  Unit* a = w.Spawn("Vava", {0, 0, 2}, 1, 0);
  Unit* b = w.Spawn("Vava", {4, 0, 2}, 1, 0);
  Unit* c = w.Spawn("Zombie", {8, 0, 2}, 2, 0);
  w.tw.Step(10);
  const std::string clip = bounce->customAudioClip.audioClip;
  NewPlays(clip);
  using S = Core::SpecificEffectSpawner;
  EXPECT_TRUE(S::SpawnBounceEffect(a, -1));
  EXPECT_EQ(NewPlays(clip), std::vector<float>{bounce->customAudioClip.volumeMultiplier});
  w.tw.StepSeconds(0.15);  // past the sound manager's guard against one clip twice in a tenth
  EXPECT_TRUE(S::SpawnBounceEffect(b, -1));
  EXPECT_EQ(NewPlays(clip).size(), 1u);
  w.tw.StepSeconds(0.15);
  EXPECT_FALSE(S::SpawnBounceEffect(c, -1)) << "both slots taken for 0.4 s";
  EXPECT_TRUE(NewPlays(clip).empty());
  w.tw.StepSeconds(0.2);
  EXPECT_TRUE(S::SpawnBounceEffect(c, 1)) << "the first slot is free again";
  EXPECT_EQ(NewPlays(clip).size(), 1u);
}

// The push of `defender` away from `attacker`, started on the manager as the hit states do.
struct Push {
  float duration;
  Engine::Vector3 velocity;
  float defenderX;  // the attacker stands at x 0
  float expectedVx;
};

TEST_F(EffectRules, PushUnitKeepsItsMotionForTheClampedTimeWithTheDefaultVelocityForZero) {
  const Push cases[] = {
      {0.5f, {0, 0, 0}, 1.5f, 25},    // pushed for 1 s at the default speed, to the right
      {2.0f, {-8, 6, 0}, 1.5f, 8},    // the sign comes from the sides, not from the velocity
      {0.5f, {0, 0, 0}, -1.5f, -25},  // to the left
      {0.5f, {0, 0, 0}, 0.f, -25},    // a tie pushes to the left
  };
  for (const Push& c : cases) {
    SCOPED_TRACE(c.duration * 100 + c.defenderX);
    Unit* attacker = w.Spawn("Vava", {0, 0, 2});
    // Apart in depth, so that even a tie in x leaves them standing where they were put.
    Unit* defender = w.Spawn("Zombie", {c.defenderX, 0, 4}, 2);
    ASSERT_TRUE(attacker && defender);
    defender->MyController()->SetEnabled(false);
    w.tw.Step(20);
    auto* m = defender->MyCharacterMovement();
    const float x0 = defender->transform()->position().x;
    const float start = Engine::Time::time();
    Engine::RoutineHandle push = w.fx->StartRoutine(Core::EffectManager::PushUnit(
        Engine::Ref<Engine::Component>(attacker), Engine::Ref<Engine::Component>(defender), c.duration, true, c.velocity));
    EXPECT_TRUE(defender->IsImmune()) << "immune from the call";
    w.tw.StepSeconds(0.1);
    ASSERT_TRUE(m->HasActiveConstantSpeedBehaviour());
    // 0.05 s into the motion, a little slowed by the air already.
    EXPECT_NEAR(m->speedInstance.velocity.x, c.expectedVx, std::fabs(c.expectedVx) * 0.25f);
    const float end = 0.05f + std::max(1.f, c.duration);  // after its first wait
    bool airborne = false, landed = false;
    w.tw.StepUntil([&] {
      airborne = airborne || !m->Grounded();
      landed = landed || (airborne && m->Grounded());
      return !push.IsRunning();
    }, 60 * 12);
    EXPECT_NEAR(Engine::Time::time() - start, end, 0.04f) << "ends at the clamped time";
    EXPECT_GT((defender->transform()->position().x - x0) * c.expectedVx, 0.f) << "moved the pushed way";
    EXPECT_TRUE(landed) << "the ground is checked in the frames of the push";
    Engine::Destroy(attacker->gameObject());
    Engine::Destroy(defender->gameObject());
    w.tw.Step(2);
  }
}

TEST_F(EffectRules, ARandomFrameStartLeavesTheWorldsStreamAlone) {
  auto spark = w.Asset<EffectSO>("effects/HitSpark.json");
  Engine::GameObject* go = w.fx->SpawnEffect({0, 0, 0}, spark.get(), false);
  auto* anim = go ? go->GetComponent<Core::SimpleSpriteAnimation>() : nullptr;
  ASSERT_TRUE(anim && anim->sprites.size() > 2u);
  anim->randomStart = true;
  auto starts = [&] {
    std::vector<int> out;
    for (int i = 0; i < 12; ++i) {
      anim->ResetAnimation();
      out.push_back(anim->CurrentFrame());
    }
    return out;
  };
  Engine::Random::InitState(11);
  const float next = Engine::Random::Value();
  Engine::Random::InitState(11);
  w.fx->random.Seed(3);
  const auto first = starts();
  EXPECT_EQ(Engine::Random::Value(), next) << "the world's stream did not move";
  w.fx->random.Seed(3);
  EXPECT_EQ(starts(), first) << "the effects' own seed replays the starts";
}

TEST(ProjectileListAsset, ListsTheProjectilesForTheSpawnerTools) {
  CharacterTesting::UnitWorld w;
  auto list = Engine::AssetDatabase::Of(w.tw.world()).Load<Core::ProjectileList>("items/ProjectileList.json");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->objs.size(), 5u);
  for (const auto& p : list->objs) EXPECT_TRUE(p && p->PoolableGameObject());
  EXPECT_EQ(list->Get(0)->name(), "Bullet");
}

}  // namespace
