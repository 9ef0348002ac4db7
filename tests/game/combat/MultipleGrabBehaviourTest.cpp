// The co-op grab's small behaviours on real heroes: the test one logs, the lerp one eases the
// holder from below onto the enemy it holds.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "game/combat/GrappleHandler.h"
#include "game/combat/MultipleGrabBehaviour.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;

namespace {

TEST(MultipleGrabBehaviourTest, TheTestBehaviourLogsAndTheLerpEasesTheHolderOntoItsVictim) {
  UnitWorld w;
  Unit* vava = w.Spawn("Vava", {-1.2f, 0, 2}, 1, 2);
  Unit* zombie = w.Spawn("Zombie", {0, 0, 2}, 2, 2);
  for (Unit* u : {vava, zombie}) w.SettleSpawn(u);
  // With its controller off the zombie does not walk about by itself, so the approach below
  // depends on the hero alone.
  zombie->MyController()->SetEnabled(false);

  // Emptied first, so that the line found below can only come from this play.
  Engine::Log::Clear();
  Ombrak::MultipleGrab::TestBehaviour().Play(vava);
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("Test behaviour play: " + vava->gameObject()->name()));

  auto* hands = vava->GetComponentInChildren<Core::GrappleHandler>(true);
  const Engine::Vector3 before = vava->transform()->position();
  Ombrak::MultipleGrab::LerpToGrappledBehaviour().Play(vava);
  EXPECT_EQ(vava->transform()->position(), before) << "nothing held: nothing moves";

  vava->MyController()->AddDirection({1, 0});
  // Walks right from -1.2 towards the zombie at 0 until the grab takes hold. The cap of 60 frames
  // ends a failed approach, which the assertion below then reports.
  for (int f = 0; f < 60 && !hands->IsGrappling(); ++f) w.tw.Step(1);
  vava->MyController()->AddDirection({0, 0});
  ASSERT_TRUE(hands->IsGrappling());
  // Taken while holding but before the play, which drops the hero by 0.5 at once.
  const float y0 = vava->transform()->position().y;
  Ombrak::MultipleGrab::LerpToGrappledBehaviour().Play(vava);
  EXPECT_NEAR(vava->transform()->position().y, y0 - 0.5f, 1e-4f) << "starts half a unit below";
  w.tw.StepSeconds(Ombrak::MultipleGrab::LerpToGrappledBehaviour::Duration / 2);
  const float half = vava->transform()->position().y;
  EXPECT_GT(half, y0 - 0.5f);
  // Together with the half above this makes one and a half durations, so the easing has surely
  // ended.
  w.tw.StepSeconds(Ombrak::MultipleGrab::LerpToGrappledBehaviour::Duration);
  EXPECT_NEAR(vava->transform()->position().y, zombie->transform()->position().y, 0.05f) << "up at the held enemy";
}

}  // namespace
