// The phone helpers: synthetic taps, switching objects off by platform, and the word
// replacers of localised prompts.
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/input/InputAction.h"
#include "engine/localization/Localization.h"
#include "engine/ui/Text.h"
#include "game/input/DisableIfPlatform.h"
#include "game/input/PlatformWordsReplacer.h"
#include "game/input/VirtualTouch.h"
#include "tests/game/input/InputFixture.h"

using namespace InputTesting;

namespace {

// The platform is fixed when the run starts, so each platform has its own fixture and no test
// switches between them.
struct PhoneHelpers : InputRun {
  void SetUp() override { Start(Porting::PlatformKind::Phone); }
};
struct DesktopHelpers : InputRun {
  void SetUp() override { Start(Porting::PlatformKind::PC); }
};

// Counts the calls and then passes them on to the real Disable, so a test can check both how often
// it ran and whether the object went off.
class CountingDisable : public DisableIfPlatform {
 public:
  int calls = 0;
  void Disable() override {
    ++calls;
    DisableIfPlatform::Disable();
  }
};

// The object is inactive while the component is added and its list filled. The disabler acts when
// the object is switched on, so a list set any later would come too late.
CountingDisable* PlaceDisabler(Engine::Testing::TestWorld& tw, std::vector<DisableIfPlatform::PlatformType> platforms) {
  Engine::GameObject* go = tw.Create("Phone-less");
  go->SetActive(false);
  auto* d = go->AddComponent<CountingDisable>();
  d->platforms = std::move(platforms);
  go->SetActive(true);
  return d;
}

}  // namespace

TEST(VirtualTouchIds, RunUpThenDownAndStayInTheirRange) {
  // The counter and its direction are static and keep their values between tests, so both are set
  // by hand to begin at the bottom and count up.
  UI::VirtualTouch::touchID = UI::VirtualTouch::minTouchID;
  UI::VirtualTouch::goingUp = true;
  for (int i = 1; i <= 1000; ++i) ASSERT_EQ(UI::VirtualTouch::GetNewTouchID(), UI::VirtualTouch::minTouchID + i);
  // After 1000 steps up the counter turns round without repeating the top value: the next ids are
  // one and two below the maximum.
  EXPECT_EQ(UI::VirtualTouch::GetNewTouchID(), UI::VirtualTouch::maxTouchID - 1);
  EXPECT_EQ(UI::VirtualTouch::GetNewTouchID(), UI::VirtualTouch::maxTouchID - 2);
  // Enough further ids for the counter to turn at both ends, where a step too far would leave the
  // range.
  for (int i = 0; i < 3000; ++i) {
    const int id = UI::VirtualTouch::GetNewTouchID();
    ASSERT_GE(id, UI::VirtualTouch::minTouchID);
    ASSERT_LE(id, UI::VirtualTouch::maxTouchID);
  }
}

TEST_F(PhoneHelpers, ASyntheticTapBeginsOnTheTouchScreenAndEndsAFrameLater) {
  auto* screen = scripted().AddTouchscreen();
  tw.Step(1);
  Engine::PlayerInput* player = InputOf(screen);
  ASSERT_TRUE(player);
  Engine::InputAction* any = player->actions()->FindAction("UI/AnyButtonUI");
  // Counted through a reference, and expected to be at least 1 below, since one touch may perform
  // the action more than once.
  int performed = 0;
  any->performed.Add(Engine::Callback<const Engine::CallbackContext&>::Lambda(
      this, [&](const Engine::CallbackContext&) { ++performed; }));
  // The routine runs up to its first wait at once, so the id it drew can be read on the next line,
  // before any frame has passed.
  im->StartRoutine(UI::VirtualTouch::CreateVirtualTouch({0, 0}));
  const int id = UI::VirtualTouch::touchID;
  tw.Step(1);
  EXPECT_EQ(screen->GetControl("press")->ReadFloat(), 1.f);
  EXPECT_EQ(screen->primaryTouchId(), id);
  EXPECT_GE(performed, 1);
  tw.Step(1);
  EXPECT_EQ(screen->GetControl("press")->ReadFloat(), 0.f);
  EXPECT_EQ(screen->GetControl("primaryTouch/tap")->ReadFloat(), 1.f) << "a one-frame touch is a tap";
}

