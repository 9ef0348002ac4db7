// On Stage1: an enemy rising from the ground shows the trapped effect, which outlives the rise
// by its own duration, then by its hide animation, and goes back to its pool when that ends.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/render/SpriteRenderer.h"
#include "game/character/CharacterSO.h"
#include "game/core/pools/PoolManager.h"
#include "game/fx/EffectSO.h"
#include "game/fx/TrappedEffectController.h"
#include "tests/game/character/UnitFixtures.h"
#include "tests/game/stage/Stage1Play.h"

namespace {

using Trapped = StageTesting::Stage1Play;

// Times the life of a pooled effect against the moment its zombie finishes rising. The zombie is
// spawned from the ground, the effect is found through the pool, and the clock starts when the
// zombie leaves its SpawnFromGround state. The Hide animation and then the deactivation of the
// object are measured from that one moment.
TEST_F(Trapped, TheEffectOfAnEnemyRisingFromTheGroundStaysItsDurationThenHidesByItsAnimation) {
  auto& db = Engine::AssetDatabase::Of(w.world());
  auto trapped = db.Load<Core::EffectSO>("effects/Trapped.json");
  auto* pools = Core::PoolManager::Instance();
  ASSERT_TRUE(trapped && pools);
  const Engine::Vector3 p = Hero()->transform()->position();
  Core::Character::Unit* zombie = gm->Spawner()->SpawnEnemy(
      db.Load<Core::Character::CharacterSO>("characters/enemies/Zombie/Zombie.json"), {p.x + 3, 0, p.z},
      Core::Character::SpawnVariants::FromGround);
  ASSERT_TRUE(zombie);
  Engine::GameObject* go = nullptr;
  // The spawn call returns only the zombie, so the effect's object is looked up as the first
  // instance of this asset in use.
  ASSERT_TRUE(w.tw.StepUntil([&] {
    auto inUse = pools->GetAllInUse(trapped.get());
    go = inUse.empty() ? nullptr : inUse.front();
    return go != nullptr;
  }, 30)) << "the rise shows the trapped effect";
  auto* controller = go->GetComponent<Core::TrappedEffectController>();
  ASSERT_TRUE(controller && controller->animator.Get());
  ASSERT_TRUE(w.tw.StepUntil([&] { return CharacterTesting::StateOf(zombie) != "SpawnFromGround"; }, 60 * 5));
  const float roseAt = Engine::Time::time();
  w.tw.Step(2);
  EXPECT_TRUE(go->activeSelf()) << "still there after the rise";
  EXPECT_FALSE(controller->animator->GetCurrentAnimatorStateInfo(0).IsName("Hide")) << "its own duration comes first";
  ASSERT_TRUE(w.tw.StepUntil([&] { return controller->animator->GetCurrentAnimatorStateInfo(0).IsName("Hide"); },
                             60 * 2));
  EXPECT_NEAR(Engine::Time::time() - roseAt, trapped->effectDuration, 0.1f);
  ASSERT_TRUE(w.tw.StepUntil([&] { return !go->activeSelf(); }, 60 * 2)) << "gone at the end of its hide animation";
  // Counted from the rise, not from the start of Hide: with a duration of 1 s, Hide must begin
  // near 1 s and the object go inactive near 1.375 s, each within 0.1 s.
  EXPECT_NEAR(Engine::Time::time() - roseAt, trapped->effectDuration + 0.375f, 0.1f);
  // A pooled object is used again, so visuals left off would carry over to its next use.
  EXPECT_TRUE(controller->visuals[0]->IsEnabled()) << "back in its pool with its visuals on";
}

}  // namespace
