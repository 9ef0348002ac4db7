// The wrapper class of the players' action asset: the shipped text, one accessor per map,
// action and scheme, and a callback interface per map fed by real devices.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputControlScheme.h"
#include "engine/input/ScriptedInput.h"
#include "engine/testing/TestWorld.h"
#include "game/input/PlayerControls.h"

namespace {

// Checks the controls wrapper in two ways: the first test compares its embedded JSON with the
// asset on disk and looks up actions by path, and the second presses keys on a scripted keyboard.
// Recorder appends one word per callback, so its string shows who was called and how often. It
// notes a pause only when performed and a hint only when started, so the other phases of the same
// press add nothing.
struct Recorder : PlayerControls::IGlobalActions {
  std::string seen;
  void OnPause(const Engine::CallbackContext& c) override { seen += c.performed() ? "pause " : ""; }
  void OnHintSwaper(const Engine::CallbackContext& c) override { seen += c.started() ? "hint " : ""; }
};

}  // namespace

TEST(PlayerControlsWrapper, HoldsTheShippedAssetAndReachesEveryPartByName) {
  std::ifstream file(BRAWLER_SOURCE_DIR "/assets/input/PlayerControls.json");
  std::stringstream shipped;
  shipped << file.rdbuf();
  EXPECT_EQ(shipped.str(), PlayerControls::Json) << "run tools/gen-player-controls.py after changing the asset";

  Engine::Testing::TestWorld tw;
  PlayerControls controls;
  struct Case {
    Engine::InputAction* action;
    const char* path;
  } cases[] = {
      {controls.Gameplay().Attack(), "Gameplay/Attack"},
      {controls.Gameplay().Sprint(), "Gameplay/Sprint"},
      {controls.UI().Cancel(), "UI/Cancel"},
      {controls.UI().HintChangeSwitch(), "UI/HintChangeSwitch"},
      {controls.Global().Pause(), "Global/Pause"},
  };
  for (const Case& c : cases) {
    // A null accessor could equal the result of a failed lookup in the next check, so null has to
    // end the test first.
    ASSERT_TRUE(c.action) << c.path;
    EXPECT_EQ(c.action, controls.asset().FindAction(c.path)) << c.path;
  }
  EXPECT_EQ(controls.Gameplay().Get()->actions().size(), 21u);
  EXPECT_EQ(controls.UI().Get()->actions().size(), 17u);
  ASSERT_TRUE(controls.PadScheme() && controls.KeyboardScheme() && controls.TouchScheme() && controls.AnyScheme());
  EXPECT_EQ(controls.TouchScheme()->bindingGroup, "Touch");

  controls.SetBindingMask("Keyboard");
  EXPECT_EQ(controls.asset().bindingMask(), std::optional<std::string>("Keyboard"));
  controls.Enable();
  EXPECT_TRUE(controls.UI().enabled());
  controls.Disable();
  EXPECT_FALSE(controls.Gameplay().enabled());
}

TEST(PlayerControlsWrapper, AMapsCallbacksHearItsActionsUntilReplaced) {
  Engine::Testing::TestWorld tw;
  auto* keys = Engine::ScriptedInput::Of(tw.world()).AddKeyboard();
  PlayerControls controls;
  controls.SetDevices(std::vector<Engine::InputDevice*>{keys});
  Recorder first, second;
  controls.Global().SetCallbacks(&first);
  controls.Global().Enable();
  // Press and release each get a frame of their own, so the key is up again before the next tap.
  auto tap = [&](const char* key) {
    Engine::ScriptedInput::Of(tw.world()).Press(keys, key);
    tw.Step(1);
    Engine::ScriptedInput::Of(tw.world()).Release(keys, key);
    tw.Step(1);
  };
  tap("escape");
  // Escape triggers both actions. Their order is left open, hence two searches and not one
  // comparison.
  const std::string heard = first.seen;
  EXPECT_NE(heard.find("pause "), std::string::npos);
  EXPECT_NE(heard.find("hint "), std::string::npos);
  controls.Global().SetCallbacks(&second);
  tap("k");
  EXPECT_EQ(first.seen, heard) << "a replaced instance hears nothing more";
  EXPECT_EQ(second.seen, "hint ");
  // Null takes the second recorder off, so this escape must leave its string at the single hint
  // from k.
  controls.Global().SetCallbacks(nullptr);
  tap("escape");
  EXPECT_EQ(second.seen, "hint ");
}