TEST_F(PhoneHelpers, ObjectsListedForThePhoneAreSwitchedOffOncePerMatchingEntry) {
  using P = DisableIfPlatform::PlatformType;
  // On the phone Mobile and Android match and PC does not, which makes two calls. The first one
  // already switches the object off, but the rest of the list is still gone through.
  CountingDisable* both = PlaceDisabler(tw, {P::Mobile, P::PC, P::Android});
  EXPECT_EQ(both->calls, 2);
  EXPECT_FALSE(both->gameObject()->activeSelf());
  CountingDisable* console = PlaceDisabler(tw, {P::Xbox, P::iOS});
  EXPECT_EQ(console->calls, 0);
  EXPECT_TRUE(console->gameObject()->activeSelf());
}

TEST_F(DesktopHelpers, TheDesktopKeepsPhoneListedObjects) {
  using P = DisableIfPlatform::PlatformType;
  CountingDisable* d = PlaceDisabler(tw, {P::Mobile, P::Android});
  EXPECT_EQ(d->calls, 0);
  EXPECT_TRUE(d->gameObject()->activeSelf());
}

TEST_F(PhoneHelpers, PromptWordsBecomeThePhonesWordInTheSelectedLanguage) {
  using M = PlatformWordsReplacer::ReplacerModifier;
  // Expected texts show the rules: knopf and Knopf both become Taste, while KNOPF keeps its
  // capitals as TASTE. Polish and Canadian French texts stay as they are. With plural set, the
  // plural component is used and the modifier is ignored.
  struct Case {
    const char* locale;
    M modifier;
    bool plural;
    const char* text;
    const char* expected;
  } cases[] = {
      {"de", M::None, false, "knopf, Knopf und KNOPF", "Taste, Taste und TASTE"},
      {"de", M::Plural, false, "Zwei KNÖPFE, zwei knöpfe", "Zwei TASTEN, zwei Tasten"},
      {"de", M::SecondVariant, false, "Knopfdruck", "Tasteneingabe"},
      {"fr-FR", M::None, false, "Appuie sur une touche ou un bouton", "Appuie sur une touche ou un touche"},
      {"fr-CA", M::None, false, "Une touche", "Une touche"},
      {"pl", M::None, false, "knopf", "knopf"},
      {"it", M::Plural, false, "Premi i PULSANTI", "Premi i TASTI"},
      {"de", M::None, true, "Die tasteneingaben und der Knopf", "Die tasten und der Tasten"},
  };
  auto& loc = Engine::Localization::Of(world());
  for (const Case& c : cases) {
    // Makes sure the locale exists before it is selected. Otherwise a row that expects no change
    // could pass in the wrong language.
    ASSERT_GE(loc.IndexOf(c.locale), 0) << c.locale;
    loc.SelectLocale(c.locale);
    Engine::GameObject* go = tw.Create("Prompt");
    // The text and the modifier are in place before the object is switched on, so the replacer
    // starts with both of them set.
    go->SetActive(false);
    auto* text = go->AddComponent<Engine::Text>();
    text->SetText(c.text);
    if (c.plural) {
      go->AddComponent<PlatformPluralWordsReplacer>();
    } else {
      go->AddComponent<PlatformWordsReplacer>()->modifier = c.modifier;
    }
    go->SetActive(true);
    tw.Step(1);
    EXPECT_EQ(text->text(), c.expected) << c.locale << ": " << c.text;
  }
}

TEST_F(PhoneHelpers, TheControlsPagesKeyboardPresetsAreNotOnThePhone) {
  Engine::GameObject* tpl = Engine::AssetDatabase::Of(world()).LoadTemplate("ui/controls/ControlsPage.json");
  ASSERT_TRUE(tpl);
  Engine::GameObject* page = world().Instantiate(*tpl);
  tw.Step(1);
  Engine::GameObject* presets = nullptr;
  // The search takes in inactive objects, as the row is already off by now. The loop keeps the
  // last disabler it finds, and the name check then confirms which one that was.
  for (auto* d : page->GetComponentsInChildren<DisableIfPlatform>(true)) presets = d->gameObject();
  ASSERT_TRUE(presets);
  EXPECT_EQ(presets->name(), "RowKeyboardPreset");
  EXPECT_FALSE(presets->activeSelf());
}

TEST_F(DesktopHelpers, TheDesktopKeepsTheControlsPagesKeyboardPresets) {
  Engine::GameObject* tpl = Engine::AssetDatabase::Of(world()).LoadTemplate("ui/controls/ControlsPage.json");
  ASSERT_TRUE(tpl);
  Engine::GameObject* page = world().Instantiate(*tpl);
  tw.Step(1);
  auto listed = page->GetComponentsInChildren<DisableIfPlatform>(true);
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(listed.empty());
  for (auto* d : listed) EXPECT_TRUE(d->gameObject()->activeSelf());
}
