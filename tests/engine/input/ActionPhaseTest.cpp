// Phases, interactions, processors and composites, driven by scripted devices frame by frame.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/InputSystem.h"
#include "engine/testing/InputTestKit.h"

using namespace Engine;
using Engine::Testing::PhaseRecorder;
using Engine::Testing::TestWorld;

namespace {

// Shared set-up: the game's own action asset, one gamepad and one keyboard in a fresh world. Tests
// queue device events through the scripted input, and the events take effect in the next step.
class ActionPhases : public ::testing::Test {
 protected:
  void SetUp() override {
    asset = Testing::LoadPlayerControls(BRAWLER_SOURCE_DIR);
    // A fatal failure here keeps the test body from running with a null asset.
    ASSERT_TRUE(asset);
    input = &ScriptedInput::Of(tw.world());
    pad = input->AddGamepad();
    keyboard = input->AddKeyboard();
  }
  // Spawns a player on the "Pad" scheme with the gamepad as its one device, starting in the given
  // map.
  PlayerInput* PadPlayer(const std::string& map) { return Testing::SpawnPlayer(tw, asset, "Pad", {pad}, map); }
  PlayerInput* KeyboardPlayer(const std::string& map) {
    return Testing::SpawnPlayer(tw, asset, "Keyboard", {keyboard}, map);
  }
  // Gives the frame number as text, to match the part after '@' in a recorded entry. Frame(1),
  // asked before a step, names the frame that step will run.
  std::string Frame(int offset) { return std::to_string(tw->time().frameCount + offset); }

