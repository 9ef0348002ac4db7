/*
 * Feeds JSON text to colliders, a controller, a rigid body and a navigation surface and checks the
 * fields that come out. One object collects most of the components, and the world is never
 * stepped, so only stored values are tested. The box read first is kept to the end, where it is
 * written out and read into a second one.
 */
#include <gtest/gtest.h>

#include "engine/navigation/NavMeshSurface.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/serialization/Json.h"
#include "engine/testing/PhysicsScenes.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;
using namespace Engine::Testing;

TEST(PhysicsFields, CollidersBodiesAndSurfacesReadFromSceneData) {
  TestWorld tw;
  GameObject* go = tw.Create("Unit");
  auto* box = go->AddComponent<BoxCollider>();
  EXPECT_EQ(Serialization::FromJson(*box, R"({"center":[0,1,0],"size":[2,3,4],"isTrigger":true,"enabled":false})"), 0u);
  EXPECT_EQ(box->center, Vector3(0, 1, 0));
  EXPECT_EQ(box->size, Vector3(2, 3, 4));
  EXPECT_TRUE(box->isTrigger);
  EXPECT_FALSE(box->enabled());

  auto* cap = go->AddComponent<CapsuleCollider>();
  // Direction 7 is refused: the call returns 1 where the clean box text returned 0, and the field
  // reads 1 afterwards. The radius in the same text is still taken.
  EXPECT_EQ(Serialization::FromJson(*cap, R"({"radius":0.3,"height":1.5,"direction":7})", "unit.json"), 1u);
  EXPECT_FLOAT_EQ(cap->radius, 0.3f);
  EXPECT_EQ(cap->direction, 1);

  auto* cc = go->AddComponent<CharacterController>();
  Serialization::FromJson(*cc, R"({"stepOffset":0.2,"slopeLimit":50,"minMoveDistance":0,"detectCollisions":false})");
  EXPECT_FLOAT_EQ(cc->stepOffset, 0.2f);
  EXPECT_FALSE(cc->detectCollisions);

  auto* mesh = tw.Create("Ground")->AddComponent<MeshCollider>();
  // Three vertices allow indices 0 to 2, so the 9 spoils the triple 0, 1, 9 and its valid indices
  // go with it.
  Serialization::FromJson(*mesh, R"({"vertices":[[0,0,0],[1,0,0],[0,0,1]],"triangles":[0,2,1,0,1,9]})");
  EXPECT_EQ(mesh->triangles, (std::vector<int>{0, 2, 1}));  // the bad triangle is dropped

  auto* rb = go->AddComponent<Rigidbody>();
  Serialization::FromJson(*rb, R"({"mass":3,"isKinematic":true,"useGravity":false})");
  EXPECT_FLOAT_EQ(rb->mass, 3.f);
  EXPECT_TRUE(rb->isKinematic);

  auto* nav = go->AddComponent<NavMeshSurface>();
  Serialization::FromJson(*nav, R"({"settings":{"layerMask":256,"agentRadius":0.4,"cellSize":0.25}})");
  EXPECT_EQ(nav->settings.layerMask, 256);
  EXPECT_FLOAT_EQ(nav->settings.agentRadius, 0.4f);

  // Written and read back, a box keeps its shape.
  auto* copy = tw.Create("Copy")->AddComponent<BoxCollider>();
  Serialization::FromJson(*copy, Serialization::ToJson(*box));
  EXPECT_EQ(copy->size, box->size);
  EXPECT_TRUE(copy->isTrigger);
}
