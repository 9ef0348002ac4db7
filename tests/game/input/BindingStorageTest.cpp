// The players' stored binding overrides: what every joining player loads, what the controls
// page saves, cancels and resets, and stored text that cannot be read.
#include <gtest/gtest.h>

#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "game/core/porting/SaveManager.h"
#include "tests/game/input/InputFixture.h"

using namespace InputTesting;

namespace {

struct DesktopBindings : InputRun {
  void SetUp() override { Start(Porting::PlatformKind::PC); }
  Porting::SaveManager& store() { return *Porting::GameServices::SaveManager; }
  static const Engine::InputBinding& Binding(Engine::PlayerInput* p, const char* action, int index) {
    return p->actions()->FindAction(action)->binding(index);
  }
};

}  // namespace

TEST_F(DesktopBindings, UnreadableStoredTextKeepsTheDefaultsWithOneWarningAndStaysStored) {
  const std::string bad = "{\"bindings\": [ oops";
  store().Set("bindings", bad);
  auto* pad1 = scripted().AddGamepad("Pad 1");
  auto* pad2 = scripted().AddGamepad("Pad 2");
  tw.Step(3);
  ASSERT_EQ(LiveInputs(), 2);
  for (auto* pad : {pad1, pad2}) {
    Engine::PlayerInput* p = InputOf(pad);
    ASSERT_TRUE(p);
    EXPECT_FALSE(Binding(p, "Gameplay/Jump", 1).hasOverrides());
    EXPECT_EQ(Binding(p, "Gameplay/Jump", 1).effectivePath(), "<Gamepad>/buttonEast");
  }
  EXPECT_EQ(Engine::Log::Count("binding overrides are not valid JSON"), 1u);
  EXPECT_FALSE(Engine::Log::Contains(Engine::LogLevel::Error, "binding overrides"));
  // the defaults in use are not written over the player's text
  store().Save();
  tw.Step(3);
  EXPECT_EQ(store().Get("bindings", ""), bad);
}
