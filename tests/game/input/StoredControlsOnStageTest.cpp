// A player's stored controls are the ones its hero plays with on a stage, also for the
// keyboard player the stage itself makes when nobody joined before it.
#include <gtest/gtest.h>

#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Unit.h"
#include "game/core/porting/SaveManager.h"
#include "game/stage/GameManager.h"
#include "game/stage/PlayerSlot.h"
#include "tests/game/input/InputFixture.h"

namespace {

struct StoredJumpKey : InputTesting::InputRun {};

TEST_F(StoredJumpKey, TheKeyboardHeroOfStage1JumpsOnTheStoredKeyOnly) {
  Start(Porting::PlatformKind::PC);
  // Stored by an earlier run: the keyboard's jump is on J instead of D.
  auto stored = Engine::InputActionAsset::LoadFromFile(BRAWLER_SOURCE_DIR "/assets/input/PlayerControls.json");
  ASSERT_TRUE(stored);
  stored->FindAction("Gameplay/Jump")->ApplyBindingOverride(0, "<Keyboard>/j");
  Porting::GameServices::SaveManager->Set("bindings", stored->SaveBindingOverridesAsJson());
  Engine::Keyboard* keys = scripted().AddKeyboard();
  LoadStage("Stage1");
  auto* gm = world().FindObjectOfType<Core::GameManager>();
  Core::Character::Unit* hero = nullptr;
  ASSERT_TRUE(tw.StepUntil([&] { return (hero = gm->Slots()[0]->Unit()) != nullptr; }, 120));
  tw.Step(40);  // the spawn clip plays out
  auto jumpsOn = [&](const char* key) {
    Tap(keys, key);
    return tw.StepUntil([&] { return !hero->MyCharacterMovement()->Grounded(); }, 60);
  };
  EXPECT_FALSE(jumpsOn("d")) << "the default key is rebound away";
  EXPECT_TRUE(jumpsOn("j"));
}

}  // namespace
