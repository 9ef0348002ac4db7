// The real main menu's character selection driven by four scripted pads: the player who
// pressed Play takes the first slot, three more join, held heroes are passed over, variants
// step with their lock and colour blend, previews stream in, and the first slot's player starts
// the level from the prompt.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Shader.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioClips.h"
#include "game/audio/SoundManager.h"
#include "game/character/CharacterSelectSO.h"
#include "game/input/selection/GameplayCharacterSelect.h"
#include "game/input/selection/UICharacterSelectButton.h"
#include "game/input/selection/UICharacterSelectionManager.h"
#include "game/input/selection/UIPlayerSelection.h"
#include "game/input/selection/UI_ConfirmationController.h"
#include "game/ui/hints/HintSystem.h"
#include "game/ui/hints/UISlotHint.h"
#include "tests/game/ui/MenuFixture.h"

using namespace MenuTesting;
using UI::SelectState;

namespace {

struct CharacterSelection : MenuRun {
  std::vector<Engine::Gamepad*> pads;
  /// Pad 1 opens the selection from Play; the others join with start.
  void Open(int players) {
    LoadMenu();
    for (int i = 0; i < players; ++i) pads.push_back(scripted().AddGamepad("Pad " + std::to_string(i + 1)));
    tw.StepSeconds(1);
    Press(pads[0], "buttonSouth", 0.6);
    ASSERT_TRUE(Shown("MainList"));
    Press(pads[0], "buttonSouth", 0.6);
    ASSERT_TRUE(Shown("CharacterSelection"));
    for (int i = 1; i < players; ++i) Press(pads[i], "start", 0.1);
    tw.StepSeconds(0.5);
  }
  UI::UIPlayerSelection* Panel(int i) {
    for (auto* p : UI::UIPlayerSelection::SelectPlayers(world()))
      if (p->PlayerIndex() == i) return p;
    return nullptr;
  }
  std::string Hero(int i) {
    auto* b = Panel(i)->CurrentCharacterButton();
    return b && b->Character ? b->Character->characterName : std::string("(none)");
  }
  std::string Markers(const char* button) {
    std::string out;
    for (auto& m : world().Find(button)->GetComponent<UI::UICharacterSelectButton>()->selectionIndicators)
      out += m->GetParsedText() + ".";
    return out;
  }
  Engine::Material* PreviewMaterial(int i) {
    auto* r = Panel(i)->spriteRenderer.Get();
    return r ? r->material() : nullptr;
  }
  bool Locked(int i) { return Panel(i)->lockImage->activeSelf(); }
  UI::UI_ConfirmationController* Prompt() {
    return UI::UICharacterSelectionManager::Instance()->UIConfirmationController.Get();
  }
};

bool Near(Engine::Color a, Engine::Color b) {
  return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f;
}

}  // namespace

