// Control schemes as binding masks, binding overrides as JSON, and display strings.
#include <gtest/gtest.h>

#include "engine/testing/InputTestKit.h"

using namespace Engine;
using Engine::Testing::TestWorld;

namespace {

// Checks how a control scheme limits the bindings a player hears, how binding overrides are
// applied, saved, loaded and removed, and how bindings are shown as text. The tests spawn players
// from one shared asset and work on the actions each player holds, so overrides made for one
// player stay off the asset. Input tests press scripted controls and step the world before reading
// IsPressed; the override and display checks read their results directly after the call.
class SchemesAndOverrides : public ::testing::Test {
 protected:
  void SetUp() override {
    asset = Testing::LoadPlayerControls(BRAWLER_SOURCE_DIR);
    ASSERT_TRUE(asset);
    input = &ScriptedInput::Of(tw.world());
    pad = input->AddGamepad();
    keyboard = input->AddKeyboard();
    // Cleared last, so that log counts in a test start from zero whatever the setup wrote.
    Log::Clear();
  }
  TestWorld tw;
  std::shared_ptr<const InputActionAsset> asset;
  ScriptedInput* input = nullptr;
  Gamepad* pad = nullptr;
  Keyboard* keyboard = nullptr;
};

TEST_F(SchemesAndOverrides, SchemeAnyExcludesKeyboardOnlyBindings) {
  PlayerInput* any = Testing::SpawnPlayer(tw, asset, "Any", {pad, keyboard}, "Gameplay");
  // A keyboard of its own for the second player. The same key is pressed on both keyboards below,
  // so a difference between the players comes from the scheme and not from who owns the device.
  auto* kb2 = input->AddKeyboard("Keyboard 2");
  PlayerInput* keys = Testing::SpawnPlayer(tw, asset, "Keyboard", {kb2}, "Gameplay");
  // One action with the key that drives it and the pressed state expected for the player under
  // each scheme. For example, "y" on BC1 is heard under "Keyboard" but not under "Any".
  struct Case {
    const char* action;
    const char* key;
    bool underAny;
    bool underKeyboard;
  };
  const Case cases[] = {
      {"Gameplay/BC1", "y", false, true},       {"Gameplay/SwitchGraphics", "f1", false, true},
      {"Gameplay/Attack", "a", true, true},     {"Gameplay/Next", "e", true, true},  // no group: every scheme
      {"Gameplay/RightDirection", "rightArrow", true, true},
  };
  for (const Case& c : cases) {
    input->Press(keyboard, c.key);
    input->Press(kb2, c.key);
    tw.Step();
    EXPECT_EQ(any->actions()->FindAction(c.action)->IsPressed(), c.underAny) << c.action;
    EXPECT_EQ(keys->actions()->FindAction(c.action)->IsPressed(), c.underKeyboard) << c.action;
    input->Release(keyboard, c.key);
    input->Release(kb2, c.key);
    // The releases need a step of their own before the next case, or a key still held could be
    // read as that case's press.
    tw.Step();
  }
  // the keyboard player never hears the pad, the "Any" player does
  input->Press(pad, "buttonSouth");
  tw.Step();
  EXPECT_TRUE(any->actions()->FindAction("Gameplay/Attack")->IsPressed());
  EXPECT_FALSE(keys->actions()->FindAction("Gameplay/Attack")->IsPressed());
  // the UI cancel through a usage path matches nothing and breaks nothing
  EXPECT_EQ(any->currentControlScheme(), "Any");
}

TEST_F(SchemesAndOverrides, OverridesRoundTripToASecondPlayer) {
  PlayerInput* first = Testing::SpawnPlayer(tw, asset, "Pad", {pad}, "Gameplay");
  InputAction* jump = first->actions()->FindAction("Gameplay/Jump");
  // Looks the binding up by its group. The assertion pins index 1 because the code below also uses
  // index 0 as the other binding of Jump.
  const int padJump = jump->GetBindingIndex("Pad");
  ASSERT_EQ(padJump, 1);
  jump->ApplyBindingOverride(padJump, "<Gamepad>/buttonNorth");
  InputAction* attack = first->actions()->FindAction("Gameplay/Attack");
  attack->ApplyBindingOverride(0, "");  // deliberately unbound
  const std::string json = first->actions()->SaveBindingOverridesAsJson();

  // The stored form: one record per overridden binding, keys in this order, on one line.
  EXPECT_EQ(json, R"({"bindings":[{"action":"Gameplay/Attack","id":")" + attack->binding(0).id +
                      R"(","interactions":"","path":"","processors":""},{"action":"Gameplay/Jump","id":")" +
                      jump->binding(padJump).id +
                      R"(","interactions":"","path":"<Gamepad>/buttonNorth","processors":""}]})");

  auto* pad2 = input->AddGamepad("Second Pad");
  PlayerInput* second = Testing::SpawnPlayer(tw, asset, "Pad", {pad2}, "Gameplay");
  InputAction* jump2 = second->actions()->FindAction("Gameplay/Jump");
  jump2->ApplyBindingOverride(0, "<Keyboard>/z");  // removed by the load
  second->actions()->LoadBindingOverridesFromJson(json);
  EXPECT_FALSE(jump2->binding(0).overridePath.has_value());
  EXPECT_EQ(jump2->binding(padJump).effectivePath(), "<Gamepad>/buttonNorth");
  // Equal text means that both players' copies carry the same binding ids, which is what lets
  // overrides saved from one player find their bindings in another.
  EXPECT_EQ(second->actions()->SaveBindingOverridesAsJson(), json);
  // the template the players were copied from is untouched
  EXPECT_EQ(asset->SaveBindingOverridesAsJson(), R"({"bindings":[]})");

  input->Press(pad2, "buttonNorth");
  tw.Step();
  EXPECT_TRUE(jump2->IsPressed());
  // Release and press fall in the same step. buttonEast is the authored path of this binding, so
  // Jump staying up shows that the override replaces that path instead of adding to it.
  input->Release(pad2, "buttonNorth");
  input->Press(pad2, "buttonEast");
  tw.Step();
  EXPECT_FALSE(jump2->IsPressed());
}

