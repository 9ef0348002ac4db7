// The character object activator of a hero built from its template: entries keyed by asset
// name, switched now or at the end of the frame, their active durations; a blocked hero's
// objects all go off.
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/time/Time.h"
#include "game/character/Controller.h"
#include "game/combat/CharacterGOActivator.h"
#include "game/fx/EffectSO.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;

namespace {

TEST(ObjectActivatorTest, SwitchesItsKeyedObjectsNowOrLateInTheFrame) {
  UnitWorld w;
  Unit* hero = w.Spawn("Vava", {0, 0, 2}, 1, 2);
  auto* activator = hero->GetComponentInChildren<Core::CharacterGOActivator>(true);
  ASSERT_TRUE(activator);
  auto& db = Engine::AssetDatabase::Of(w.tw.world());
  std::shared_ptr<Engine::DataAsset> flash = db.Load<Core::EffectSO>("effects/VavaGrabAttack.json");
  std::shared_ptr<Engine::DataAsset> unknown = db.Load<Core::EffectSO>("effects/HitSpark.json");
  ASSERT_TRUE(flash && unknown);
  ASSERT_TRUE(activator->GetTargetOf(flash));
  float duration = 0;
  EXPECT_FALSE(activator->IsActive(flash, duration)) << "off at first";
  EXPECT_EQ(duration, -1);

  // An unregistered key: false, -1, and switching it changes nothing.
  activator->SetActive(unknown, true, false);
  EXPECT_FALSE(activator->IsActive(unknown, duration));
  EXPECT_EQ(duration, -1);
  EXPECT_EQ(activator->GetTargetOf(unknown), nullptr);

  // On at once; switching on again keeps the duration running.
  activator->SetActive(flash, true, false);
  EXPECT_TRUE(activator->GetTargetOf(flash)->activeSelf());
  w.tw.Step(10);
  activator->SetActive(flash, true, false);
  ASSERT_TRUE(activator->IsActive(flash, duration));
  EXPECT_NEAR(duration, 10 * Engine::Time::deltaTime(), 1e-3f);

  // Two deferred switches in one frame: the later wins, late in the frame.
  activator->SetActive(flash, false, true);
  activator->SetActive(flash, true, true);
  activator->SetActive(flash, false, true);
  EXPECT_TRUE(activator->IsActive(flash)) << "not before the frame's end";
  w.tw.Step(1);
  EXPECT_FALSE(activator->IsActive(flash, duration));
  EXPECT_EQ(duration, -1);

  activator->SetActive(flash, true, false);
  activator->DeactivateAll();
  EXPECT_FALSE(activator->IsActive(flash));
}

TEST(ObjectActivatorTest, TheUnitKeepsItsActivatorAndABlockSwitchesEverythingOff) {
  UnitWorld w;
  Unit* hero = w.Spawn("Vava", {0, 0, 2}, 1, 2);
  Core::CharacterGOActivator* activator = hero->MyGOActivator();
  ASSERT_TRUE(activator);
  EXPECT_EQ(activator, hero->GetComponentInChildren<Core::CharacterGOActivator>(true));
  std::shared_ptr<Engine::DataAsset> flash =
      Engine::AssetDatabase::Of(w.tw.world()).Load<Core::EffectSO>("effects/VavaGrabAttack.json");
  activator->SetActive(flash, true, false);
  ASSERT_TRUE(activator->IsActive(flash));
  int owner = 0;
  hero->MyController()->SetControllerBlocked(&owner, Core::Character::Controller::BlockMode::StartBlock, true);
  EXPECT_FALSE(activator->IsActive(flash)) << "the move controller switches everything off when blocked";
  hero->MyController()->SetControllerBlocked(&owner, Core::Character::Controller::BlockMode::StopBlock, true);
}

}  // namespace
