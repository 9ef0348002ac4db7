// On Stage1 with the managers scene: a hero's blow on an immune enemy lying down sounds the immune clip and flashes the enemy's sprite without hurting it, and an enemy's blow on the hero marks the run
// as hit for the achievement rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/audio/AudioClips.h"
#include "game/audio/SoundManager.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterVisual.h"
#include "game/character/Controller.h"
#include "game/character/UnitCombat.h"
#include "game/combat/RandomCritical.h"
#include "game/fx/EffectManager.h"
#include "game/progression/AchievementChecks.h"
#include "tests/game/stage/Stage1Play.h"

namespace {

using Core::Character::Unit;

struct ImmuneOnStage : StageTesting::Stage1Play {
  Core::Audio::SoundManager* sound = nullptr;
  Unit* enemy = nullptr;
  void SetUp() override {
    Stage1Play::SetUp();
    sound = Engine::ServiceRegistry::Find<Core::Audio::SoundManager>(nullptr);
    ASSERT_TRUE(sound) << "the managers scene's sound manager";
    ASSERT_TRUE(PlayUntil([&] { return !Enemies().empty(); }, 60 * 60));
    enemy = Enemies().front();
    ASSERT_TRUE(w.tw.StepUntil([&] { return !enemy->IsImmune(); }, 60 * 5)) << "its spawn immunity ends";
  }
  std::set<std::string> Heard() {
    std::set<std::string> out;
    for (auto* c : sound->PlayingClips()) out.insert(Core::Audio::AudioClips::PathOf(w.world(), c->Clip().get()));
    return out;
  }
};

TEST_F(ImmuneOnStage, AHerosBlowOnAnImmuneEnemyLyingDownSoundsAndFlashesItOnceWithoutHurtingIt) {
  ASSERT_TRUE(StopThinking(enemy));
  enemy->MyController()->SetControllerBlocked(this, Core::Character::Controller::BlockMode::StartBlock, true);
  // Critical blows put an enemy down for good: the hero strikes normal blows only.
  if (auto* crit = Hero()->gameObject()->GetComponent<Core::RandomCritical>())
    crit->DisableCritical(Hero()->MyCombat()->MyAttackDealer());
  auto* fx = dynamic_cast<Core::EffectManager*>(Engine::ServiceRegistry::Find<Core::ICombatFeedbackHandler>(nullptr));
  ASSERT_TRUE(fx) << "the effect manager serves combat's immune calls";
  Engine::SpriteRenderer* sprite = enemy->MyCharacterVisual()->visual.front().Get();
  ASSERT_TRUE(sprite);
  // Standing or in the air an immune unit takes blows softly; lying on the ground it does not.
  // The placeholder art has no lying frames, so the enemy is laid down by turning its sprite.
  enemy->MyCharacterVisual()->SetRotation(90);
  ASSERT_LE(enemy->MyCharacterVisual()->heightFactor(), 0.75f);
  enemy->SetImmune(10);
  const Engine::Vector3 at = enemy->transform()->position();
  Put(Hero(), at.x - 0.9f, at.z);
  Hero()->MyCharacterMovement()->ForceFlipToRight();
  w.tw.Step(2);
  const float hpBefore = enemy->MyStats()->hp;
  bool heard = false;
  Press("a");
  for (int i = 0; i < 60 && !heard; ++i) {
    if (i == 2) Release("a");
    w.tw.Step();
    heard = Heard().count("sfx/ImmuneEffect") > 0;
  }
  Release("a");
  ASSERT_TRUE(heard) << "the effect list's immune clip";
  EXPECT_EQ(enemy->MyStats()->hp, hpBefore) << "the blow met the immunity: no damage";
  ASSERT_TRUE(fx->ImmuneEffect().Flashing(enemy->MyCombat()));
  float peak = sprite->material()->GetFloat("_LerpImmuneEffect");
  int flashFrames = 1;
  for (int i = 0; i < 60 && fx->ImmuneEffect().Flashing(enemy->MyCombat()); ++i) {
    w.tw.Step();
    peak = std::max(peak, sprite->material()->GetFloat("_LerpImmuneEffect"));
    ++flashFrames;
  }
  EXPECT_FLOAT_EQ(peak, Core::ImmuneEffectPlayer::MAX_EFFECT_VALUE) << "up to the peak exactly";
  EXPECT_EQ(sprite->material()->GetFloat("_LerpImmuneEffect"), 0.f) << "and back to nothing";
  EXPECT_NEAR(flashFrames * w.tw.frameDelta(), Core::ImmuneEffectPlayer::LERP_DURATION, 2.5 * w.tw.frameDelta());
  EXPECT_EQ(sprite->material()->GetColor("_ImmuneColor"), (Engine::Color{1, 1, 1, 1}));
}

TEST_F(ImmuneOnStage, AnEnemysBlowOnTheHeroMarksTheRunAsHit) {
  auto* checks = w.world().FindObjectOfType<AchievementChecks>();
  ASSERT_TRUE(checks);
  EXPECT_FALSE(checks->WasHit());
  const Engine::Vector3 at = enemy->transform()->position();
  Put(Hero(), at.x - 1.2f, at.z);
  const float hp = Hero()->MyStats()->hp;
  ASSERT_TRUE(w.tw.StepUntil([&] { return Hero()->MyStats()->hp < hp; }, 60 * 20)) << "the enemy's blow lands";
  EXPECT_TRUE(checks->WasHit());
}

}  // namespace