TEST_F(SchemesAndOverrides, LoadRemovesFirstSkipsStaleIdsAndSurvivesBadJson) {
  PlayerInput* p = Testing::SpawnPlayer(tw, asset, "Pad", {pad}, "Gameplay");
  InputActionAsset* a = p->actions();
  InputAction* guard = a->FindAction("Gameplay/Guard");
  const std::string guardId = guard->binding(1).id;
  // This override is absent from the JSON below. The load has to take it away, since loading
  // replaces the whole set and does not merge into it.
  a->FindAction("Gameplay/Taunt")->ApplyBindingOverride(0, "<Keyboard>/x");
  // The first record has an id that no binding carries: it costs one log line and is skipped, and
  // the Guard record after it is still applied.
  a->LoadBindingOverridesFromJson(R"({"bindings":[
      {"action":"Gameplay/Nope","id":"no-such-id","path":"<Gamepad>/start","interactions":"","processors":""},
      {"action":"Gameplay/Guard","id":")" + guardId + R"(","path":"<Gamepad>/buttonSouth","interactions":"","processors":""}]})");
  EXPECT_EQ(Log::Count("no-such-id"), 1u);
  EXPECT_EQ(guard->binding(1).effectivePath(), "<Gamepad>/buttonSouth");
  EXPECT_FALSE(a->FindAction("Gameplay/Taunt")->binding(0).overridePath.has_value());

  // Three ways to be wrong: text that does not parse, a list where an object is needed, and an
  // object whose "bindings" is not a list.
  for (const char* bad : {"{ not json", "[1,2]", R"({"bindings":5})"}) {
    Log::Clear();
    // Set again in each round, because the failed load of the round before has removed it. Without
    // this the last check of the loop would prove nothing.
    guard->ApplyBindingOverride(1, "<Gamepad>/start");
    EXPECT_FALSE(a->LoadBindingOverridesFromJson(bad));
    EXPECT_FALSE(InputActionAsset::IsBindingOverridesJson(bad));
    // one warning, and no error line of the reader beside it
    EXPECT_EQ(Log::Count("binding overrides are not valid JSON"), 1u) << bad;
    EXPECT_EQ(Log::Entries().size(), 1u) << bad;
    // Back on the authored path: existing overrides are removed even when the new text is
    // rejected, so a caller who wants to keep them must test the text with IsBindingOverridesJson
    // first.
    EXPECT_EQ(guard->binding(1).effectivePath(), "<Gamepad>/buttonWest") << bad;
  }
  a->LoadBindingOverridesFromJson("");
  EXPECT_EQ(a->SaveBindingOverridesAsJson(), R"({"bindings":[]})");
}

