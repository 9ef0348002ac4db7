// Blinking and corpses on Stage1 through the stage's game manager: a dead enemy blinks out on
// the game manager's own controller and goes back to its pool, the blinking ends with the stage,
// and a dead enemy that leaves its body leaves a copy of its sprite.
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/loading/SceneManager.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterSO.h"
#include "game/character/CharacterVisual.h"
#include "game/character/UnitCombat.h"
#include "game/combat/RandomCritical.h"
#include "game/fx/BlinkingController.h"
#include "game/fx/BodiesController.h"
#include "game/fx/EffectManager.h"
#include "tests/game/stage/Stage1Play.h"

namespace {

using Core::Character::Unit;

// Kills zombies on a running Stage1 and watches which controller deals with the corpse, the game
// manager's own or the one of the persistent effects. Setup starts the stage first, because it
// supplies `gm`, the hero and the world that the rest relies on. A test takes a zombie from
// Victim, hands it to StrikeDead and then steps the world until blinking or a body shows. Victim
// returns null when it fails, and StrikeDead dereferences its argument, so the result has to be
// checked in between.
struct StageBlinking : StageTesting::Stage1Play {
  Core::EffectManager* fx = nullptr;
  void SetUp() override {
    Stage1Play::SetUp();
    fx = dynamic_cast<Core::EffectManager*>(Engine::ServiceRegistry::Find<Core::IEffectService>(nullptr));
    ASSERT_TRUE(fx) << "the managers scene's effects";
    // With criticals off, how the zombie goes down does not depend on a random roll. A hero
    // without the component needs no change.
    if (auto* crit = Hero()->gameObject()->GetComponent<Core::RandomCritical>())
      crit->DisableCritical(Hero()->MyCombat()->MyAttackDealer());
  }
  /// A zombie spawned beside the hero, held still, on its last hit point.
  Unit* Victim(bool leavesBody) {
    auto& db = Engine::AssetDatabase::Of(w.world());
    const Engine::Vector3 p = Hero()->transform()->position();
    Hero()->MyCharacterMovement()->ForceFlipToRight();
    Unit* zombie = gm->Spawner()->SpawnEnemy(db.Load<Core::Character::CharacterSO>("characters/enemies/Zombie/Zombie.json"),
                                             {p.x + 0.9f, 0, p.z}, Core::Character::SpawnVariants::Instant);
    // The order of the tests matters: the null check guards the lambda's dereference. The wait of
    // up to 120 steps is needed because a blow on a still immune zombie would not hurt it.
    if (!zombie || !w.tw.StepUntil([&] { return !zombie->IsImmune(); }, 120) || !StopThinking(zombie)) return nullptr;
    // On one hit point, a single normal blow that lands is enough to kill.
    zombie->MyStats()->SetHP(1, true, false);
    zombie->MyStats()->CanLeaveBody = leavesBody;
    return zombie;
  }
  // Makes up to ten attempts. Each one reads the zombie's position afresh and puts the hero 0.9 to
  // its left, so a zombie at x = 5 is struck from 4.1 even if the last blow moved it.
  bool StrikeDead(Unit* zombie) {
    for (int i = 0; i < 10 && !zombie->IsDead; ++i) {
      const Engine::Vector3 z = zombie->transform()->position();
      Put(Hero(), z.x - 0.9f, z.z);
      Hero()->MyCharacterMovement()->ForceFlipToRight();
      Tap("a");
    }
    return zombie->IsDead;
  }
};

TEST_F(StageBlinking, ADeadEnemyBlinksOutOnTheGameManagersOwnControllerAndGoesBackToItsPool) {
  ASSERT_TRUE(gm->Blinking());
  EXPECT_NE(gm->Blinking(), &fx->blinkingManager()) << "the stage's own, not the persistent effects'";
  EXPECT_EQ(gm->blinkingManager, gm->Blinking());
  Unit* zombie = Victim(false);
  ASSERT_TRUE(zombie);
  ASSERT_TRUE(StrikeDead(zombie));
  Core::Character::CharacterVisual* visual = zombie->MyCharacterVisual();
  ASSERT_TRUE(w.tw.StepUntil([&] { return gm->Blinking()->IsBlinking(visual); }, 60 * 3)) << "blinking after its fall";
  EXPECT_FALSE(fx->blinkingManager().IsBlinking(visual));
  Engine::SpriteRenderer* sprite = visual->visual.front().Get();
  bool hidden = false;
  // The flag latches: a blinking sprite may well be visible again on the last step, so one hidden
  // step at any time has to count.
  ASSERT_TRUE(w.tw.StepUntil([&] {
    hidden = hidden || !sprite->IsEnabled();
    return !gm->Blinking()->IsBlinking(visual);
  }, 60 * 5));
  EXPECT_TRUE(hidden) << "it blinked";
  EXPECT_TRUE(w.tw.StepUntil([&] { return !zombie->gameObject()->activeSelf(); }, 60)) << "back to its pool";
}

TEST_F(StageBlinking, TheBlinkingEndsWithTheStage) {
  Unit* zombie = Victim(false);
  ASSERT_TRUE(zombie);
  ASSERT_TRUE(StrikeDead(zombie));
  Core::Character::CharacterVisual* visual = zombie->MyCharacterVisual();
  ASSERT_TRUE(w.tw.StepUntil([&] { return gm->Blinking()->IsBlinking(visual); }, 60 * 3));
  Engine::Ref<Engine::SpriteRenderer> sprite = visual->visual.front();
  Engine::SceneManager::Of(w.world()).UnloadSceneAsync("Stage1");
  w.tw.Step(2);
  EXPECT_FALSE(w.world().FindObjectOfType<Core::GameManager>()) << "the stage is gone";
  auto* service = Engine::ServiceRegistry::Find<Core::IBlinkingService>(nullptr);
  // Passes when no blinking service is registered or when the one found has a controller; a
  // registered service that returns null fails.
  EXPECT_TRUE(!service || service->StageBlinking() != nullptr) << "no service of the stage that is gone";
  // The pooled zombie outlives the stage, and no longer blinks.
  Engine::SpriteRenderer* s = sprite.Get();
  ASSERT_TRUE(s);
  const bool shown = s->IsEnabled();
  // The blink may have been cut off in either state, so the sprite is compared with what it showed
  // after the unload, not with being visible.
  for (int i = 0; i < 60; ++i) {
    w.tw.Step();
    ASSERT_EQ(s->IsEnabled(), shown);
  }
  EXPECT_FALSE(fx->blinkingManager().IsBlinking(visual));
}

TEST_F(StageBlinking, ADeadEnemyThatLeavesItsBodyLeavesACopyOfItsSpriteThroughTheGameManager) {
  ASSERT_TRUE(gm->Bodies());
  EXPECT_NE(gm->Bodies(), &fx->bodiesController());
  Core::Body* body = nullptr;
  Unit* zombie = nullptr;
  std::shared_ptr<Engine::Sprite> fell, copied;
  // Captures `zombie` by reference, so it reads the victim of the current round. Both sprites are
  // taken at setup time, before the zombie's visual can move on to another frame.
  gm->Bodies()->OnBodySetup.Add(Engine::Callback<Core::Body*>::Lambda(this, [&](Core::Body* b) {
    body = b;
    fell = zombie->MyCharacterVisual()->visual.front()->sprite();
    copied = b->SpriteRenderers().empty() ? nullptr : b->SpriteRenderers().front()->sprite();
  }));
  // A body is left by chance; enemy after enemy until one is.
  for (int n = 0; n < 12 && !body; ++n) {
    zombie = Victim(true);
    ASSERT_TRUE(zombie);
    ASSERT_TRUE(StrikeDead(zombie));
    // Either outcome ends the round, a body or a zombie back in its pool without one, so the
    // result is not asserted.
    w.tw.StepUntil([&] { return body || !zombie->gameObject()->activeSelf(); }, 60 * 8);
  }
  ASSERT_TRUE(body) << "one of twelve left its body";
  // `fell` is tested first because two null sprites would also compare equal.
  EXPECT_TRUE(fell && copied == fell) << "the frame it fell with";
}

}  // namespace
