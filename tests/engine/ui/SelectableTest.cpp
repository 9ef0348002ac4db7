// The interface kit on scripted devices through the players' "UI" map: navigation of each kind,
// held directions repeating, submit on buttons and toggles, sliders, scroll views following the
// selection, the mouse pointing and clicking, and CJK labels drawn from the fallback face.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/ScriptedInput.h"
#include "engine/testing/DemoScene.h"
#include "engine/testing/InputTestKit.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiBatch.h"
#include "engine/ui/UiInputModule.h"

using namespace Engine;

namespace {

// Two players share one event system, one on a gamepad and one on a keyboard, and both use the
// "UI" action map. Tests change the state of a scripted device, step the world and look at the
// selection or at what the widgets reported.
struct UiKit : ::testing::Test {
  Testing::TestWorld tw;
  GameObject* canvasGo = nullptr;
  EventSystem* es = nullptr;
  Gamepad* pad = nullptr;
  Keyboard* keys = nullptr;

  void SetUp() override {
    Testing::UseAssets(BRAWLER_SOURCE_DIR "/assets");
    canvasGo = tw.Create("Canvas");
    canvasGo->AddComponent<RectTransform>();
    canvasGo->AddComponent<Canvas>()->SetScreenSize(1280, 720);
    GameObject* esGo = tw.Create("EventSystem");
    es = esGo->AddComponent<EventSystem>();
    esGo->AddComponent<UiInputModule>();
    auto controls = Testing::LoadPlayerControls(BRAWLER_SOURCE_DIR);
    // A fatal failure in SetUp makes gtest skip the test body, so the tests never run with the
    // device pointers still null.
    ASSERT_TRUE(controls);
    auto& scripted = ScriptedInput::Of(tw.world());
    pad = scripted.AddGamepad();
    keys = scripted.AddKeyboard();
    Testing::SpawnPlayer(tw, controls, "Pad", {pad}, "UI");
    Testing::SpawnPlayer(tw, controls, "Keyboard", {keys}, "UI");
    // One step before the test acts, so the canvas, the event system and both players have been
    // through an update by the time the first control is pressed.
    tw.Step(1);
  }
  // Anchors at the parent's bottom left and a centred pivot make `pos` the widget's centre,
  // measured from that corner. The size of a Button at {400, 300} is 100x40 by default, so it
  // covers x 350 to 450 and y 280 to 320. Without a parent the widget goes straight on the canvas.
  template <class T = Button>
  T* Widget(const std::string& name, Vector2 pos, Vector2 size = {100, 40}, Transform* parent = nullptr) {
    GameObject* go = tw.Create(name, parent ? parent : canvasGo->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->pivot = {0.5f, 0.5f};
    rt->anchoredPosition = pos, rt->sizeDelta = size;
    return go->AddComponent<T>();
  }
  // The placeholder lets an empty selection show up as a readable mismatch instead of a null
  // dereference.
  std::string Selected() const {
    GameObject* go = es->currentSelectedGameObject();
    return go ? go->name() : "(none)";
  }
  // Press and release each get a step of their own; done within one step, the press could pass
  // unseen. The control is up again on return, so the next tap is a new press and no
  // held-direction repeat carries over.
  void Tap(InputDevice* d, const char* control) {
    ScriptedInput::Of(tw.world()).Press(d, control);
    tw.Step(1);
    ScriptedInput::Of(tw.world()).Release(d, control);
    tw.Step(1);
  }
};

}  // namespace

TEST_F(UiKit, EachNavigationKindMovesTheSelectionItsWay) {
  //        up
  //  left  mid  right        far (explicit target, away from everything)
  //        down
  Button* mid = Widget("mid", {400, 300});
  Widget("left", {250, 300});
  Widget("right", {550, 300});
  Widget("up", {400, 400});
  Widget("down", {400, 200});
  Button* far = Widget("far", {1200, 650});
  struct Case {
    Navigation::Mode mode;
    const char* control;
    const char* expected;
  } cases[] = {
      {Navigation::Mode::Automatic, "dpad/right", "right"}, {Navigation::Mode::Automatic, "dpad/up", "up"},
      {Navigation::Mode::Automatic, "leftStick/left", "left"}, {Navigation::Mode::Automatic, "dpad/down", "down"},
      {Navigation::Mode::Horizontal, "dpad/up", "mid"},     {Navigation::Mode::Horizontal, "dpad/right", "right"},
      {Navigation::Mode::Vertical, "dpad/right", "mid"},    {Navigation::Mode::Vertical, "dpad/down", "down"},
      {Navigation::Mode::Explicit, "dpad/right", "far"},    {Navigation::Mode::Explicit, "dpad/left", "mid"},
      {Navigation::Mode::None, "dpad/up", "mid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " mode " + std::to_string(static_cast<int>(c.mode)));
    // One widget is reused for all cases, so the mode and the selection are set afresh each time;
    // otherwise a case would start where the last one moved to.
    mid->navigation.mode = c.mode;
    // The target is set in every mode, yet only Explicit may follow it: Automatic and Horizontal
    // still go to "right". The other directions have no target, so an explicit "left" stays on
    // "mid".
    mid->navigation.selectOnRight = Ref<Selectable>(far);
    es->SetSelectedGameObject(mid->gameObject());
    Tap(pad, c.control);
    EXPECT_EQ(Selected(), c.expected);
  }
  // The keyboard's arrows are the other player's: they move the same selection.
  mid->navigation.mode = Navigation::Mode::Automatic;
  es->SetSelectedGameObject(mid->gameObject());
  Tap(keys, "upArrow");
  EXPECT_EQ(Selected(), "up");
}

TEST_F(UiKit, AHeldDirectionRepeatsAfterHalfASecondThenEveryTenth) {
  std::vector<Button*> column;
  // The column runs downwards in steps of 50, from b0 at y 680 to b11 at y 130, which leaves more
  // entries than the test's moves use up.
  for (int i = 0; i < 12; ++i) column.push_back(Widget(std::string("b").append(std::to_string(i)), {400, 680.f - 50.f * i}));
  es->SetSelectedGameObject(column[0]->gameObject());
  ScriptedInput::Of(tw.world()).Press(pad, "dpad/down");
  // The press itself moves once, without any delay.
  tw.Step(1);
  EXPECT_EQ(Selected(), "b1");
  tw.StepSeconds(0.45);
  EXPECT_EQ(Selected(), "b1") << "no repeat before the delay";
  // About 0.55 seconds into the hold, just past the half-second delay, so exactly one repeat has
  // happened.
  tw.StepSeconds(0.1);
  EXPECT_EQ(Selected(), "b2");
  // The hold is now about 0.85 seconds long, with repeats at 0.5, 0.6, 0.7 and 0.8: b2, b3, b4 and
  // b5. The odd times keep each check well between two repeats.
  tw.StepSeconds(0.3);
  EXPECT_EQ(Selected(), "b5");
  ScriptedInput::Of(tw.world()).Release(pad, "dpad/down");
  // A full second would be ten more repeats if the release did not end the hold.
  tw.StepSeconds(1);
  EXPECT_EQ(Selected(), "b5");
}

TEST_F(UiKit, SubmitClicksButtonsFlipsTogglesAndSlidersStepSideways) {
  Button* button = Widget("button", {400, 500});
  Toggle* toggle = Widget<Toggle>("toggle", {400, 400});
  Slider* slider = Widget<Slider>("slider", {400, 300});
  slider->minValue = 0, slider->maxValue = 10, slider->wholeNumbers = true;
  int clicks = 0;
  std::vector<bool> flips;
  button->onClick += Callback<>::Lambda(this, [&] { ++clicks; });
  toggle->onValueChanged += Callback<bool>::Lambda(this, [&](bool on) { flips.push_back(on); });

  es->SetSelectedGameObject(button->gameObject());
  Tap(pad, "buttonSouth");
  Tap(keys, "a");
  EXPECT_EQ(clicks, 2) << "each player's Select submits";
  // The button stays selected while it is locked, so the tap below does reach it and must be
  // ignored there. It also remains a valid starting point for the move down to the toggle.
  button->SetInteractable(false);
  Tap(pad, "buttonSouth");
  EXPECT_EQ(clicks, 2) << "a button that is not interactable does nothing";

  Tap(pad, "dpad/down");
  ASSERT_EQ(Selected(), "toggle") << "navigation skips nothing interactable and lands on the toggle";
  Tap(pad, "buttonSouth");
  Tap(pad, "buttonSouth");
  // The callback gets the new state: the toggle starts off, so the first submit reports true and
  // the second false.
  EXPECT_EQ(flips, (std::vector<bool>{true, false}));

  Tap(pad, "dpad/down");
  ASSERT_EQ(Selected(), "slider");
  Tap(pad, "dpad/right");
  Tap(pad, "dpad/right");
  Tap(pad, "dpad/left");
  // With whole numbers each tap is worth 1: from 0 up to 1, up to 2 and back to 1.
  EXPECT_EQ(slider->value(), 1);
  EXPECT_EQ(Selected(), "slider") << "left and right are the slider's, not navigation";
}

TEST_F(UiKit, AScrollViewKeepsTheSelectedEntryInView) {
  // A viewport three rows high over a column of ten rows.
  auto* view = Widget<ScrollRect>("view", {640, 360}, {300, 150});
  GameObject* contentGo = tw.Create("content", view->transform());
  auto* content = contentGo->AddComponent<RectTransform>();
  // Anchored along the view's top edge with the pivot at the top, so the content hangs down from
  // there. Its 500 units are ten rows of 50, against a viewport of 150.
  content->anchorMin = {0, 1}, content->anchorMax = {1, 1}, content->pivot = {0.5f, 1};
  content->sizeDelta = {0, 500};
  auto* column = contentGo->AddComponent<VerticalLayoutGroup>();
  view->content = Ref<RectTransform>(content);
  std::vector<Button*> rows;
  for (int i = 0; i < 10; ++i) {
    rows.push_back(Widget("row" + std::to_string(i), {0, 0}, {300, 50}, contentGo->transform()));
    rows.back()->navigation.mode = Navigation::Mode::Vertical;
  }
  // The rows were all created at the same place; laying them out by hand gives them their
  // positions before any rect is read.
  column->Layout();
  const Rect viewport = view->GetComponent<RectTransform>()->CanvasRect();
  // Only the vertical extent matters for this list, and half a unit of slack absorbs rounding. The
  // viewport rect can be read once up front because only the content moves.
  auto inView = [&](Button* b) {
    const Rect r = b->GetComponent<RectTransform>()->CanvasRect();
    return r.y >= viewport.y - 0.5f && r.yMax() <= viewport.yMax() + 0.5f;
  };
  es->SetSelectedGameObject(rows[0]->gameObject());
  tw.Step(1);
  // The viewport spans y 285 to 435. Row 5 starts 250 below the top, so it covers y 135 to 185 and
  // is out of view until the list scrolls.
  EXPECT_FALSE(inView(rows[5]));
  for (int i = 1; i < 10; ++i) {
    Tap(pad, "dpad/down");
    ASSERT_EQ(Selected(), "row" + std::to_string(i)) << "rows below the viewport are still reached";
    EXPECT_TRUE(inView(rows[static_cast<size_t>(i)])) << i;
  }
  EXPECT_FALSE(inView(rows[0]));
  // Nine taps, from row 9 back to row 0, so scrolling is checked upwards too.
  for (int i = 8; i >= 0; --i) Tap(pad, "dpad/up");
  EXPECT_EQ(Selected(), "row0");
  EXPECT_TRUE(inView(rows[0]));
}

TEST_F(UiKit, TheMousePointsAndClicks) {
  Button* a = Widget("a", {200, 600});
  Button* b = Widget("b", {600, 600});
  int clicks = 0;
  b->onClick += Callback<>::Lambda(this, [&] { ++clicks; });
  auto& scripted = ScriptedInput::Of(tw.world());
  Mouse* mouse = scripted.AddMouse();
  // Mouse positions count from the top: y 120 is canvas y 600.
  scripted.Set(mouse, "position", Vector2{200, 120});
  tw.Step(1);
  EXPECT_TRUE(a->IsHighlighted());
  scripted.Set(mouse, "position", Vector2{600, 120});
  tw.Step(1);
  EXPECT_FALSE(a->IsHighlighted());
  EXPECT_TRUE(b->IsHighlighted());
  // Selection happens on the press, while the click waits for the release over the same button.
  scripted.Press(mouse, "leftButton");
  tw.Step(1);
  EXPECT_EQ(Selected(), "b") << "pressing selects";
  scripted.Release(mouse, "leftButton");
  tw.Step(1);
  EXPECT_EQ(clicks, 1);
  // Pressed on b, let go over nothing: no click.
  scripted.Press(mouse, "leftButton");
  tw.Step(1);
  scripted.Set(mouse, "position", Vector2{1000, 400});
  // The pointer has moved off the button in the same step, so the release is judged at the new
  // position. Canvas y there is 720 - 400 = 320, far from both buttons.
  scripted.Release(mouse, "leftButton");
  tw.Step(1);
  EXPECT_EQ(clicks, 1);
}

TEST(CjkLabels, DrawFromTheSystemFallbackFace) {
  Testing::UseAssets(BRAWLER_SOURCE_DIR "/assets");
  std::shared_ptr<Font> font = Font::Default();
  ASSERT_TRUE(font);
  ASSERT_FALSE(Font::FindFile("DroidSansFallbackFull.ttf").empty()) << "tools/setup installs fonts-droid-fallback";
  ASSERT_FALSE(Font::FindFile("wqy-microhei.ttc").empty()) << "tools/setup installs fonts-wqy-microhei";
  const std::u32string sample = U"日本語한국어中文";
  for (char32_t cp : sample) {
    // The default face must lack these characters, or the test would say nothing about the
    // fallback.
    EXPECT_FALSE(font->HasGlyph(cp));
    // This range is the Unicode block of Hangul syllables. Those come from one fallback face, and
    // the Japanese and Chinese characters in the sample from the other.
    const bool hangul = cp >= 0xAC00 && cp <= 0xD7A3;
    EXPECT_EQ(font->FontFor(cp)->name, hangul ? "wqy-microhei.ttc" : "DroidSansFallbackFull.ttf");
  }
  Testing::TestWorld tw;
  GameObject* go = tw.Create("label");
  auto* label = go->AddComponent<Text>();
  label->fontSize = 32;
  label->SetText("日本語 한국어 中文 A");
  // Without a device nothing is drawn; the batch still counts the quads it was given. The string
  // has 3 + 3 + 2 CJK characters and one "A", and its spaces add none.
  UiBatch batch(nullptr, nullptr);
  label->Populate(batch, Rect(0, 0, 800, 100), 1.f, 1.f);
  batch.Flush();
  EXPECT_EQ(batch.quads(), 9) << "eight ideographs and syllables and one Latin letter, no '?' boxes";
  // Each CJK glyph is baked with ink, not left blank.
  for (char32_t cp : sample) {
    Font* cjk = font->FontFor(cp);
    // GetGlyph bakes a missing glyph into the page, so it needs write access, while GetPage
    // returns a const reference.
    Font::Page& page = const_cast<Font::Page&>(cjk->GetPage(32));
    const Font::Glyph& g = cjk->GetGlyph(page, cp);
    ASSERT_TRUE(g.texture) << "baked on demand";
    EXPECT_GT(g.advance, 20.f);
    const auto& px = g.texture->pixels();
    const int w = g.texture->width(), h = g.texture->height();
    long ink = 0;
    // The glyph's uv rect is scaled to texels of its texture. Pixels have four bytes, and offset 3
    // is the alpha, which is what is summed as ink.
    for (int y = static_cast<int>(g.uv.y * h); y < static_cast<int>(g.uv.yMax() * h); ++y)
      for (int x = static_cast<int>(g.uv.x * w); x < static_cast<int>(g.uv.xMax() * w); ++x)
        ink += px[static_cast<size_t>((y * w + x) * 4 + 3)];
    // The equivalent of 20 fully opaque pixels, enough to tell a real glyph from an empty cell or
    // a few stray texels.
    EXPECT_GT(ink, 255 * 20) << static_cast<uint32_t>(cp);
  }
}
