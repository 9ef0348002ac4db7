// A real hero's hitbox in the debug view: shown with its attack's name only while it is on.
#include <gtest/gtest.h>

#include "engine/debug/DebugDrawSystem.h"
#include "engine/testing/RecordingDebugDraw.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Engine::DebugColors::Hitbox;
using Engine::Testing::RecordingDebugDraw;
using Kind = RecordingDebugDraw::Kind;

TEST(HitboxDebugDraw, AnOpenHitboxShowsItsBoxAndAttack) {
  UnitWorld w;
  Unit* hero = w.Spawn("Vava", {0, 0, 2});
  ASSERT_TRUE(hero);
  Core::AttackDealer* dealer = hero->GetComponent<Core::Character::UnitCombat>()->MyAttackDealer();
  ASSERT_TRUE(dealer);
  auto& view = Engine::DebugDrawSystem::Of(w.tw.world());

  // Each pass gets a recorder of its own, so the box count after opening cannot include shapes
  // left from this one. No attack has been started yet, so nothing may be drawn in the hitbox
  // colour.
  RecordingDebugDraw closed;
  view.Collect(w.tw.world(), closed);
  EXPECT_TRUE(closed.Of(Kind::Box, Hitbox).empty());

  auto jab = Engine::AssetDatabase::Of(w.tw.world()).Load<Core::AttackConfig>("attacks/Vava_Combo1.json");
  ASSERT_TRUE(jab);
  dealer->SetAttackConfig(jab);
  dealer->EnableAttackCollider(0.5f);
  w.tw.Step();
  // The box must still be on when the view collects, or the checks below would fail for the wrong
  // reason.
  ASSERT_TRUE(dealer->ColliderOn());

  RecordingDebugDraw open;
  view.Collect(w.tw.world(), open);
  auto boxes = open.Of(Kind::Box, Hitbox);
  ASSERT_EQ(boxes.size(), 1u);
  Engine::BoxCollider* box = dealer->AttackCollider.Get();
  // A recorded box keeps its centre in a and its half size in b. No step lies between Collect and
  // this check, so exact equality holds.
  EXPECT_EQ(boxes[0].a, box->bounds().center);
  EXPECT_EQ(boxes[0].b, box->bounds().extents);
  auto labels = open.Of(Kind::Text, Hitbox);
  ASSERT_EQ(labels.size(), 1u);
  EXPECT_EQ(labels[0].text, "Vava_Combo1");
  // The same volume is also among the physics triggers.
  bool shownAsTrigger = false;
  // Other triggers may be listed too, so one match by centre is enough.
  for (auto& t : open.Of(Kind::Box, Engine::DebugColors::Trigger)) shownAsTrigger |= t.a == boxes[0].a;
  EXPECT_TRUE(shownAsTrigger);
}
