// The small interface helpers on a headless canvas with the real string tables and players:
// delayed showing, the border inset, the leaning column, the opacity switches, the size copier,
// the deactivators, the canvas camera, the selection keepers, the view's hidden elements and the
// font components per language.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/assets/AnimationCurve.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/render/Camera.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiInputModule.h"
#include "game/core/settings/LanguagesHelper.h"
#include "game/progression/MutatorSO.h"
#include "game/ui/CustomSelectable.h"
#include "game/ui/FontStyleComponents.h"
#include "game/ui/LanguageChanger.h"
#include "game/ui/MenuButton.h"
#include "game/ui/MenuSlider.h"
#include "game/ui/MenuView.h"
#include "game/ui/MenuViewsController.h"
#include "game/ui/MutatorComponents.h"
#include "game/ui/OpacityHandlers.h"
#include "game/ui/ScreenHelpers.h"
#include "game/ui/SelectionHelpers.h"
#include "game/ui/UIMenuManager.h"
#include "game/ui/WidgetHelpers.h"
#include "tests/game/core/TempAssets.h"
#include "tests/game/ui/MenuFixture.h"

using namespace MenuTesting;

namespace {

// Fixture for the tests below. It adds to the base run a canvas for Rect to parent to and an event
// system whose selection the tests read and set through es.
struct MenuHelpers : MenuRun {
  Engine::GameObject* canvas = nullptr;
  Engine::EventSystem* es = nullptr;
  void SetUp() override {
    MenuRun::SetUp();
    canvas = tw.Create("Canvas");
    canvas->AddComponent<Engine::RectTransform>();
    canvas->AddComponent<Engine::Canvas>();
    auto* esGo = tw.Create("EventSystem");
    es = esGo->AddComponent<Engine::EventSystem>();
    esGo->AddComponent<Engine::UiInputModule>();
  }
  // Both anchors sit at the parent's lower left corner, so pos counts from that corner and size is
  // the real size. A test that needs a stretched rect raises anchorMax.x to 1 afterwards, and from
  // then on the x of size is added to the parent's width. Without a parent the rect goes straight
  // under the canvas.
  Engine::RectTransform* Rect(const std::string& name, Engine::Vector2 pos, Engine::Vector2 size = {200, 40},
                              Engine::Transform* parent = nullptr) {
    auto* go = tw.Create(name, parent ? parent : canvas->transform());
    auto* rt = go->AddComponent<Engine::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
  }
};

/// Sets one environment variable for a scope and puts the old value back.
struct EnvScope {
  std::string name;
  // Empty when the variable did not exist, which is kept apart from a variable set to an empty
  // string so that the destructor can restore either state.
  std::optional<std::string> old;
  // A null value removes the variable for the scope instead of setting it.
  EnvScope(const char* n, const char* value) : name(n) {
    // The old value is copied before anything changes, because the pointer from getenv may no
    // longer hold after setenv or unsetenv.
    if (const char* v = std::getenv(n)) old = v;
    if (value) setenv(n, value, 1);
    else unsetenv(n);
  }
  // A variable that did not exist before is removed again, so later tests in the same process see
  // the environment they would have seen without this scope.
  ~EnvScope() {
    if (old) setenv(name.c_str(), old->c_str(), 1);
    else unsetenv(name.c_str());
  }
};

}  // namespace

TEST_F(MenuHelpers, DelayedShowRestartsItsDelayWhenEnabledAgain) {
  auto* host = tw.Create("Host");
  // The host is inactive while the component is filled in, so its first enable already finds the
  // delay and the object list. The same pattern returns in many of the tests below.
  host->SetActive(false);
  auto* shown = Rect("Shown", {0, 0})->gameObject();
  auto* delayed = host->AddComponent<DelayedShow>();
  delayed->delay = 1.f;
  delayed->objects.emplace_back(shown);
  host->SetActive(true);
  tw.Step(1);
  // The object was created active, so finding it off after one frame shows that the component
  // itself hides it at the start of the wait.
  EXPECT_FALSE(shown->activeSelf());
  tw.StepSeconds(0.6);
  host->SetActive(false);
  host->SetActive(true);
  tw.StepSeconds(0.6);
  // By now 1.2 s have passed since the first enable but 0.6 s since the second. A delay that ran
  // on through the disable would have shown the object already; the next 0.6 s bring the new wait
  // past its 1 s.
  EXPECT_FALSE(shown->activeSelf()) << "the delay started again";
  tw.StepSeconds(0.6);
  EXPECT_TRUE(shown->activeSelf());
}