TEST_F(CharacterSelection, FourPlayersChooseWithHeldHeroesSkippedAndTheFirstStartsTheLevel) {
  Open(4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(State(i), SelectState::Selecting) << i;
  EXPECT_EQ(Hero(0), "Vava");
  EXPECT_EQ(Hero(1), "Zeziz");
  EXPECT_EQ(Hero(2), "Vedade");
  EXPECT_EQ(Hero(3), "VuzeDad");
  for (int i = 0; i < 4; ++i) {
    auto* preview = Panel(i)->spawnedCharacter.Get();
    ASSERT_TRUE(preview) << i;
    auto* anim = preview->GetComponentInChildren<Engine::Animator>(true);
    ASSERT_TRUE(anim && anim->runtimeAnimatorController()) << "the hero's controller streamed in for panel " << i;
  }
  EXPECT_EQ(Markers("Button1"), "P1....");

  Press(pads[0], "buttonSouth");
  Press(pads[1], "buttonSouth");
  EXPECT_EQ(State(0), SelectState::Ready);
  EXPECT_EQ(State(1), SelectState::Ready);
  Press(pads[2], "dpad/left");
  EXPECT_EQ(Hero(2), "VuzeDad") << "left from Vedade passes the held Zeziz and Vava";
  EXPECT_EQ(Markers("Button4"), "P3.P4...");

  // Variants: Alt (a colour set), Gold (locked), back round to Default.
  auto* shownBefore = Panel(2)->spawnedCharacter.Get();
  Press(pads[2], "dpad/up");
  EXPECT_EQ(Panel(2)->VariantIndex, 1);
  EXPECT_FALSE(Locked(2));
  tw.StepSeconds(4.1);
  auto* vuze = Panel(2)->CurrentCharacterButton()->Character.get();
  Engine::Material* m = PreviewMaterial(2);
  ASSERT_TRUE(m);
  const auto& alt = vuze->character[1].characterVariant->colorVariants->variants[0].colorToInsert;
  EXPECT_TRUE(Near(m->GetColor("_ColorToInsert_0"), alt)) << "slot 0 reaches the variant's colour";
  EXPECT_TRUE(Near(m->GetColor("_ColorToInsert_1"), vuze->defaultColors[1])) << "slot 1 the hero's own";
  EXPECT_EQ(Panel(2)->spawnedCharacter.Get(), shownBefore) << "a variant step keeps the preview";
  Press(pads[2], "dpad/up");
  EXPECT_EQ(Panel(2)->VariantIndex, 2);
  EXPECT_TRUE(Locked(2));
  Press(pads[2], "buttonSouth");
  EXPECT_EQ(State(2), SelectState::Selecting) << "a locked variant cannot be confirmed";
  Press(pads[2], "dpad/up");
  EXPECT_EQ(Panel(2)->VariantIndex, 0) << "up from the last variant wraps to the first";
  EXPECT_FALSE(Locked(2));
  Press(pads[2], "dpad/down");
  EXPECT_EQ(Panel(2)->VariantIndex, 2) << "down from the first wraps to the last";
  Press(pads[2], "dpad/down");
  EXPECT_EQ(Panel(2)->VariantIndex, 1);
  Press(pads[2], "buttonSouth");
  EXPECT_EQ(State(2), SelectState::Ready);

  // Player 4 stands on a hero just taken. A diagonal (x about -0.7) steps 0 heroes: the search
  // for a free one ends after one pass, the cursor stays, and the vertical part steps the variant.
  scripted().Press(pads[3], "dpad/left");
  scripted().Press(pads[3], "dpad/down");
  tw.Step(1);
  scripted().Release(pads[3], "dpad/left");
  scripted().Release(pads[3], "dpad/down");
  tw.Step(2);
  EXPECT_EQ(Hero(3), "VuzeDad");
  EXPECT_EQ(Panel(3)->VariantIndex, 2);
  EXPECT_FALSE(Prompt()->gameObject()->activeSelf());
  Press(pads[3], "buttonSouth");
  EXPECT_EQ(State(3), SelectState::Selecting) << "VuzeDad is held by player 3";
  Press(pads[3], "dpad/right");
  EXPECT_EQ(Hero(3), "Vedade");
  Press(pads[3], "buttonSouth");
  EXPECT_EQ(State(3), SelectState::Ready);
  EXPECT_TRUE(Prompt()->gameObject()->activeSelf()) << "nobody is choosing any more";

  Press(pads[1], "buttonSouth");
  EXPECT_EQ(State(1), SelectState::Ready) << "only the first slot's player starts";
  Press(pads[0], "buttonSouth");
  for (int i = 0; i < 4; ++i) EXPECT_EQ(State(i), SelectState::Spawn) << i;
  EXPECT_EQ(Slot(2)->Card().Selected->characterName, "VuzeDad");
  EXPECT_EQ(Slot(2)->Card().Selected->GetCurrentSelection(2).characterVariantName, "Alt");
  auto* picker = dynamic_cast<UI::GameplayCharacterSelect*>(Slot(2)->GameplayCharacterSelect());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->index, 3) << "the cursor goes to the in-play picker";
  EXPECT_EQ(picker->variantIndex, 1);
}

