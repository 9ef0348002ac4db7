// A thrown dynamite's blast on the test stage: the effect manager shows its explosion where it
// went off, drawn, and takes it back after its duration.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/fx/EffectManager.h"
#include "game/fx/EffectSO.h"
#include "tests/game/combat/StageItemsFixture.h"

namespace {

using namespace StageItemsTesting;

// Throws one stick by scripted input, steps the world until the explosion's pool has an instance
// in use, and then checks that instance. The effect is never spawned by the test itself, so the
// throw, the blast and the effect manager all have to work together for it to appear.
TEST_F(StageItems, ADynamitesBlastShowsItsExplosionWhereItWentOff) {
  auto blast = Engine::AssetDatabase::Of(w.tw.world()).Load<Core::EffectSO>("effects/Explosion.json");
  ASSERT_TRUE(blast);
  EXPECT_TRUE(dynamic_cast<Core::DynamiteExplosion*>(blast.get()));
  auto* pools = Core::PoolManager::Instance();
  ASSERT_TRUE(pools);
  TakeWith(Item("DynamitePack"));
  FaceRight();
  Tap("a", 6);
  auto sticks = Shots("items/Dynamite.json");
  ASSERT_EQ(sticks.size(), 1u);
  Engine::GameObject* stick = sticks[0];
  Engine::Vector3 landed{};
  // The stick's position is stored before the pools are asked, so on the frame that ends the wait
  // `landed` holds where the stick was when the explosion appeared.
  ASSERT_TRUE(w.tw.StepUntil([&] {
    landed = stick->transform()->position();
    return pools->PoolExists(blast.get()) && !pools->GetAllInUse(blast.get()).empty();
  }, 180)) << "the blast is shown";
  auto shown = pools->GetAllInUse(blast.get());
  ASSERT_EQ(shown.size(), 1u);
  Engine::GameObject* fx = shown[0];
  EXPECT_TRUE(fx->activeInHierarchy());
  EXPECT_NEAR(fx->transform()->position().x, landed.x, 0.05f);
  EXPECT_NEAR(fx->transform()->position().z, landed.z, 0.05f);
  auto renderers = fx->GetComponentsInChildren<Engine::SpriteRenderer>(false);
  ASSERT_FALSE(renderers.empty());
  EXPECT_TRUE(renderers[0]->IsActiveAndEnabled() && renderers[0]->sprite()) << "drawn with its frames";
  // The extra 0.1 s carries the clock past the duration, so the check does not fall on the very
  // frame of the turn-off.
  w.tw.StepSeconds(blast->effectDuration + 0.1f);
  EXPECT_FALSE(fx->activeSelf()) << "back after its duration";

  auto* manager = dynamic_cast<Core::EffectManager*>(Engine::ServiceRegistry::Find<Core::IEffectService>(nullptr));
  ASSERT_TRUE(manager);
  EXPECT_EQ(manager->TypeToAccessor().at(typeid(Core::DynamiteExplosion)), blast) << "and spawnable by its class";
}

}  // namespace