TEST_F(MenuHelpers, BorderInsetSlopeColumnOpacityAndSizeCopies) {
  // The border inset: the border's width plus the padding, the padding alone while it is hidden.
  auto* border = Rect("Border", {0, 0}, {30, 720});
  auto* mine = Rect("Panel", {5, 5}, {100, 100});
  auto* stretched = Rect("Bar", {0, 0}, {0, 40});
  // Anchored from the left to the right edge of the canvas, so a change of its left inset shows in
  // offsetMin and not as a plain position.
  stretched->anchorMax = {1, 0};
  auto* inset = mine->gameObject()->AddComponent<UIBorderRelated>();
  inset->myRect = Engine::Ref<Engine::RectTransform>(mine);
  inset->paddingX = 10, inset->paddingY = 4, inset->setY = true;
  auto* barInset = stretched->gameObject()->AddComponent<UIBorderRelated>();
  barInset->myRect = Engine::Ref<Engine::RectTransform>(stretched);
  barInset->paddingX = 10;
  tw.Step(1);
  inset->SetRect(*border);
  barInset->SetRect(*border);
  // The border is 30 wide and 720 high. Its width serves for both axes: x is 30 + 10 = 40 and y is
  // 30 + 4 = 34, the latter because setY is on.
  EXPECT_FLOAT_EQ(mine->anchoredPosition.x, 40);
  EXPECT_FLOAT_EQ(mine->anchoredPosition.y, 34);
  EXPECT_FLOAT_EQ(stretched->offsetMin().x, 40) << "a stretched rect takes it as its left inset";
  border->gameObject()->SetActive(false);
  inset->SetRect(*border);
  // A hidden border counts as 0 wide, so the paddings 10 and 4 remain. SetRect computes the
  // position afresh: adding to the earlier 40 and 34 would give other values here.
  EXPECT_FLOAT_EQ(mine->anchoredPosition.x, 10);
  EXPECT_FLOAT_EQ(mine->anchoredPosition.y, 4);

  // The leaning column: with factor 0 a plain column, with 0.5 each child shifted by half its height.
  for (float factor : {0.f, 0.5f}) {
    SCOPED_TRACE(factor);
    auto* column = Rect("Column", {0, 0}, {300, 300});
    auto* slope = column->gameObject()->AddComponent<SlopeLayout>();
    slope->slopeFactor = factor;
    std::vector<Engine::RectTransform*> kids;
    for (int i = 0; i < 3; ++i) kids.push_back(Rect("Row" + std::to_string(i), {0, 0}, {100, 50}, column->transform()));
    tw.Step(2);
    // Same-sized rows: each leans by the factor times how far it sits below the first.
    for (Engine::RectTransform* k : kids)
      EXPECT_NEAR(k->anchoredPosition.x - kids[0]->anchoredPosition.x,
                  (k->anchoredPosition.y - kids[0]->anchoredPosition.y) * factor, 0.01f);
    // The loop above would also pass with all rows on one spot, since 0 equals 0 times the factor.
    // This check rules that out. As an example of the lean, with factor 0.5 a row 100 below the
    // first sits 50 to its left.
    EXPECT_GT(kids[0]->anchoredPosition.y, kids[2]->anchoredPosition.y) << "still stacked downwards";
    if (factor == 0.f) EXPECT_FLOAT_EQ(kids[0]->anchoredPosition.x, kids[2]->anchoredPosition.x);
    else EXPECT_NE(kids[0]->anchoredPosition.x, kids[2]->anchoredPosition.x);
    world().Destroy(column->gameObject());
    tw.Step(1);
  }

  // Opacity switches collect their kind under them (inactive ones only when asked).
  auto* group = Rect("Group", {0, 0});
  auto* a = Rect("A", {0, 0}, {10, 10}, group->transform())->gameObject();
  auto* b = Rect("B", {0, 0}, {10, 10}, group->transform())->gameObject();
  auto* imgA = a->AddComponent<Engine::Image>();
  auto* imgB = b->AddComponent<Engine::Image>();
  auto* txtA = a->AddComponent<Engine::Text>();
  auto* cgA = a->AddComponent<Engine::CanvasGroup>();
  // B is switched off so that the two PopulateList calls below can differ: A's image alone first,
  // then both.
  b->SetActive(false);
  auto* images = group->gameObject()->AddComponent<UIImageOpacityHandler>();
  auto* texts = group->gameObject()->AddComponent<UITextOpacityHandler>();
  auto* groups = group->gameObject()->AddComponent<UICanvasGroupsOpacityHandler>();
  images->PopulateList();
  EXPECT_EQ(images->images.size(), 1u);
  images->includeInactive = true;
  images->PopulateList();
  // The list is built anew on each call. If the second call added to the first result, A's image
  // would be in it twice and the size would be 3.
  EXPECT_EQ(images->images.size(), 2u);
  images->ChangeOpacity(0.25f);
  EXPECT_FLOAT_EQ(imgA->color.a, 0.25f);
  // B's object is still inactive here; being in the list is enough for its image to get the new
  // alpha.
  EXPECT_FLOAT_EQ(imgB->color.a, 0.25f);
  texts->PopulateList();
  // The list has to be filled before the opacity calls, as they work on what PopulateList
  // collected.
  texts->SetOpacityToZero();
  EXPECT_FLOAT_EQ(txtA->color.a, 0.f);
  texts->SetOpacityToOne();
  EXPECT_FLOAT_EQ(txtA->color.a, 1.f);
  groups->PopulateList();
  groups->SetOpacityToZero();
  EXPECT_FLOAT_EQ(cgA->alpha, 0.f);
  auto* alpha = a->AddComponent<ImageAlphaSetter>();
  alpha->image = Engine::Ref<Engine::Image>(imgA);
  alpha->SetAlpha(0.75f);
  // The setter changes the one image it refers to, here from the 0.25 left by the handler above to
  // 0.75.
  EXPECT_FLOAT_EQ(imgA->color.a, 0.75f);

  // The size copier takes the chosen sides, as laid out: here a width stretched over a panel.
  auto* panel = Rect("Panel", {0, 0}, {341, 100});
  auto* from = Rect("From", {0, 0}, {-20, 77}, panel->transform());
  // Stretched across the 341 wide panel, the rect's sizeDelta.x of -20 means 20 less than the
  // parent, so its real width is 341 - 20 = 321.
  from->anchorMax = {1, 0};
  auto* to = Rect("To", {0, 0}, {10, 10});
  auto* copier = to->gameObject()->AddComponent<RectSizeCoppier>();
  copier->rectToCopyFrom = Engine::Ref<Engine::RectTransform>(from);
  copier->copyHeight = false;
  // The layout needs a frame before Copy, since the copier reads the resulting width and not the
  // authored -20.
  tw.Step(1);
  copier->Copy();
  EXPECT_FLOAT_EQ(to->sizeDelta.x, 321);
  // With copyHeight off the target keeps its own 10 and does not take the source's 77.
  EXPECT_FLOAT_EQ(to->sizeDelta.y, 10);
}