  TestWorld tw;
  std::shared_ptr<const InputActionAsset> asset;
  ScriptedInput* input = nullptr;
  Gamepad* pad = nullptr;
  Keyboard* keyboard = nullptr;
};

TEST_F(ActionPhases, ButtonStartsAndPerformsOnPressAndCancelsOnRelease) {
  PlayerInput* p = PadPlayer("Gameplay");
  PhaseRecorder rec(tw);
  InputAction* jump = p->actions()->FindAction("Gameplay/Jump");
  rec.Listen(jump);
  tw.Step();
  const std::string press = Frame(1);
  input->Press(pad, "buttonEast");
  // Three steps with the button down still record a single started and performed pair, so holding
  // does not repeat the action.
  tw.Step(3);
  EXPECT_TRUE(jump->IsPressed());
  const std::string release = Frame(1);
  input->Release(pad, "buttonEast");
  tw.Step();
  EXPECT_EQ(rec.entries, (std::vector<std::string>{"Jump.started@" + press, "Jump.performed@" + press,
                                                   "Jump.canceled@" + release}));
  ASSERT_EQ(rec.contexts.size(), 3u);
  // Contexts run parallel to the entries: index 1 is the performed phase.
  EXPECT_EQ(rec.contexts[1].device(), pad);
  EXPECT_EQ(rec.contexts[1].control, pad->GetControl("buttonEast"));
  EXPECT_FLOAT_EQ(rec.contexts[1].ReadValue<float>(), 1.f);
}

TEST_F(ActionPhases, ATapShorterThanAFrameStillPressesForOneUpdate) {
  PlayerInput* p = KeyboardPlayer("Gameplay");
  PhaseRecorder rec(tw);
  InputAction* attack = p->actions()->FindAction("Gameplay/Attack");
  rec.Listen(attack);
  tw.Step();
  // Both labels are taken before stepping: the tap belongs to the next frame and the cancel to the
  // one after it.
  const std::string tap = Frame(1), after = Frame(2);
  input->Press(keyboard, "a");
  // The release arrives in the same batch as the press. It is held back until the following
  // update, otherwise the key would be up again before the action could see it down.
  input->Release(keyboard, "a");
  input->Press(keyboard, "d");  // other controls in the same batch are not held back
  tw.Step();
  EXPECT_TRUE(keyboard->GetControl("d")->IsPressed());
  tw.Step();
  EXPECT_EQ(rec.entries, (std::vector<std::string>{"Attack.started@" + tap, "Attack.performed@" + tap,
                                                   "Attack.canceled@" + after}));
  EXPECT_FALSE(attack->IsPressed());
}

// Gameplay/Pause and UI/JoinLeave carry Press(behavior=1), so they start on press and perform on
// release. Global/Pause has no interaction and performs at once, which lets one run compare both
// behaviours.
TEST_F(ActionPhases, PressBehaviourOnePerformsOnRelease) {
  PlayerInput* p = PadPlayer("Gameplay");
  InputAction* pause = p->actions()->FindAction("Gameplay/Pause");
  InputAction* globalPause = p->actions()->FindAction("Global/Pause");
  // The pad player's Global map also hears the start button, but no recorder listens to it, so it
  // adds no entries.
  p->actions()->FindActionMap("Global")->Enable();
  auto* kbPlayer = KeyboardPlayer("UI");
  kbPlayer->actions()->FindActionMap("Global")->Enable();
  PhaseRecorder rec(tw);
  rec.Listen(pause);
  rec.Listen(kbPlayer->actions()->FindAction("UI/JoinLeave"));
  rec.Listen(kbPlayer->actions()->FindAction("Global/Pause"));
  (void)globalPause;

  const std::string press = Frame(1);
  input->Press(pad, "start");
  input->Press(keyboard, "enter");
  input->Press(keyboard, "escape");
  tw.Step(2);
  // Two steps have passed since the press label was taken, so this label is two frames later.
  const std::string release = Frame(1);
  input->Release(pad, "start");
  input->Release(keyboard, "enter");
  input->Release(keyboard, "escape");
  tw.Step();
  // Entries carry only the action name, so the two Pause actions are told apart by position and
  // frame. The single canceled entry belongs to Global/Pause; the release-performing actions end
  // with performed and record no cancel.
  EXPECT_EQ(rec.entries, (std::vector<std::string>{
                             "Pause.started@" + press, "JoinLeave.started@" + press, "Pause.started@" + press,
                             "Pause.performed@" + press,  // the Global map's Pause fires on press
                             "Pause.performed@" + release, "JoinLeave.performed@" + release,
                             "Pause.canceled@" + release}));
}

TEST_F(ActionPhases, HeldButtonIsIgnoredUntilReleasedAfterMapSwitch) {
  PlayerInput* p = PadPlayer("UI");
  // The button goes down while the UI map is current, two frames before the switch.
  input->Press(pad, "buttonSouth");
  tw.Step(2);
  p->SwitchCurrentActionMap("Gameplay");
  PhaseRecorder rec(tw);
  rec.Listen(p->actions()->FindAction("Gameplay/Attack"));
  // Attack is bound to this button, yet a button that was already down when its map came on must
  // not start it.
  tw.Step(2);
  EXPECT_TRUE(rec.entries.empty());
  // Letting go records nothing, but it brings the control back to rest so that the next press
  // counts.
  input->Release(pad, "buttonSouth");
  tw.Step();
  const std::string press = Frame(1);
  input->Press(pad, "buttonSouth");
  tw.Step();
  EXPECT_EQ(rec.entries, (std::vector<std::string>{"Attack.started@" + press, "Attack.performed@" + press}));
  // Switching maps also disables the map that was current before.
  EXPECT_FALSE(p->actions()->FindAction("UI/Select")->enabled());
}

TEST_F(ActionPhases, AMapEnabledByTheAnyButtonCallbackHearsThePressThatRaisedIt) {
  PlayerInput* p = PadPlayer("UI");
  PhaseRecorder rec(tw);
  rec.Listen(p->actions()->FindAction("Gameplay/Attack"));
  tw.Step();
  // The callback switches maps during the update that handles the press. Attack was disabled until
  // then and still starts and performs in that same frame, unlike a button held from an earlier
  // frame.
  InputSystem::Of(tw.world()).CallOnceOnAnyButtonPress([p](InputControl*) { p->SwitchCurrentActionMap("Gameplay"); });
  const std::string press = Frame(1);
  input->Press(pad, "buttonSouth");
  tw.Step();
  EXPECT_EQ(rec.entries, (std::vector<std::string>{"Attack.started@" + press, "Attack.performed@" + press}));
  EXPECT_FALSE(InputSystem::Of(tw.world()).PressesPending()) << "only while the callbacks run";
}

TEST_F(ActionPhases, StickDeadzonesAndNormalisation) {
  PlayerInput* p = PadPlayer("Gameplay");
  InputAction* move = p->actions()->FindAction("Gameplay/Movement");
  InputAction* right = p->actions()->FindAction("Gameplay/RightDirection");
  struct Case {
    Vector2 stick;
    Vector2 movement;  // normalised, then the binding's and the action's dead zones
    float right;       // the stick's right half through the default axis dead zone
  };
  // The axis dead zone maps 0.125 to 0 and 0.925 to 1: a push of 0.5 gives 0.375 / 0.8 = 0.46875,
  // 0.1 gives 0 and 0.95 gives 1. A push to the left leaves the right half at 0. The stick at
  // (0.6, 0.8) already has length 1, so normalising does not change it.
  const Case cases[] = {
      {{0, 0}, {0, 0}, 0},
      {{0.1f, 0}, {1, 0}, 0},  // tiny pushes are normalised first: full speed
      {{0.5f, 0}, {1, 0}, (0.5f - 0.125f) / 0.8f},
      {{0.6f, 0.8f}, {0.6f, 0.8f}, (0.6f - 0.125f) / 0.8f},
      {{-1, 0}, {-1, 0}, 0},
      {{0.95f, 0}, {1, 0}, 1},
  };
  for (const Case& c : cases) {
    input->Set(pad, "leftStick", c.stick);
    tw.Step();
    Vector2 v = move->ReadValue<Vector2>();
    EXPECT_NEAR(v.x, c.movement.x, 1e-4f) << c.stick.x << "," << c.stick.y;
    EXPECT_NEAR(v.y, c.movement.y, 1e-4f) << c.stick.x << "," << c.stick.y;
    EXPECT_NEAR(right->ReadValue<float>(), c.right, 1e-4f) << c.stick.x;
  }
}

TEST_F(ActionPhases, ProcessorStringsTable) {
  struct Case {
    const char* processors;
    InputValue in;
    InputValue out;
  };
  // Values are written as a vector flag, the scalar x and the vector v. With min 0.01 and max 0.9,
  // a length of 0.455 becomes 0.445 / 0.89 = 0.5, and 0.95 is capped at 1. The axis version keeps
  // the sign: -0.525 becomes -(0.4 / 0.8) = -0.5.
  const Case cases[] = {
      {"StickDeadzone(min=0.01,max=0.9)", {true, 0, {0.005f, 0}}, {true, 0, {0, 0}}},
      {"StickDeadzone(min=0.01,max=0.9)", {true, 0, {0.455f, 0}}, {true, 0, {0.5f, 0}}},
      {"StickDeadzone(min=0.01,max=0.9)", {true, 0, {0, -0.95f}}, {true, 0, {0, -1}}},
      {"AxisDeadzone", {false, -0.1f, {}}, {false, 0, {}}},
      {"AxisDeadzone", {false, -0.525f, {}}, {false, -0.5f, {}}},
      {"NormalizeVector2", {true, 0, {3, 4}}, {true, 0, {0.6f, 0.8f}}},
      {"Invert", {false, 0.25f, {}}, {false, -0.25f, {}}},
      {"Scale(factor=2)", {false, 0.25f, {}}, {false, 0.5f, {}}},
      {"InvertVector2(invertX=false)", {true, 0, {1, 1}}, {true, 0, {1, -1}}},
  };
  for (const Case& c : cases) {
    // The string is parsed into a list of processors first and then applied to the input. The
    // scalar and both vector parts are compared in each row, whichever of them the processor works
    // on.
    InputValue r = ApplyProcessors(ParseNamedParamsList(c.processors), c.in);
    EXPECT_NEAR(r.x, c.out.x, 1e-4f) << c.processors;
    EXPECT_NEAR(r.v.x, c.out.v.x, 1e-4f) << c.processors;
    EXPECT_NEAR(r.v.y, c.out.v.y, 1e-4f) << c.processors;
  }
}

TEST_F(ActionPhases, CompositeFromFourKeys) {
  // mode 1 sums the parts; the plain composite normalises them
  auto modes = InputActionAsset::FromJson(R"J({"name":"T","maps":[{"name":"M","id":"m","actions":[
      {"name":"Digital","type":"Value","id":"d","expectedControlType":"Vector2"},
      {"name":"Normalised","type":"Value","id":"n","expectedControlType":"Vector2"}],
    "bindings":[
      {"id":"c1","path":"2DVector(mode=1)","action":"Digital","isComposite":true},
      {"id":"u1","name":"up","path":"<Keyboard>/upArrow","action":"Digital","isPartOfComposite":true},
      {"id":"d1","name":"down","path":"<Keyboard>/downArrow","action":"Digital","isPartOfComposite":true},
      {"id":"l1","name":"left","path":"<Keyboard>/leftArrow","action":"Digital","isPartOfComposite":true},
      {"id":"r1","name":"right","path":"<Keyboard>/rightArrow","action":"Digital","isPartOfComposite":true},
      {"id":"c2","path":"2DVector","action":"Normalised","isComposite":true},
      {"id":"u2","name":"up","path":"<Keyboard>/upArrow","action":"Normalised","isPartOfComposite":true},
      {"id":"d2","name":"down","path":"<Keyboard>/downArrow","action":"Normalised","isPartOfComposite":true},
      {"id":"l2","name":"left","path":"<Keyboard>/leftArrow","action":"Normalised","isPartOfComposite":true},
      {"id":"r2","name":"right","path":"<Keyboard>/rightArrow","action":"Normalised","isPartOfComposite":true}]}]})J");
  ASSERT_TRUE(modes);
  // This asset has no player and no device list, and still reacts to the keyboard once enabled.
  modes->Enable();
  PlayerInput* player = KeyboardPlayer("Gameplay");
  InputAction* gameplay = player->actions()->FindAction("Gameplay/Movement");
  InputAction* digital = modes->FindAction("Digital");
  InputAction* normalised = modes->FindAction("Normalised");
  PhaseRecorder rec(tw);
  rec.Listen(gameplay);
  struct Case {
    std::vector<const char*> keys;
    Vector2 mode1;
    Vector2 mode0;  // also the game's movement: its dead zone caps the length at 1
  };
  // Length of each part of a normalised diagonal: (1, 1) divided by the square root of 2 is about
  // (0.707, 0.707).
  const float h = std::sqrt(0.5f);
  const Case cases[] = {
      {{"upArrow"}, {0, 1}, {0, 1}},
      {{"upArrow", "rightArrow"}, {1, 1}, {h, h}},
      {{"leftArrow", "downArrow"}, {-1, -1}, {-h, -h}},
      {{"leftArrow", "rightArrow"}, {0, 0}, {0, 0}},
      {{}, {0, 0}, {0, 0}},
  };
  for (const Case& c : cases) {
    // All four keys are released before the row's keys go down, so no key carries over from the
    // row before. Both batches are handled in the one step below.
    for (const char* k : {"upArrow", "downArrow", "leftArrow", "rightArrow"}) input->Release(keyboard, k);
    for (const char* k : c.keys) input->Press(keyboard, k);
    tw.Step();
    EXPECT_EQ(digital->ReadValue<Vector2>(), c.mode1) << c.keys.size();
    EXPECT_EQ(normalised->ReadValue<Vector2>(), c.mode0) << c.keys.size();
    EXPECT_EQ(gameplay->ReadValue<Vector2>(), c.mode0) << c.keys.size();
  }
  // Only the ends of the record are fixed: the first key starts the movement and the last row,
  // with no keys, cancels it. What lies between depends on the rows. The entries also hold a frame
  // number, hence the substring search.
  ASSERT_FALSE(rec.entries.empty());
  EXPECT_NE(rec.entries.front().find("Movement.started"), std::string::npos);
  EXPECT_NE(rec.entries.back().find("Movement.canceled"), std::string::npos);
  EXPECT_EQ(rec.contexts.front().device(), keyboard);
}

