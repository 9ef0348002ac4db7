// The authored action asset: maps, actions, bindings and schemes exactly as the game needs.
#include <gtest/gtest.h>

#include <set>

#include "engine/assets/AssetDatabase.h"
#include "engine/testing/InputTestKit.h"

using namespace Engine;

namespace {
// Loads the asset on first use and shares it between the tests that call this. A failed load would
// be kept as well, which is why each caller asserts the result before using it.
std::shared_ptr<const InputActionAsset> Asset() {
  static auto a = Testing::LoadPlayerControls(BRAWLER_SOURCE_DIR);
  return a;
}
// Collects the binding paths of an action in their stored order, so that a test can compare the
// whole list at once.
std::vector<std::string> Paths(const InputAction* a) {
  std::vector<std::string> out;
  for (int i = 0; i < a->bindingCount(); ++i) out.push_back(a->binding(i).path);
  return out;
}
// The repeated and trailing spaces belong to the layout name and must stay, as the paths are
// compared character by character.
const std::string kDragonRise = "<HID::DragonRise Inc.   Generic   USB  Joystick  >";
}  // namespace

TEST(PlayerControlsAsset, MapsAndActionsInOrder) {
  auto asset = Asset();
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->name, "PlayerControls");
  ASSERT_EQ(asset->actionMaps().size(), 3u);
  struct Case {
    const char* map;
    std::vector<std::string> actions;
  };
  const Case cases[] = {
      {"Gameplay", {"AnyButtonGameplay", "RightDirection", "LeftDirection", "Movement", "Attack", "BC1", "BC2", "BC3",
                    "BC4", "Jump", "Guard", "Taunt", "AttackB", "Pause", "SwitchGraphics", "HintSwaper", "Next",
                    "Previous", "SkipDialogue", "JumpAttack", "Sprint"}},
      {"UI", {"AnyButtonUI", "Movement", "RightClick", "Select", "Cancel", "Pause", "SkipIntro", "SpeedUpCredits",
              "JoinLeave", "HintSwaper", "HintChange", "HintChangeKeyboard", "HintChangeXboxOne",
              "HintChangeXboxSeries", "HintChangePS4", "HintChangePS5", "HintChangeSwitch"}},
      {"Global", {"Pause", "HintSwaper"}},
  };
  // Names are compared as ordered lists, so an action that is added, renamed or moved in the asset
  // needs the same change in the table.
  for (const Case& c : cases) {
    InputActionMap* m = asset->FindActionMap(c.map);
    ASSERT_TRUE(m) << c.map;
    std::vector<std::string> names;
    for (auto& a : m->actions()) names.push_back(a->name());
    EXPECT_EQ(names, c.actions) << c.map;
  }
  // types, processors, interactions and initial state checks that behaviour depends on
  auto* move = asset->FindAction("Gameplay/Movement");
  EXPECT_EQ(move->type(), InputActionType::Value);
  EXPECT_EQ(move->expectedControlType, "Vector2");
  EXPECT_EQ(move->processors, "StickDeadzone(min=0.01,max=0.9)");
  EXPECT_TRUE(move->initialStateCheck);
  // The release behaviour of pausing and joining rests on these strings. Global/Pause has none and
  // so performs on press.
  EXPECT_EQ(asset->FindAction("Gameplay/Pause")->interactions, "Press(behavior=1)");
  EXPECT_EQ(asset->FindAction("UI/JoinLeave")->interactions, "Press(behavior=1)");
  EXPECT_EQ(asset->FindAction("Global/Pause")->interactions, "");
  EXPECT_EQ(asset->FindAction("UI/RightClick")->type(), InputActionType::PassThrough);
  EXPECT_EQ(asset->FindAction("Gameplay/RightDirection")->processors, "AxisDeadzone");
}