TEST_F(MenuHelpers, DeactivatorsCanvasCameraAndDeactivationAtStart) {
  auto* guide = Rect("Guide", {0, 0})->gameObject();
  guide->AddComponent<Core::DeactiveOnStart>();
  auto* editorOnly = Rect("EditorOnly", {0, 0})->gameObject();
  auto* deactivator = editorOnly->AddComponent<Core::EditorObjectDeactivator>();
  int before = 0;
  // The event has to come before the object is switched off, so that listeners can still work with
  // an active object. The counter proves that the lambda ran at all; without it the check inside
  // could be skipped unnoticed.
  deactivator->beforeDeactivate += Engine::Callback<>::Lambda(this, [&] {
    EXPECT_TRUE(editorOnly->activeSelf()) << "raised first";
    ++before;
  });
  auto* entry = Rect("Entry", {0, 0});
  auto* button = entry->gameObject()->AddComponent<Engine::Button>();
  auto* menu = entry->gameObject()->AddComponent<MenuButton>();
  menu->basicButton = Engine::Ref<Engine::Button>(button);
  // This button sits on another object, so the test shows that the deactivator acts on the
  // references it was given and not on whatever button shares its object.
  auto* other = Rect("Other", {0, 0})->gameObject()->AddComponent<Engine::Button>();
  auto* buttonOff = entry->gameObject()->AddComponent<Core::EditorButtonDeactivator>();
  buttonOff->menuButton = Engine::Ref<MenuButton>(menu);
  buttonOff->button = Engine::Ref<Engine::Button>(other);
  tw.Step(2);
  EXPECT_FALSE(guide->activeSelf());
  // Unlike the guide, which turned itself off by starting, this object waits for the explicit
  // call.
  deactivator->Deactivate();
  EXPECT_EQ(before, 1);
  EXPECT_FALSE(editorOnly->activeSelf());
  buttonOff->Deactivate();
  EXPECT_TRUE(entry->gameObject()->activeSelf()) << "the button deactivator leaves its object";
  EXPECT_FALSE(other->interactable());
  EXPECT_FALSE(menu->Interactable());
  entry->gameObject()->SetActive(false);
  entry->gameObject()->SetActive(true);
  // Off and on again runs the enable code of the components on the entry, which must not make the
  // menu button usable again.
  EXPECT_FALSE(menu->Interactable()) << "and stays off on later enables";

  // The canvas camera binder takes the main camera when one exists.
  auto* binder = tw.Create("Binder");
  binder->SetActive(false);
  auto* setter = binder->AddComponent<Core::SetCanvasCamera>();
  setter->canvas = Engine::Ref<Engine::Canvas>(canvas->GetComponent<Engine::Canvas>());
  setter->planeDistance = 5;
  binder->SetActive(true);
  EXPECT_FALSE(canvas->GetComponent<Engine::Canvas>()->worldCamera.Get()) << "no main camera yet";
  auto* camGo = tw.Create("Camera");
  // The tag is what makes this the main camera.
  camGo->SetTag("MainCamera");
  auto* cam = camGo->AddComponent<Engine::Camera>();
  tw.Step(1);
  // The binder does its work when enabled, so it is switched off and on to run again now that a
  // camera exists.
  binder->SetActive(false);
  binder->SetActive(true);
  EXPECT_EQ(canvas->GetComponent<Engine::Canvas>()->worldCamera.Get(), cam);
  EXPECT_FLOAT_EQ(canvas->GetComponent<Engine::Canvas>()->planeDistance, 5);
}