TEST_F(ActionPhases, HoldAndTapInteractions) {
  auto own = InputActionAsset::FromJson(R"J({"name":"T","maps":[{"name":"M","id":"m","actions":[
      {"name":"Hold","type":"Button","id":"h","interactions":"Hold(duration=0.5)"},
      {"name":"Tap","type":"Button","id":"t","interactions":"Tap(duration=0.2)"}],
    "bindings":[{"id":"b1","path":"<Gamepad>/buttonNorth","action":"Hold"},
                {"id":"b2","path":"<Gamepad>/buttonWest","action":"Tap"}]}]})J");
  ASSERT_TRUE(own);
  own->Enable();
  PhaseRecorder rec(tw);
  rec.Listen(own->FindAction("Hold"));
  rec.Listen(own->FindAction("Tap"));
  // At 0.1 s a frame, the 0.2 s tap limit passes well before the 0.5 s hold is reached, which
  // fixes the order of the cancel and the hold's performed entry.
  tw.SetFrameDelta(0.1);
  input->Press(pad, "buttonNorth");
  input->Press(pad, "buttonWest");
  tw.Step(6);  // 0.6 s: the hold performs, the tap runs out
  input->Release(pad, "buttonNorth");
  input->Release(pad, "buttonWest");
  tw.Step();
  input->Press(pad, "buttonWest");
  tw.Step();
  // One frame after the press, 0.1 s is within the 0.2 s limit, so this release performs the tap.
  input->Release(pad, "buttonWest");
  tw.Step();
  std::vector<std::string> phases;
  // Cuts off the '@' and frame number, since only the order of phases is compared.
  for (auto& e : rec.entries) phases.push_back(e.substr(0, e.find('@')));
  // Releasing the west button after its tap ran out adds no entry, and a tap that performed is not
  // followed by a cancel. The hold does cancel when its button is let go.
  EXPECT_EQ(phases, (std::vector<std::string>{"Hold.started", "Tap.started", "Tap.canceled", "Hold.performed",
                                              "Hold.canceled", "Tap.started", "Tap.performed"}));
}

}  // namespace