TEST(PlayerControlsAsset, BindingsKeepPathsGroupsAndOrder) {
  auto asset = Asset();
  ASSERT_TRUE(asset);
  auto* move = asset->FindAction("Gameplay/Movement");
  // A composite's header and each of its parts count as bindings of their own, and the indices
  // below rely on that.
  ASSERT_EQ(move->bindingCount(), 22);
  EXPECT_TRUE(move->binding(0).isComposite);
  EXPECT_EQ(move->binding(0).path, "2DVector(mode=1)");
  EXPECT_EQ(move->binding(0).groups, "");
  // the DragonRise hat is wired crosswise
  EXPECT_EQ(move->binding(13).name, "left");
  EXPECT_EQ(move->binding(13).path, kDragonRise + "/hat/right");
  EXPECT_EQ(move->binding(14).path, kDragonRise + "/hat/left");
  // The second composite has no mode, so it normalises its four parts where the first one sums
  // them.
  EXPECT_EQ(move->binding(15).path, "2DVector");
  EXPECT_EQ(move->binding(20).path, "<Gamepad>/leftStick");
  // The groups text is kept exactly as authored, including the leading semicolon.
  EXPECT_EQ(move->binding(20).groups, ";Pad;Any");
  // Order matters: normalising comes first, so even a small push has length 1 when it reaches the
  // dead zone.
  EXPECT_EQ(move->binding(20).processors, "NormalizeVector2,StickDeadzone");

  EXPECT_EQ(Paths(asset->FindAction("UI/Cancel")),
            (std::vector<std::string>{"<Keyboard>/d", "<Keyboard>/escape", kDragonRise + "/button3",
                                      "<HID::Logitech Logitech RumblePad 2 USB>/button3", "<HID>/{Cancel}",
                                      "<Gamepad>/buttonEast"}));
  EXPECT_EQ(asset->FindAction("Gameplay/RightDirection")->binding(0).groups, "Keyboard;All;Any");
  EXPECT_EQ(asset->FindAction("Gameplay/AnyButtonGameplay")->binding(2).path, "<Touchscreen>/Press");
  EXPECT_EQ(asset->FindAction("Gameplay/Sprint")->binding(0).groups, "Any;Pad");
  // The same action exists in all three maps, and each copy needs the full list of 19 paths.
  for (const char* hint : {"Gameplay/HintSwaper", "UI/HintSwaper", "Global/HintSwaper"}) {
    auto paths = Paths(asset->FindAction(hint));
    ASSERT_EQ(paths.size(), 19u) << hint;
    EXPECT_EQ(paths.front(), "<Keyboard>/anyKey");
    EXPECT_EQ(paths.back(), "<Mouse>/rightButton");
  }

  // every map, action and binding has its own id
  std::set<std::string> ids;
  size_t count = 0;
  for (auto& m : asset->actionMaps()) {
    ids.insert(m->id());
    ++count;
    // The comma makes both the insert and the count part of the loop body.
    for (auto& a : m->actions()) ids.insert(a->id()), ++count;
    for (auto& b : m->bindings()) ids.insert(b.id), ++count;
  }
  // A repeated id is stored once in the set but counted twice, so any duplicate makes the sizes
  // differ.
  EXPECT_EQ(ids.size(), count);
  // A single empty id would be unique and pass the size check, so it is ruled out separately.
  EXPECT_EQ(ids.count(""), 0u);
}

TEST(PlayerControlsAsset, ControlSchemesAndRoundTrip) {
  auto asset = Asset();
  ASSERT_TRUE(asset);
  ASSERT_EQ(asset->controlSchemes.size(), 4u);
  const auto* keyboard = asset->FindControlScheme("Keyboard");
  ASSERT_TRUE(keyboard);
  // The first device of the scheme is required and the second may be missing.
  ASSERT_EQ(keyboard->devices.size(), 2u);
  EXPECT_FALSE(keyboard->devices[0].isOptional);
  EXPECT_TRUE(keyboard->devices[1].isOptional);
  const auto* touch = asset->FindControlScheme("Touch");
  EXPECT_EQ(touch->devices[0].devicePath, "<Touchscreen>");
  EXPECT_FALSE(touch->devices[0].isOptional);
  for (auto& d : asset->FindControlScheme("Any")->devices) EXPECT_TRUE(d.isOptional);

  // The asset is written out, read back and written again. Equal text shows that reading loses
  // nothing that writing puts out.
  auto again = InputActionAsset::FromJson(asset->ToJson());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->ToJson(), asset->ToJson());
}

TEST(PlayerControlsAsset, MalformedAssetIsRefusedWithOneError) {
  // The log is shared, so it is emptied first to make the count below exact.
  Log::Clear();
  // The second argument names the source in the error message, which is how the log entry is
  // found.
  EXPECT_EQ(InputActionAsset::FromJson("{ not json", "broken.json"), nullptr);
  EXPECT_EQ(Log::Count("broken.json"), 1u);
  EXPECT_EQ(InputActionAsset::LoadFromFile("/nonexistent/actions.json"), nullptr);
  EXPECT_TRUE(Log::Contains("cannot open action asset"));
}

TEST(PlayerControlsAsset, LoadedOncePerWorldThroughTheAssetsFolder) {
  Testing::TestWorld tw;
  AssetDatabase::Of(tw.world()).SetRoot(std::string(BRAWLER_SOURCE_DIR) + "/assets");
  auto a = InputActionAsset::Load(tw.world(), "input/PlayerControls.json");
  ASSERT_TRUE(a);
  // Comparing the pointers shows that the second load returned the same object. The leading "./"
  // and the double slash are reduced to the same path before the lookup.
  EXPECT_EQ(a, InputActionAsset::Load(tw.world(), "./input//PlayerControls.json"));
  Log::Clear();
  // A path that climbs out of the root folder gives null and leaves at least one log entry.
  EXPECT_EQ(InputActionAsset::Load(tw.world(), "../../etc/passwd"), nullptr);
  EXPECT_FALSE(Log::Entries().empty());
}