TEST_F(MenuHelpers, SelectionKeepersAndAViewsHiddenElements) {
  auto* a = Rect("A", {100, 500});
  a->gameObject()->AddComponent<Engine::Button>();
  auto* b = Rect("B", {100, 400});
  b->gameObject()->AddComponent<Engine::Button>();
  // The forcing component raises once with nothing selected when it lists an empty entry,
  // twice when it does not; a listed selection keeps it quiet.
  auto* keeper = tw.Create("Keeper")->AddComponent<UI::ForcingSelection>();
  int raised = 0;
  keeper->onNotSelected += Engine::Callback<>::Lambda(this, [&] { ++raised; });
  keeper->selectables.emplace_back(a->gameObject());
  tw.Step(1);
  // The first frame's count is thrown away, so what follows counts exactly one ordinary frame.
  raised = 0;
  tw.Step(1);
  EXPECT_EQ(raised, 2);
  keeper->selectables.emplace_back();
  raised = 0;
  tw.Step(1);
  EXPECT_EQ(raised, 1);
  es->SetSelectedGameObject(a->gameObject());
  raised = 0;
  tw.Step(1);
  EXPECT_EQ(raised, 0);
  es->SetSelectedGameObject(b->gameObject());
  tw.Step(1);
  // The list still holds A and the empty entry, while B is selected. The empty entry therefore
  // does not silence the component; it raises once for the frame, as it did with nothing selected.
  EXPECT_EQ(raised, 1) << "an unlisted selection";
  keeper->gameObject()->SetActive(false);

  // The auto-select takes the selection each time its object is enabled.
  auto* auto_ = b->gameObject()->AddComponent<UI::AutoSelect>();
  (void)auto_;
  // Adding the component to an active object may already have moved the selection to B. Moving it
  // to A first makes the check below depend on the enable alone.
  es->SetSelectedGameObject(a->gameObject());
  b->gameObject()->SetActive(false);
  b->gameObject()->SetActive(true);
  EXPECT_EQ(es->currentSelectedGameObject(), b->gameObject());

  // A view hides its listed elements, skipping an empty entry, and shows them again.
  auto* root = Rect("Views", {0, 0});
  auto* controller = root->gameObject()->AddComponent<UI::MenuViewsController>();
  auto* first = Rect("First", {0, 0}, {10, 10}, root->transform())->gameObject()->AddComponent<UI::MenuView>();
  auto* second = Rect("Second", {0, 0}, {10, 10}, root->transform())->gameObject()->AddComponent<UI::MenuView>();
  auto* x = Rect("X", {0, 0})->gameObject();
  auto* y = Rect("Y", {0, 0})->gameObject();
  for (UI::MenuView* v : {first, second}) {
    // The views start hidden and know their controller before Init, so the first
    // SetAsCurrentMenuView is a real change from no view to one.
    v->gameObject()->SetActive(false);
    v->menuViewsController = Engine::Ref<UI::MenuViewsController>(controller);
  }
  // The empty entry stands between the two objects on purpose: a loop that stopped there would
  // hide X and leave Y visible.
  first->elementsToDisable = {Engine::Ref<Engine::GameObject>(x), {}, Engine::Ref<Engine::GameObject>(y)};
  controller->Init();
  tw.StepSeconds(0.6);  // past the view guard
  first->SetAsCurrentMenuView();
  EXPECT_FALSE(x->activeSelf());
  EXPECT_FALSE(y->activeSelf()) << "past the empty entry";
  // The same wait as before the first switch, since a second change inside the guard time would
  // not go through.
  tw.StepSeconds(0.6);
  second->SetAsCurrentMenuView();
  // Making the second view current ends the first one, and that is when its listed elements come
  // back.
  EXPECT_TRUE(x->activeSelf());
  EXPECT_TRUE(y->activeSelf());
}

