// The spawn rules of the effect manager on effect assets of their own (listed after the game's in
// the managers' container): the sound and offset of the variant picked, the facing turn of an
// effect drawn without sprites, an impact left unflipped, the template's rotation kept, marked
// effects carried with the ground in chase sections; two groups of one class; the flip-book's
// wait, single pass and switch-off; the push-backs on real units.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "game/audio/AudioClips.h"
#include "game/audio/SoundManager.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterServices.h"
#include "game/character/Team.h"
#include "game/core/pools/PoolManager.h"
#include "game/fx/SimpleSpriteAnimation.h"
#include "game/fx/TrappedEffectController.h"
#include "game/stage/PlayerSlot.h"
#include "tests/game/character/CharacterFixtures.h"
#include "tests/game/fx/FxFixtures.h"

using Core::EffectSO;
using Core::Character::Unit;

namespace {

struct SpawnRules : ::testing::Test {
  FxTesting::FxWorld w{{"tests/fx/effects/Swirl.json", "tests/fx/effects/Tilted.json", "tests/fx/effects/Drifting.json",
                        "tests/fx/effects/DriftingQuiet.json", "tests/fx/effects/Chime.json", "tests/fx/effects/ChimeLow.json"}};
  Core::Audio::SoundManager* sound = nullptr;
  std::set<std::pair<const void*, uint64_t>> seen;
  void SetUp() override {
    ASSERT_TRUE(w.fx && w.fx->IsReady());
    if (Engine::GameObject* t = Engine::AssetDatabase::Of(w.tw.world()).LoadTemplate("audio/AudioManagers.template.json"))
      w.tw->Instantiate(*t);
    w.tw.Step();
    sound = Engine::ServiceRegistry::Find<Core::Audio::SoundManager>(nullptr);
    ASSERT_TRUE(sound);
  }
  void TearDown() override {
    Core::Character::CharacterMovement::ChaseMode = false;
    Core::Character::CharacterServices::TiledParalaxSpeed = 0;
  }
  int NewPlays(const std::string& name) {
    int n = 0;
    auto clip = Core::Audio::AudioClips::Get(w.tw.world(), name);
    for (auto* c : sound->PlayingClips())
      if (c->Clip() == clip && seen.insert({c, c->Generation()}).second) ++n;
    return n;
  }
};

TEST_F(SpawnRules, TheSoundHeardIsThatOfTheVariantPickedWithItsOffset) {
  auto chime = w.Asset<EffectSO>("tests/fx/effects/Chime.json");
  auto low = w.Asset<EffectSO>("tests/fx/effects/ChimeLow.json");
  ASSERT_TRUE(chime && low);
  ASSERT_EQ(low->Accessor(), chime.get());
  std::map<float, std::pair<int, int>> heard;  // x of the spawn: plays of each clip
  NewPlays("HitSpark");
  NewPlays("BodyFall");
  for (int i = 0; i < 16; ++i) {
    w.tw.StepSeconds(0.15);  // past the sound manager's guard against one clip twice in a tenth
    Engine::GameObject* go = w.fx->SpawnEffect({0, 0, 0}, chime.get(), false);
    ASSERT_TRUE(go);
    auto& h = heard[std::round(go->transform()->position().x * 10) / 10];
    h.first += NewPlays("HitSpark");
    h.second += NewPlays("BodyFall");
  }
  ASSERT_EQ(heard.size(), 2u) << "both variants were picked";
  EXPECT_GT(heard[0.f].first, 0);
  EXPECT_EQ(heard[0.f].second, 0) << "the plain one sounds its own clip only";
  EXPECT_EQ(heard[0.5f].first, 0);
  EXPECT_GT(heard[0.5f].second, 0) << "the one 0.5 ahead sounds its own";
}

TEST_F(SpawnRules, FacingTurnsAnEffectWithoutSpritesAndNeverAnImpactWhoseTemplateRotationIsKept) {
  auto swirl = w.Asset<EffectSO>("tests/fx/effects/Swirl.json");
  auto tilted = w.Asset<EffectSO>("tests/fx/effects/Tilted.json");
  auto crush = w.Asset<EffectSO>("effects/CrushDust.json");
  ASSERT_TRUE(swirl && tilted && crush);
  // Without sprites the object itself turns: yaw 180 looking left, back to 0 looking right.
  for (bool left : {true, false, true}) {
    Engine::GameObject* go = w.fx->SpawnEffect({0, 0, 0}, swirl.get(), left);
    ASSERT_TRUE(go && go->GetComponentsInChildren<Engine::SpriteRenderer>(true).empty());
    const float yaw = go->transform()->eulerAngles().y;
    EXPECT_NEAR(std::fabs(std::remainder(yaw - (left ? 180.f : 0.f), 360.f)), 0, 0.1f) << left;
    go->SetActive(false);
  }
  // An impact is not flipped, and an asset without flipping leaves its sprites alone.
  for (const auto& e : {tilted, crush}) {
    Engine::GameObject* go = w.fx->SpawnEffect({0, 0, 0}, e.get(), true);
    ASSERT_TRUE(go);
    for (auto* r : go->GetComponentsInChildren<Engine::SpriteRenderer>(true)) EXPECT_FALSE(r->flipX) << e->name();
    go->SetActive(false);
  }
  // Taken from the pool at the template's rotation, whatever the instance was turned to before.
  Engine::GameObject* go = w.fx->SpawnEffect({0, 0, 0}, tilted.get(), false);
  ASSERT_TRUE(go);
  EXPECT_NEAR(go->transform()->eulerAngles().z, 30, 0.1f);
  go->transform()->SetEulerAngles({0, 0, 75});
  go->SetActive(false);
  Engine::GameObject* again = w.fx->SpawnEffect({2, 0, 0}, tilted.get(), false);
  ASSERT_EQ(again, go) << "a pool of one";
  EXPECT_NEAR(again->transform()->eulerAngles().z, 30, 0.1f);
  EXPECT_NEAR(again->transform()->position().x, 2, 1e-4f) << "and then placed where asked";
}

TEST_F(SpawnRules, InChaseModeMarkedEffectsMoveWithTheGroundEachFrameUntilItEnds) {
  auto drifting = w.Asset<EffectSO>("tests/fx/effects/Drifting.json");
  auto spark = w.Asset<EffectSO>("effects/HitSpark.json");
  ASSERT_TRUE(drifting && drifting->MoveWithGround() && spark && !spark->MoveWithGround());
  Core::Character::CharacterMovement::ChaseMode = true;
  Core::Character::CharacterServices::TiledParalaxSpeed = 0.05f;
  Engine::GameObject* carried = w.fx->SpawnEffect({0, 0, 4}, drifting.get(), false);
  Engine::GameObject* still = w.fx->SpawnEffect({0, 0, 4}, spark.get(), false);
  ASSERT_TRUE(carried && still);
  const float stillZ = still->transform()->position().z;
  w.tw.Step(10);
  // By speed per frame, not per second, whatever the frame time; after its turn-off too.
  EXPECT_NEAR(carried->transform()->position().z, 4 - 0.05f * 10, 0.051f);
  EXPECT_FLOAT_EQ(still->transform()->position().z, stillZ);
  w.tw.StepSeconds(0.3);
  EXPECT_FALSE(carried->activeSelf());
  const float z = carried->transform()->position().z;
  w.tw.Step(2);
  EXPECT_NEAR(carried->transform()->position().z, z - 0.1f, 1e-4f) << "back in its pool, still carried";
  // The group's own asset decides, whichever variant was picked: a quiet variant drifts too.
  auto quiet = w.Asset<EffectSO>("tests/fx/effects/DriftingQuiet.json");
  ASSERT_TRUE(quiet && !quiet->MoveWithGround() && quiet->Accessor() == drifting.get());
  // Each variant has a pool of one and a pooled object stays carried after it goes back, so the
  // quiet variant's object is measured on its first spawn.
  std::set<Engine::GameObject*> seen{carried};
  for (int i = 0; i < 16 && seen.size() < 2; ++i) {
    Engine::GameObject* o = w.fx->SpawnEffect({0, 0, 4}, drifting.get(), false);
    ASSERT_TRUE(o);
    if (!seen.insert(o).second) {
      w.tw.StepSeconds(0.3);
      continue;
    }
    const float z0 = o->transform()->position().z;
    w.tw.Step(2);
    EXPECT_NEAR(o->transform()->position().z, z0 - 0.1f, 1e-4f) << "carried, whichever variant";
    w.tw.StepSeconds(0.3);
  }
  EXPECT_EQ(seen.size(), 2u) << "the quiet variant was picked";
  Core::Character::CharacterMovement::ChaseMode = false;
  w.tw.Step(2);
  const float stopped = carried->transform()->position().z;
  Core::Character::CharacterMovement::ChaseMode = true;
  w.tw.Step(3);
  EXPECT_FLOAT_EQ(carried->transform()->position().z, stopped) << "the routine ended with chase mode off";

  // The trapped effect drifts along the x axis by speed per second.
  auto trapped = w.Asset<EffectSO>("effects/Trapped.json");
  Engine::GameObject* cage = w.fx->SpawnEffect({0, 0, 4}, trapped.get(), false, [] { return false; });
  ASSERT_TRUE(cage && cage->GetComponent<Core::TrappedEffectController>());
  const float x0 = cage->transform()->position().x;
  Core::Character::CharacterServices::TiledParalaxSpeed = 3;
  w.tw.StepSeconds(0.5);
  EXPECT_NEAR(cage->transform()->position().x, x0 - 1.5f, 3 * w.tw.frameDelta() + 1e-3f);
  Core::Character::CharacterMovement::ChaseMode = false;
  const float x = cage->transform()->position().x;
  w.tw.Step(5);
  EXPECT_FLOAT_EQ(cage->transform()->position().x, x);
}

TEST_F(SpawnRules, TwoGroupsOfOneClassAreTwoVariantListsAndTheClassNamesTheFirstRegistered) {
  auto crush = w.Asset<EffectSO>("effects/CrushDust.json");
  auto prop = w.Asset<EffectSO>("effects/PropBreak.json");
  ASSERT_TRUE(crush && prop);
  ASSERT_EQ(typeid(*crush), typeid(*prop));
  EXPECT_EQ(w.fx->effectsSOs.at(crush.get()), std::vector<std::shared_ptr<EffectSO>>{crush});
  EXPECT_EQ(w.fx->effectsSOs.at(prop.get()), std::vector<std::shared_ptr<EffectSO>>{prop});
  EXPECT_EQ(w.fx->effectsSOsOLD.at(typeid(Core::CrushEffect)), (std::vector<std::shared_ptr<EffectSO>>{crush, prop}));
  EXPECT_EQ(w.fx->TypeToAccessor().at(typeid(Core::CrushEffect)), crush) << "listed first in the container";
  auto* pools = Core::PoolManager::Instance();
  const size_t crushes = pools->GetAllInUse(crush.get()).size(), props = pools->GetAllInUse(prop.get()).size();
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(w.fx->SpawnEffect<Core::CrushEffect>({0, 0, 0}, false));
  EXPECT_EQ(pools->GetAllInUse(crush.get()).size(), crushes + 6) << "by class, always the first group";
  EXPECT_EQ(pools->GetAllInUse(prop.get()).size(), props);
  ASSERT_TRUE(w.fx->SpawnEffect({0, 0, 0}, prop.get(), false));
  EXPECT_EQ(pools->GetAllInUse(prop.get()).size(), props + 1) << "by its asset, the other";
}

// A flip-book of 4 frames over 0.4 s, sampled at a time after it was switched on.
struct Flipbook {
  const char* effectTemplate;
  double at;
  int frame;
  bool active;
};

TEST_F(SpawnRules, AFlipBookWaitsItsDelayPlaysOncePerItsLoopFlagOrSwitchesItsObjectOff) {
  // Each wait may end up to a frame late, so samples sit late in their frame.
  const Flipbook cases[] = {
      {"effects/templates/Dust.template.json", 0.25, 2, true},
      {"effects/templates/Dust.template.json", 0.7, 3, true},  // one pass: the last frame stays
      {"tests/fx/effects/Delayed.template.json", 0.15, 0, true},  // still waiting
      {"tests/fx/effects/Delayed.template.json", 0.48, 2, true},
      {"tests/fx/effects/Delayed.template.json", 0.69, 0, true},  // looped, the wait not again
      {"tests/fx/effects/Vanish.template.json", 0.38, 3, true},
      {"tests/fx/effects/Vanish.template.json", 0.5, 3, false},  // off at the end, not looped
  };
  for (const Flipbook& c : cases) {
    SCOPED_TRACE(std::string(c.effectTemplate) + " " + std::to_string(c.at));
    Engine::GameObject* t = Engine::AssetDatabase::Of(w.tw.world()).LoadTemplate(c.effectTemplate);
    ASSERT_TRUE(t);
    Engine::GameObject* go = w.tw->Instantiate(*t);
    go->SetActive(true);  // as the pool hands it out
    auto* anim = go->GetComponent<Core::SimpleSpriteAnimation>();
    ASSERT_TRUE(anim && anim->sprites.size() == 4u && std::fabs(anim->animationTime - 0.4f) < 1e-6f);
    w.tw.StepSeconds(c.at);
    EXPECT_EQ(anim->CurrentFrame(), c.frame);
    EXPECT_EQ(go->activeSelf(), c.active);
    EXPECT_EQ(anim->visual->sprite(), anim->sprites[static_cast<size_t>(c.frame)]);
    Engine::Destroy(go);
    w.tw.Step();
  }
}

TEST_F(SpawnRules, PushBackItselfThrowsTheUnitAwayFacingItsAttacker) {
  Unit* boss = w.Spawn("Zombie", {0, 0, 2}, 2);
  Unit* hero = w.Spawn("Vava", {-1.5f, 0, 4}, 1);
  ASSERT_TRUE(boss && hero);
  boss->MyController()->SetEnabled(false);
  w.SettleSpawn(boss);
  w.tw.Step(20);
  w.fx->PushBackItself(boss, nullptr);
  EXPECT_FALSE(boss->IsImmune()) << "nothing without an attacker";
  boss->MyCharacterMovement()->ForceFlipToRight();
  w.tw.Step();
  w.fx->PushBackItself(boss, hero);
  EXPECT_TRUE(boss->IsImmune());
  EXPECT_TRUE(boss->MyCharacterMovement()->LooksLeft()) << "turned to the attacker on its left";
  w.tw.StepSeconds(0.1);
  auto* m = boss->MyCharacterMovement();
  ASSERT_TRUE(m->HasActiveConstantSpeedBehaviour());
  EXPECT_NEAR(m->speedInstance.velocity.x, 20, 5) << "to the right, at its own speed";
  EXPECT_TRUE(boss->Animator()->IsHit) << "falling";
  w.tw.StepSeconds(1);
  EXPECT_GT(boss->transform()->position().x, 1);
}

TEST_F(SpawnRules, PushBackEnemiesAndBurnThrowsEveryEnemyOfAPlayersTeamAway) {
  auto& game = w.Provide<CharacterTesting::FakeGame>("Game");
  Unit* hero = w.Spawn("Vava", {0, 0, 3}, 1);
  Unit* left = w.Spawn("Zombie", {-1.5f, 0, 2}, 2);
  Unit* right = w.Spawn("Zombie", {1.5f, 0, 4}, 2);
  ASSERT_TRUE(hero && left && right);
  for (Unit* e : {left, right}) {
    e->MyController()->SetEnabled(false);
    w.SettleSpawn(e);
    game.Roster(2).Add(e);
  }
  w.SettleSpawn(hero);
  w.tw.Step(20);
  w.fx->PushBackEnemiesAndBurn(hero, nullptr);
  w.tw.StepSeconds(0.1);
  EXPECT_FALSE(left->MyCharacterMovement()->HasActiveConstantSpeedBehaviour()) << "nothing without a player slot";

  auto slot = std::make_shared<Core::PlayerSlot>(0, nullptr);
  hero->SetMyPlayerSlot(slot);
  left->MyCharacterMovement()->ForceFlipToLeft();
  right->MyCharacterMovement()->ForceFlipToRight();
  w.tw.Step();
  w.fx->PushBackEnemiesAndBurn(hero, nullptr);
  EXPECT_TRUE(hero->IsImmune());
  EXPECT_FALSE(left->MyCharacterMovement()->LooksLeft()) << "each turns to the player";
  EXPECT_TRUE(right->MyCharacterMovement()->LooksLeft());
  w.tw.StepSeconds(0.1);
  for (auto [e, sign] : {std::pair{left, -1.f}, std::pair{right, 1.f}}) {
    auto* m = e->MyCharacterMovement();
    ASSERT_TRUE(m->HasActiveConstantSpeedBehaviour());
    EXPECT_NEAR(m->speedInstance.velocity.x, 25 * sign, 6) << "away, at the default speed";
    EXPECT_FALSE(e->IsImmune()) << "not made immune";
  }

  // A given list is pushed in place of the team's enemies.
  ASSERT_TRUE(w.tw.StepUntil([&] {
    return !left->MyCharacterMovement()->HasActiveConstantSpeedBehaviour() &&
           !right->MyCharacterMovement()->HasActiveConstantSpeedBehaviour();
  }, 60 * 5));
  const std::vector<Unit*> only{left};
  w.fx->PushBackEnemiesAndBurn(hero, &only);
  w.tw.StepSeconds(0.1);
  EXPECT_TRUE(left->MyCharacterMovement()->HasActiveConstantSpeedBehaviour());
  EXPECT_FALSE(right->MyCharacterMovement()->HasActiveConstantSpeedBehaviour()) << "not in the list";
  hero->SetMyPlayerSlot({});
}

}  // namespace