TEST_F(CharacterSelection, AJoinWhileThePromptIsOpenClosesItAndEveryReadyPlayerChoosesAgain) {
  Open(3);
  Press(pads[2], "start");  // player 3 leaves again
  tw.StepSeconds(0.3);
  EXPECT_EQ(State(2), SelectState::Awaiting);
  Press(pads[0], "buttonSouth");
  EXPECT_FALSE(Prompt()->gameObject()->activeSelf()) << "player 2 is still choosing";
  Press(pads[1], "buttonSouth");
  ASSERT_TRUE(Prompt()->gameObject()->activeSelf()) << "an awaiting panel does not hold it back";
  Press(pads[2], "start");
  tw.StepSeconds(0.3);
  EXPECT_FALSE(Prompt()->gameObject()->activeSelf());
  EXPECT_EQ(State(0), SelectState::Selecting);
  EXPECT_EQ(State(1), SelectState::Selecting);
  EXPECT_EQ(State(2), SelectState::Selecting);
  EXPECT_TRUE(UI::UICharacterSelectionManager::SetUpFinished(world())) << "the panels take input again";
}

TEST_F(CharacterSelection, CancelTakesAReadyPlayerBackAndAChoosingOneOutOfItsSlot) {
  Open(2);
  Press(pads[1], "buttonSouth");
  ASSERT_EQ(State(1), SelectState::Ready);
  auto* anim = Panel(1)->spawnedCharacter->GetComponentInChildren<Engine::Animator>(true);
  EXPECT_TRUE(anim->GetBool("Win"));
  Press(pads[1], "buttonEast");
  EXPECT_EQ(State(1), SelectState::Selecting);
  EXPECT_FALSE(anim->GetBool("Win"));
  Press(pads[1], "buttonEast");
  tw.StepSeconds(0.3);
  EXPECT_FALSE(Slot(1)->Card().Input.Get()) << "the player left the slot";
  EXPECT_EQ(State(1), SelectState::Awaiting);
  EXPECT_FALSE(Panel(1)->spawnedCharacter.Get()) << "the panel is cleared";
}

TEST_F(CharacterSelection, EveryPreviewIsDrawnByThePreviewCameraInsideItsPanelOverTheCanvas) {
  Open(4);
  tw.Step(2);
  Engine::Camera* previewCam = world().Find("PreviewCamera")->GetComponent<Engine::Camera>();
  Engine::Camera* menuCam = world().Find("MenuCamera")->GetComponent<Engine::Camera>();
  auto* canvas = world().Find("MenuCanvas")->GetComponent<Engine::Canvas>();
  ASSERT_TRUE(previewCam && menuCam && canvas);
  EXPECT_EQ(canvas->worldCamera.Get(), menuCam);
  EXPECT_GT(previewCam->depth, menuCam->depth) << "the previews go over the canvas drawn after the menu camera";
  const auto& drawn = Engine::RenderPipeline::Of(world()).lastFrame();
  for (int i = 0; i < 4; ++i) {
    Engine::SpriteRenderer* sprite = Panel(i)->spriteRenderer.Get();
    ASSERT_TRUE(sprite) << i;
    bool byPreview = false, byMenu = false;
    for (const auto& d : drawn)
      if (d.renderer == sprite) (d.camera == previewCam ? byPreview : byMenu) = true;
    EXPECT_TRUE(byPreview) << "panel " << i << "'s preview is drawn";
    EXPECT_FALSE(byMenu) << "panel " << i << "'s preview is drawn once";
    // Its feet stand inside its own panel on screen.
    const Engine::Vector3 feet = previewCam->WorldToScreenPoint(sprite->transform()->position());
    const Engine::Rect r = Panel(i)->gameObject()->GetComponent<Engine::RectTransform>()->CanvasRect();
    const float s = canvas->scaleFactor();
    EXPECT_TRUE(feet.x > r.x * s && feet.x < (r.x + r.width) * s && feet.y > r.y * s && feet.y < (r.y + r.height) * s)
        << "panel " << i << ": feet at " << feet.x << "," << feet.y;
  }
  // Vedade's sprite draws with the improved shader, in the stage and so on its preview.
  ASSERT_EQ(Hero(2), "Vedade");
  const Engine::Shader* improved = PreviewMaterial(2)->shader().get();
  ASSERT_TRUE(improved);
  EXPECT_EQ(improved->name(), "Shader Graphs/CustomLightsImproved");
  EXPECT_TRUE(improved->valid() && improved->HasKeyword("_ENABLE_0")) << "a real program with the colour swaps";
  EXPECT_NE(PreviewMaterial(0)->shader()->name(), improved->name()) << "Vava keeps the character sprite shader";
}