TEST_F(MenuHelpers, FontComponentsFollowTheLanguage) {
  auto& loc = Engine::Localization::Of(world());
  // System language to table index, in the European region.
  {
    // LC_ALL and LC_MESSAGES take precedence over LANG, so they are removed for this block;
    // otherwise the machine's own settings would decide the result.
    EnvScope all("LC_ALL", nullptr), messages("LC_MESSAGES", nullptr);
    struct Case {
      const char* lang;
      int index;
    } cases[] = {{"es_ES.UTF-8", 6}, {"fr_CA.UTF-8", 4}, {"zh_TW.UTF-8", 13}, {"nl_NL.UTF-8", 0}, {"C", 0}};
    for (const Case& c : cases) {
      // Declared inside the loop, so LANG is put back at the end of each pass before the next case
      // sets it.
      EnvScope lang("LANG", c.lang);
      EXPECT_EQ(LanguagesHelper::GetIndexForSystemLanguage(), c.index) << c.lang;
    }
  }

  struct Case {
    const char* locale;
    // The styles are bit flags joined with or, so their order does not matter. The header column
    // belongs to SetHeaderFontStyle and the styled one to SetAsianFontStyle, each on a text of its
    // own.
    int header, styled;
    float outline;
  } cases[] = {
      {"de", Engine::FontStyles::UpperCase | Engine::FontStyles::Bold, Engine::FontStyles::Bold | Engine::FontStyles::UpperCase, 0.2f},
      {"ko", Engine::FontStyles::UpperCase, Engine::FontStyles::UpperCase, 0.2f},
      {"ja", Engine::FontStyles::UpperCase, Engine::FontStyles::UpperCase, 0.f},
  };
  // The cases differ step by step: German keeps bold and outline, Korean loses bold but keeps the
  // 0.2 outline, Japanese loses both. The order counts too, because the drop-down check after the
  // loop relies on Japanese being selected last.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    loc.SelectLocale(c.locale);
    tw.Step(1);
    auto* go = Rect(std::string("Label-") + c.locale, {0, 0})->gameObject();
    // Three components are added and given their texts while the label is inactive, so they all
    // find their references when they are enabled together.
    go->SetActive(false);
    auto* label = go->AddComponent<Engine::Text>();
    auto* header = go->AddComponent<SetHeaderFontStyle>();
    header->textField = Engine::Ref<Engine::Text>(label);
    auto* label2 = Rect(std::string("Styled-") + c.locale, {0, 0}, {200, 40}, go->transform())->gameObject()->AddComponent<Engine::Text>();
    auto* styled = go->AddComponent<SetAsianFontStyle>();
    styled->textField = Engine::Ref<Engine::Text>(label2);
    auto* remover = go->AddComponent<JapaneseFontOutlineRemover>();
    remover->_tmpro = Engine::Ref<Engine::Text>(label);
    remover->_locales = {"ja"};  // any case of the locale's code matches
    go->SetActive(true);
    tw.Step(1);
    EXPECT_EQ(label->fontStyle, c.header);
    EXPECT_EQ(label2->fontStyle, c.styled);
    EXPECT_FLOAT_EQ(label->OutlineWidth(), c.outline);
  }
  // The drop-down lists every locale by its short name and selects the one picked.
  auto* drop = Rect("Languages", {0, 0})->gameObject();
  // The drop-down and its language changer are both in place before either is enabled.
  drop->SetActive(false);
  auto* dropdown = drop->AddComponent<Engine::Dropdown>();
  drop->AddComponent<UI::LanguageChanger>();
  drop->SetActive(true);
  tw.Step(3);
  // The drop-down's value is compared below with positions in the locale list, so there must be
  // one option per locale.
  ASSERT_EQ(dropdown->options.size(), loc.AvailableLocales().size());
  EXPECT_EQ(dropdown->value(), 11) << "the selected locale";
  // A player steps it with the pad.
  auto* pad = scripted().AddGamepad();
  tw.Step(2);
  // Pad movement goes to the selected object, so the drop-down has to be selected before the tap.
  es->SetSelectedGameObject(drop);
  Tap(pad, "dpad/right");
  tw.Step(1);
  EXPECT_EQ(dropdown->value(), 12);
  // One step to the right goes from 11, Japanese, to 12, Korean, and the game's language changes
  // with it, not just the number shown.
  EXPECT_EQ(loc.SelectedLocale()->code, "ko");
  for (const std::string& o : dropdown->options) {
    // A label such as "Japanese (ja)" would fail both checks: the space and the bracket show that
    // the long name was used.
    EXPECT_EQ(o.find(' '), std::string::npos) << o;
    EXPECT_EQ(o.find('('), std::string::npos) << o;
  }
}