TEST_F(SchemesAndOverrides, RemoveOverridesPerBindingAndPerGroup) {
  PlayerInput* p = Testing::SpawnPlayer(tw, asset, "Pad", {pad}, "Gameplay");
  InputAction* attack = p->actions()->FindAction("Gameplay/Attack");
  attack->ApplyBindingOverride(0, "<Keyboard>/j");             // Keyboard;Any
  attack->ApplyBindingOverride(1, "<Gamepad>/buttonNorth");    // Pad;Any
  attack->ApplyBindingOverride(2, "<Gamepad>/buttonWest");     // Pad;Any
  attack->RemoveBindingOverride(2);
  EXPECT_EQ(attack->binding(2).effectivePath(), attack->binding(2).path);
  // A binding can belong to several groups. "Keyboard;Any" on index 0 matches and loses its
  // override, while "Pad;Any" on index 1 does not match and keeps buttonNorth.
  p->actions()->RemoveBindingOverridesInGroup("Keyboard");
  EXPECT_EQ(attack->binding(0).effectivePath(), "<Keyboard>/a");
  EXPECT_EQ(attack->binding(1).effectivePath(), "<Gamepad>/buttonNorth");
  p->actions()->RemoveAllBindingOverrides();
  EXPECT_EQ(attack->binding(1).effectivePath(), "<Gamepad>/buttonSouth");
  // An index past the end is reported in the log and does not throw.
  attack->ApplyBindingOverride(99, "<Gamepad>/start");
  EXPECT_TRUE(Log::Contains("Binding index '99' is out of range for action 'Attack'."));
}

TEST_F(SchemesAndOverrides, DisplayStrings) {
  PlayerInput* p = Testing::SpawnPlayer(tw, asset, "Pad", {pad}, "Gameplay");
  struct Case {
    const char* action;
    int index;
    const char* longText;
    const char* shortText;
  };
  // Long and short text are built from the same binding. Movement at index 0 joins its four parts
  // with slashes, and the short form shortens each part, so "Up Arrow" becomes "Up". Names without
  // a shorter form, such as "D-Pad Up", come out the same both ways.
  const Case cases[] = {
      {"Gameplay/Attack", 1, "Button South", "A"},
      {"Gameplay/Attack", 0, "A", "A"},
      {"Gameplay/AttackB", 1, "Right Trigger", "RT"},
      {"Gameplay/Pause", 0, "Escape", "Esc"},
      {"Gameplay/Movement", 0, "Up Arrow/Down Arrow/Left Arrow/Right Arrow", "Up/Down/Left/Right"},
      {"Gameplay/Movement", 6, "D-Pad Up", "D-Pad Up"},
      {"Gameplay/LeftDirection", 1, "Left Stick Left", "LS Left"},
      {"Gameplay/Guard", 2, "Button 2", "B2"},
  };
  for (const Case& c : cases) {
    InputAction* a = p->actions()->FindAction(c.action);
    EXPECT_EQ(a->GetBindingDisplayString(c.index), c.longText) << c.action << c.index;
    EXPECT_EQ(a->GetBindingDisplayString(c.index, true), c.shortText) << c.action << c.index;
  }
  InputAction* attack = p->actions()->FindAction("Gameplay/Attack");
  // The text follows the effective path, so a rebound control shows its new name without further
  // calls.
  attack->ApplyBindingOverride(1, "<Gamepad>/leftShoulder");
  EXPECT_EQ(attack->GetBindingDisplayString(1), "Left Shoulder");
  attack->ApplyBindingOverride(1, "");
  EXPECT_EQ(attack->GetBindingDisplayString(1), "");
}

}  // namespace
