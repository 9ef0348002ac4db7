// The arena borders come from the stage scenes' data: under the camera, one at each of its
// edges, facing into the arena with the border attack.
#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/Border.h"
#include "tests/game/stage/StageFixtures.h"

namespace {

TEST(StageBordersTest, Stage1PlacesItsBordersAtTheCameraEdges) {
  StageTesting::StageWorld w;
  ASSERT_TRUE(w.LoadStage("Stage1"));
  Engine::GameObject* camera = w.world().FindWithTag("MainCamera");
  ASSERT_TRUE(camera);
  auto borders = camera->GetComponentsInChildren<Core::Border>(true);
  ASSERT_EQ(borders.size(), 2u);
  const Engine::Vector3 c = camera->transform()->position();
  for (Core::Border* b : borders) {
    SCOPED_TRACE(b->gameObject()->name());
    const Engine::Vector3 p = b->transform()->position();
    EXPECT_NEAR(p.x, c.x + (b->LookingRight() ? -7 : 7), 1e-3f) << "the left edge faces right";
    EXPECT_NEAR(p.y, 0, 1e-3f) << "on the floor";
    EXPECT_NEAR(p.z, 2, 1e-3f) << "across the street";
    EXPECT_NEAR(b->transform()->up().y, 1, 1e-4f) << "upright whatever the camera's pitch";
    ASSERT_TRUE(b->AttackConfig());
    EXPECT_EQ(b->AttackConfig()->name(), "Border_Hit");
  }
  EXPECT_NE(borders[0]->LookingRight(), borders[1]->LookingRight());
}

}  // namespace