TEST_F(CharacterSelection, TheHintBarShowsEachHeldSlotsDeviceKindWhenTheHintsAreShown) {
  LoadMenu();
  pads.push_back(scripted().AddGamepad("Pad 1"));
  pads.push_back(scripted().AddGamepad("DualSense Wireless Controller"));
  tw.StepSeconds(1);
  Press(pads[0], "buttonSouth", 0.6);
  Press(pads[0], "buttonSouth", 0.6);
  ASSERT_TRUE(Shown("CharacterSelection"));
  Press(pads[1], "start", 0.3);
  ASSERT_TRUE(Slot(1)->Card().Input.Get()) << "the second pad holds slot 2";
  auto slotHint = [&](int i) { return Any("SlotHint" + std::to_string(i + 1))->GetComponent<UI::UISlotHint>(); };
  // The icon a slot shows, or none while its image is off.
  auto shown = [&](int i) -> std::shared_ptr<Engine::Sprite> {
    Engine::Image* image = slotHint(i)->hintImage.Get();
    return image && image->IsEnabled() ? image->sprite : nullptr;
  };
  auto iconOf = [&](int i, Core::ControllerType kind) -> std::shared_ptr<Engine::Sprite> {
    for (const auto& h : slotHint(i)->hints)
      if (h.ControllerType == kind) return h.DeviceIcon;
    return nullptr;
  };
  Engine::GameObject* bar = Any("HintBar");
  ASSERT_TRUE(bar && bar->activeInHierarchy()) << "the control hints are on";
  ASSERT_TRUE(iconOf(0, Core::ControllerType::Xbox));
  EXPECT_EQ(shown(0), iconOf(0, Core::ControllerType::Xbox)) << "the player who opened the screen";
  EXPECT_EQ(shown(1), nullptr) << "the bar refreshes when it is shown, not on every join";

  Engine::GameObject* hints = UI_Hint::HintSystem::Of(slotHint(0))->gameObject();
  hints->SetActive(false);
  EXPECT_FALSE(bar->activeSelf()) << "the bar follows the hint system";
  hints->SetActive(true);
  ASSERT_TRUE(bar->activeInHierarchy());
  ASSERT_TRUE(iconOf(1, Core::ControllerType::PS5));
  EXPECT_EQ(shown(1), iconOf(1, Core::ControllerType::PS5)) << "the second player's pad is a PS5 pad";
  EXPECT_EQ(shown(0), iconOf(0, Core::ControllerType::Xbox));
  EXPECT_EQ(shown(2), nullptr) << "nobody holds slot 3";
}

TEST_F(CharacterSelection, APanelsStepsConfirmationAndCancelPlayTheScreensSoundsAndTheHerosReadyLine) {
  Open(2);  // the second player still chooses, so the prompt stays shut and the panel hears the cancel
  auto* sound = Engine::ServiceRegistry::Find<Core::Audio::SoundManager>(nullptr);
  ASSERT_TRUE(sound);
  std::set<std::string> heard;
  auto press = [&](const char* control) {
    heard.clear();
    Tap(pads[0], control);
    for (int i = 0; i < 12; ++i) {
      tw.Step();
      for (auto* c : sound->PlayingClips()) heard.insert(Core::Audio::AudioClips::PathOf(world(), c->Clip().get()));
    }
  };
  press("dpad/right");
  EXPECT_EQ(Hero(0), "Zeziz") << "the second player's cursor holds nothing";
  EXPECT_TRUE(heard.count("ui/CharacterSelect"));
  press("dpad/up");
  EXPECT_TRUE(heard.count("ui/CharacterColorVariant"));
  press("buttonSouth");
  ASSERT_EQ(State(0), SelectState::Ready);
  EXPECT_TRUE(heard.count("ui/CharacterAccept"));
  bool line = false;
  for (const auto& h : heard) line = line || h.starts_with("voice/Zeziz");
  EXPECT_TRUE(line) << "Zeziz says its ready line";
  press("buttonEast");
  EXPECT_EQ(State(0), SelectState::Selecting);
  EXPECT_TRUE(heard.count("ui/SelectScreenCancel"));
}