// The menu's button column stacks its buttons from the top but leaves their x and width as
// authored (they slide sideways when selected); a plain column takes both over.
TEST_F(MenuHelpers, TheButtonColumnStacksButKeepsEachButtonsXAndWidth) {
  CoreTesting::TempAssets files;
  files.LinkGameAssets();
  files.Use(world());
  struct Case {
    const char* type;
    bool keeps;
  } cases[] = {{"UI.MenuButtonsLayout", true}, {"Engine.VerticalLayoutGroup", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string path = std::string("t/") + c.type + ".json";
    // Both layouts get the same list, with just the component's type name swapped in. A and B
    // differ in x, width and height, so a value taken over from the neighbour or evened out by the
    // layout would show up.
    files.Write(path, std::string(R"({"root": {"id": 1, "name": "List", "components": [
        {"type": "Engine.RectTransform", "id": 2, "anchorMin": [0, 0], "anchorMax": [0, 0], "sizeDelta": [400, 300]},
        {"type": ")") + c.type + R"(", "id": 3, "spacing": 10, "padding": {"top": 5}}],
      "children": [
        {"id": 10, "name": "A", "components": [{"type": "Engine.RectTransform", "id": 11,
          "anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [30, 0], "sizeDelta": [250, 56]}]},
        {"id": 20, "name": "B", "components": [{"type": "Engine.RectTransform", "id": 21,
          "anchorMin": [0, 1], "anchorMax": [0, 1], "anchoredPosition": [80, 0], "sizeDelta": [180, 40]}]}]}})");
    Engine::GameObject* tpl = Engine::AssetDatabase::Of(world()).LoadTemplate(path);
    ASSERT_TRUE(tpl);
    Engine::GameObject* list = world().Instantiate(*tpl, canvas->transform());
    ASSERT_TRUE(list);
    tw.Step(2);
    auto* a = list->transform()->GetChild(0)->gameObject()->GetComponent<Engine::RectTransform>();
    auto* b = list->transform()->GetChild(1)->gameObject()->GetComponent<Engine::RectTransform>();
    // The y is that of a button's middle, so half its own height counts. A lies at -(5 + 28) =
    // -33: top padding and half of 56. B lies at -(5 + 56 + 10 + 20) = -91: padding, all of A, the
    // spacing and half of 40.
    EXPECT_FLOAT_EQ(a->anchoredPosition.y, -(5 + 28)) << "stacked from the top";
    EXPECT_FLOAT_EQ(b->anchoredPosition.y, -(5 + 56 + 10 + 20)) << "below the first, spaced";
    if (c.keeps) {
      EXPECT_EQ(a->anchoredPosition.x, 30);
      EXPECT_EQ(a->sizeDelta.x, 250);
      EXPECT_EQ(b->anchoredPosition.x, 80);
      EXPECT_EQ(b->sizeDelta.x, 180);
      EXPECT_EQ(b->anchorMax.x, 0) << "not stretched across";
    } else {
      EXPECT_EQ(b->anchoredPosition.x, 0);
      EXPECT_EQ(b->anchorMax.x, 1) << "a plain column stretches its children";
    }
    world().Destroy(list);
    tw.Step(1);
  }
}

// A locale list that writes the Japanese code in capitals still loses the outline; its other
// languages keep it.
TEST(FontOutline, TheRemoverMatchesTheLocaleCodeInAnyCase) {
  CoreTesting::TempAssets files;
  files.Write("locales.json", R"({"locales": [{"code": "de", "name": "German"}, {"code": "JA", "name": "Japanese"}]})");
  Engine::Testing::TestWorld tw;
  Engine::Testing::UseAssets(BRAWLER_SOURCE_DIR "/assets");
  // The locale list is read from the temporary folder, so this world knows just the two entries
  // written above and the position in that list is the index used below.
  auto* loc = tw.world().AddSystem<Engine::Localization>(files.dir());
  ASSERT_EQ(loc->AvailableLocales().size(), 2u);
  struct Case {
    int locale;
    float outline;
  } cases[] = {{1, 0.f}, {0, 0.2f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(loc->AvailableLocales()[static_cast<size_t>(c.locale)].code);
    loc->SelectLocale(c.locale);
    auto* go = tw.Create("Label");
    go->SetActive(false);
    go->AddComponent<Engine::RectTransform>();
    auto* label = go->AddComponent<Engine::Text>();
    auto* remover = go->AddComponent<JapaneseFontOutlineRemover>();
    remover->_tmpro = Engine::Ref<Engine::Text>(label);
    // Written small here while the locale list has JA, so a comparison that minds the case would
    // leave the outline on.
    remover->_locales = {"ja"};
    go->SetActive(true);
    tw.Step(1);
    EXPECT_FLOAT_EQ(remover->OutlineWidth(), c.outline);
    tw.world().Destroy(go);
  }
}

TEST_F(MenuHelpers, TheMenuManagersProbeLogsTheSelectedObject) {
  LoadMenu();
  auto* keys = scripted().AddKeyboard();
  tw.StepSeconds(1);
  // After this press the menu has an object named Play selected, which the probe is expected to
  // report.
  Press(keys, "space", 0.6);
  UI::UIMenuManager* manager = UI::UIMenuManager::Instance();
  ASSERT_TRUE(manager);
  // Loading the menu may have logged entries of its own, so the test counts from here and expects
  // exactly one more.
  const size_t before = Engine::Log::Entries().size();
  manager->Test();
  ASSERT_EQ(Engine::Log::Entries().size(), before + 1);
  // The probe writes at error level even though nothing went wrong; the text is the bare name of
  // the selected object.
  EXPECT_EQ(Engine::Log::Entries().back().level, Engine::LogLevel::Error);
  EXPECT_EQ(Engine::Log::Entries().back().text, "Play");
}

TEST_F(MenuHelpers, RowsUnderTheMouseLockedModifiersAndTheSlidingPanel) {
  // A row hovered for several frames selects once; its pointer events carry the pointer's data.
  auto* rowRect = Rect("Row", {100, 500});
  auto* label = Rect("Label", {0, 0}, {200, 40}, rowRect->transform())->gameObject()->AddComponent<Engine::Text>();
  label->SetText("Row");
  auto* row = rowRect->gameObject()->AddComponent<UI::CustomSelectable>();
  row->textHeader = Engine::Ref<Engine::Text>(label);
  int selects = 0;
  row->onSelect += Engine::Callback<>::Lambda(this, [&] { ++selects; });
  auto* pointer = rowRect->gameObject()->AddComponent<MutatorMouseEvents>();
  // The mouse events component takes a selectable, whose interactable state decides further down
  // whether entering raises anything.
  pointer->Selectable = Engine::Ref<Engine::Selectable>(row);
  std::vector<Engine::Vector2> entered, clicked;
  pointer->onPointerEnter += Engine::Callback<Engine::PointerEventData&>::Lambda(
      this, [&](Engine::PointerEventData& e) { entered.push_back(e.position); });
  pointer->onPointerClick += Engine::Callback<Engine::PointerEventData&>::Lambda(
      this, [&](Engine::PointerEventData& e) { clicked.push_back(e.position); });
  tw.Step(1);
  auto* mouse = scripted().AddMouse();
  // The row is 40 high around y 500, counted from the bottom, so it covers 480 to 520. The mouse
  // position counts from the top of the 720 high screen, so 720 - 510 = 210 points at height 510,
  // inside the row.
  scripted().Set(mouse, "position", Engine::Vector2{150, 720 - 510});
  tw.StepSeconds(0.3);
  // The pointer rests on the row for 0.3 s, which is many frames, yet the selection is raised on
  // arrival and not once per frame.
  EXPECT_EQ(selects, 1);
  EXPECT_EQ(es->currentSelectedGameObject(), rowRect->gameObject());
  ASSERT_EQ(entered.size(), 1u);
  EXPECT_FLOAT_EQ(entered[0].x, 150);
  // The right button goes first; if it counted as a click the list would hold two entries after
  // the loop.
  for (const char* b : {"rightButton", "leftButton"}) {
    scripted().Press(mouse, b);
    tw.Step(1);
    scripted().Release(mouse, b);
    tw.Step(1);
  }
  EXPECT_EQ(clicked.size(), 1u) << "the left button only";
  // Leave, make the row non-interactable and come back: nothing is raised.
  scripted().Set(mouse, "position", Engine::Vector2{900, 100});
  tw.Step(2);
  // Changed while the pointer is away, so that coming back is a fresh entry which the row's state
  // has to suppress.
  row->SetInteractable(false);
  scripted().Set(mouse, "position", Engine::Vector2{150, 720 - 510});
  tw.Step(2);
  EXPECT_EQ(entered.size(), 1u);

  // A locked modifier locks its toggle; an unlocked one is left alone.
  for (bool unlocked : {false, true}) {
    SCOPED_TRACE(unlocked);
    auto* toggleRect = Rect("Modifier", {100, 300});
    auto* toggle = toggleRect->gameObject()->AddComponent<Engine::Toggle>();
    auto* background = Rect("Background", {0, 0}, {10, 10}, toggleRect->transform())->gameObject();
    auto* lock = Rect("Lock", {0, 0}, {10, 10}, toggleRect->transform())->gameObject();
    // Hidden beforehand, so the lock showing in the locked pass can only come from the component.
    lock->SetActive(false);
    auto* locker = toggleRect->gameObject()->AddComponent<Core::DisableLockedMutator>();
    locker->mutator = std::make_shared<Core::MutatorSO>();
    // Set before the first step, because the component reads the state when it starts.
    locker->mutator->unlockableModule.unlocked = unlocked;
    locker->selectable = Engine::Ref<Engine::Selectable>(toggle);
    locker->lockImage = Engine::Ref<Engine::GameObject>(lock);
    locker->toggleBackground = Engine::Ref<Engine::GameObject>(background);
    tw.Step(1);
    // Three things go together: a locked modifier has a dead toggle, a visible lock and a hidden
    // background, an unlocked one the reverse.
    EXPECT_EQ(toggle->IsInteractable(), unlocked);
    EXPECT_EQ(lock->activeSelf(), !unlocked);
    EXPECT_EQ(background->activeSelf(), unlocked);
    world().Destroy(toggleRect->gameObject());
    tw.Step(1);
  }

  // The panel's slide: disabling mid-way puts every element back at once; enabling slides again.
  auto* panel = Rect("Panel", {0, 0}, {400, 300});
  panel->gameObject()->SetActive(false);
  auto* element = Rect("Element", {20, 10}, {100, 50}, panel->transform());
  auto* slider = panel->gameObject()->AddComponent<MenuSlider>();
  ElementsToSlideData data;
  data.element = Engine::Ref<Engine::GameObject>(element->gameObject());
  // The values are end points. The element slides from y 10 to y 200, not to 210, and its height
  // goes from 50 to the panel's height plus heightEndValue.
  data.slideSpeed = 2, data.moveUpFor = 200, data.changeHeight = true, data.heightEndValue = -100;
  slider->elementsToSlide.push_back(data);
  panel->gameObject()->SetActive(true);
  tw.StepSeconds(0.2);
  EXPECT_TRUE(slider->isSliding);
  // After 0.2 s the element must be strictly between start and end, otherwise disabling the panel
  // here would not test an interrupted slide.
  EXPECT_GT(element->anchoredPosition.y, 10);
  EXPECT_LT(element->anchoredPosition.y, 200);
  panel->gameObject()->SetActive(false);
  EXPECT_EQ(element->anchoredPosition, (Engine::Vector2{20, 10}));
  EXPECT_EQ(element->sizeDelta, (Engine::Vector2{100, 50}));
  // The second slide starts from the restored position, so it must end where an uninterrupted one
  // would.
  panel->gameObject()->SetActive(true);
  tw.StepSeconds(6);
  EXPECT_FALSE(slider->isSliding);
  EXPECT_NEAR(element->anchoredPosition.y, 200, 0.01f);
  // The panel is 300 high, so the height ends at 300 - 100 = 200. As the element's anchors are not
  // stretched, sizeDelta.y is its real height.
  EXPECT_NEAR(element->sizeDelta.y, 300 - 100, 0.5f);
}

TEST_F(MenuHelpers, TheMouseWheelZoomsAndPansButNeverToANothingScale) {
  CoreTesting::TempAssets files;
  files.LinkGameAssets();
  files.Use(world());
  files.Write("t/Zoom.json", R"({"name": "Zoom", "maps": [{"name": "View",
      "actions": [{"name": "Scroll", "type": "Value", "expectedControlType": "Vector2"},
                  {"name": "Ctrl", "type": "Button"}, {"name": "Shift", "type": "Button"}],
      "bindings": [{"path": "<Mouse>/scroll", "action": "Scroll"}, {"path": "<Keyboard>/leftCtrl", "action": "Ctrl"},
                   {"path": "<Keyboard>/leftShift", "action": "Shift"}]}]})");
  auto* map = Rect("Map", {300, 300}, {400, 400});
  // The map stays inactive until its three action references and both curves are set, since
  // enabling it is what puts them to use.
  map->gameObject()->SetActive(false);
  auto* zoom = map->gameObject()->AddComponent<CanvasScale>();
  zoom->scrollReference = {"t/Zoom.json", "View/Scroll"};
  zoom->ctrReference = {"t/Zoom.json", "View/Ctrl"};
  zoom->shiftReference = {"t/Zoom.json", "View/Shift"};
  // A wheel notch up doubles the scale, down would make it 0; with the wheel alone it pans.
  zoom->remappingCurve = Engine::AnimationCurve::Linear(-1, 0, 1, 2);
  // A notch of 1 maps to 10 units and a notch of -1 to -10, so the number of pan steps can be read
  // from the position.
  zoom->remappingMoveCurve = Engine::AnimationCurve::Linear(-1, -10, 1, 10);
  zoom->requireCtrToScale = true;
  zoom->canMove = true;
  map->gameObject()->SetActive(true);
  auto* mouse = scripted().AddMouse();
  auto* keys = scripted().AddKeyboard();
  tw.Step(1);
  // Holds the wheel at y for the given time and then lets go. The extra frame makes the release
  // visible, so that the next call counts as a new turn of the wheel.
  auto wheel = [&](float y, double hold) {
    scripted().Set(mouse, "scroll", Engine::Vector2{0, y});
    tw.StepSeconds(hold);
    scripted().Set(mouse, "scroll", Engine::Vector2{0, 0});
    tw.Step(1);
  };
  // The wheel alone pans: one step at once, the next after the first delay, then every 0.1 s.
  wheel(1, 0.3);
  // The hold of 0.3 s ends before the 0.5 s first delay, so there is one step: 300 + 10 = 310.
  EXPECT_FLOAT_EQ(map->anchoredPosition.y, 310);
  wheel(1, 0.75);
  // At once, after 0.5 s and every 0.1 s after: about four steps in 0.75 s.
  EXPECT_GE(map->anchoredPosition.y, 310 + 30);
  // Steps at 0, 0.5, 0.6 and 0.7 s make four, giving 350. One step either way is allowed, as the
  // frame times need not meet these moments exactly.
  EXPECT_LE(map->anchoredPosition.y, 310 + 50);
  const float panned = map->anchoredPosition.y;
  tw.StepSeconds(0.5);
  EXPECT_FLOAT_EQ(map->anchoredPosition.y, panned) << "letting go stops the steps";
  // With control held it scales.
  scripted().Press(keys, "leftCtrl");
  // The key needs a frame to register before the wheel turns; otherwise the notch could still
  // count as a pan.
  tw.Step(1);
  wheel(1, 0.2);
  // The short hold of 0.2 s gives a single step, from scale 1 to 2. A repeat would go on to 4.
  EXPECT_FLOAT_EQ(map->transform()->localScale().x, 2);
  wheel(-1, 0.2);
  // A notch down maps to 0 on the scale curve, and 2 times 0 would leave a map that no later
  // factor could bring back. The old scale stays.
  EXPECT_FLOAT_EQ(map->transform()->localScale().x, 2) << "a zero scale is refused";
  // Shift is not asked for, so with it held nothing scales; an inactive map ignores the wheel.
  scripted().Press(keys, "leftShift");
  tw.Step(1);
  wheel(1, 0.2);
  EXPECT_FLOAT_EQ(map->transform()->localScale().x, 2);
  scripted().Release(keys, "leftShift");
  tw.Step(1);
  map->gameObject()->SetActive(false);
  wheel(1, 0.2);
  // Control is still held, so the same notch would double the scale to 4 on an active map.
  EXPECT_FLOAT_EQ(map->transform()->localScale().x, 2);
}
