// The managers scene carries the tick manager, so the trees of a stage advance in the game.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/behaviour/BehaviorManager.h"
#include "engine/behaviour/BehaviorTree.h"
#include "engine/behaviour/BehaviorTreeAsset.h"
#include "engine/loading/SceneManager.h"
#include "engine/scene/Scene.h"
#include "engine/serialization/Json.h"
#include "engine/testing/SceneFixtures.h"
#include "engine/testing/TestWorld.h"
#include "game/ai/CustomBehaviourManager.h"
#include "game/core/Singleton.h"
#include "tests/game/core/SceneFlowDoubles.h"

using namespace Engine;

// Builds a world holding one tree with a bare Sequence root, adds the Managers scene to it, then
// measures how far the tick counter moves in a second of stepping. The tree is made before the
// scene is loaded, so the manager has to pick up a tree that was already there.
TEST(TickManagerScene, TheManagersSceneTicksTheTrees) {
  Core::BaseSingleton::ResetRunState();
  {
    Testing::SceneTestWorld tw{BRAWLER_SOURCE_DIR "/assets", "scenes/build.json"};
    CoreTesting::RecordSceneLoads(tw.world());
    auto asset = std::make_shared<BT::BehaviorTreeAsset>();
    ASSERT_EQ(Serialization::FromJson(*asset, R"({"root": {"type": "Engine.BT.Sequence"}})", "trees/Empty.json"), 0u);
    auto* tree = tw.Create("Thinker")->AddComponent<BT::BehaviorTree>();
    tree->behavior = asset;
    tw.scenes().LoadScene("Managers", LoadSceneMode::Additive);
    tw.Step(2);
    ASSERT_TRUE(tw.scenes().GetSceneByName("Managers"));
    auto* ticks = Core::AI::CustomBehaviourManager::Instance();
    ASSERT_TRUE(ticks) << "the scene carries the tick manager";
    EXPECT_TRUE(ticks->BehavioursEnabled());
    auto& manager = BT::BehaviorManager::Of(tw.world());
    // Ticks may already have run during the load, so only the difference counts: ten a second,
    // with 9 or 11 also passing.
    const uint64_t t0 = manager.TickCount();
    tw.StepSeconds(1);
    EXPECT_NEAR(static_cast<double>(manager.TickCount() - t0), 10, 1);
    EXPECT_TRUE(tree->IsLoaded()) << "the tree was ticked";
  }
  // Comes after the inner block has destroyed the world, so the reset follows its teardown.
  Core::BaseSingleton::ResetRunState();
}
