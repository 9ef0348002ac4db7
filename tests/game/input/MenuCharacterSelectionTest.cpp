// The real main menu's character selection driven by four scripted pads: the player who
// pressed Play takes the first slot, three more join, held heroes are passed over, variants
// step with their lock and colour blend, previews stream in, and the first slot's player starts
// the level from the prompt.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/Shader.h"
#include "engine/scene/Messages.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/audio/AudioClips.h"
#include "game/audio/SoundManager.h"
#include "game/core/scenes/LoadingManager.h"
#include "game/stage/PlayerSlot.h"
#include "game/character/CharacterSelectSO.h"
#include "game/input/selection/GameplayCharacterSelect.h"
#include "game/input/selection/UICharacterSelectButton.h"
#include "game/input/selection/UICharacterSelectionManager.h"
#include "game/input/selection/UICharacterView.h"
#include "game/input/selection/UIPlayerInfoContainer.h"
#include "game/input/selection/UIPlayerSelection.h"
#include "game/input/selection/UI_ConfirmationController.h"
#include "game/ui/FeedbackPlayer.h"
#include "game/ui/hints/HintSystem.h"
#include "game/ui/hints/UISlotHint.h"
#include "tests/game/ui/MenuFixture.h"

using namespace MenuTesting;
using UI::SelectState;

namespace {

// Pads join in index order, so pads[i] drives slot and panel i until somebody leaves. A test that
// lets a lower slot go has to count the panels anew after that.
struct CharacterSelection : MenuRun {
  std::vector<Engine::Gamepad*> pads;
  /// Pad 1 opens the selection from Play; the others join with start.
  void Open(int players) {
    LoadMenu();
    // All the pads exist before the first press, but only pads[0] acts on the title screen and the
    // main list.
    for (int i = 0; i < players; ++i) pads.push_back(scripted().AddGamepad("Pad " + std::to_string(i + 1)));
    tw.StepSeconds(1);
    Press(pads[0], "buttonSouth", 0.6);
    // An ASSERT that fails in here returns from Open alone. The calling test carries on, so its
    // own first checks have to notice a screen that never opened.
    ASSERT_TRUE(Shown("MainList"));
    Press(pads[0], "buttonSouth", 0.6);
    ASSERT_TRUE(Shown("CharacterSelection"));
    // The start presses come one after another, which gives pad 2 slot 2, pad 3 slot 3 and so on.
    // The half second after them lets the previews arrive.
    for (int i = 1; i < players; ++i) Press(pads[i], "start", 0.1);
    tw.StepSeconds(0.5);
  }
  // Every indicator adds its text and a dot, empty or not, so the dots count the indicators.
  // "P1...." is one marker and three blanks, "P1.P2.P3.." three markers and one blank.
  std::string Markers(const char* button) {
    std::string out;
    for (auto& m : world().Find(button)->GetComponent<UI::UICharacterSelectButton>()->selectionIndicators)
      out += m->GetParsedText() + ".";
    return out;
  }
  // Gives null while the panel has no sprite renderer, so a caller that cannot be sure of a
  // preview checks the result before reading colours from it.
  Engine::Material* PreviewMaterial(int i) {
    auto* r = Panel(i)->spriteRenderer.Get();
    return r ? r->material() : nullptr;
  }
  bool Locked(int i) { return Panel(i)->lockImage->activeSelf(); }
  // The controller's own object is switched on and off with the prompt, so the tests read its
  // activeSelf to tell whether the prompt is open.
  UI::UI_ConfirmationController* Prompt() {
    return UI::UICharacterSelectionManager::Instance()->UIConfirmationController.Get();
  }
};

// Compares red, green and blue to within 0.001 and leaves alpha out, as a blended colour need not
// land on its target bit for bit.
bool Near(Engine::Color a, Engine::Color b) {
  return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f;
}

}  // namespace

// One long run in which each part builds on the last: joining, passing over held heroes, stepping
// variants, a refused confirmation, then the start. The heroes confirmed on the way decide which
// steps are possible later, so the order of the presses matters.
TEST_F(CharacterSelection, FourPlayersChooseWithHeldHeroesSkippedAndTheFirstStartsTheLevel) {
  Open(4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(State(i), SelectState::Selecting) << i;
  // Each panel opens on a different hero, in the order of the buttons, although nobody has
  // confirmed one yet.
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

  // Confirming is what makes a hero held. From here Vava (0) and Zeziz (1) are passed over by the
  // other cursors.
  Press(pads[0], "buttonSouth");
  Press(pads[1], "buttonSouth");
  EXPECT_EQ(State(0), SelectState::Ready);
  EXPECT_EQ(State(1), SelectState::Ready);
  // From index 2 the cursor tries 1 and 0, finds both held, and wraps to 3. Player 4's cursor is
  // there already, but a cursor alone does not hold a hero.
  Press(pads[2], "dpad/left");
  EXPECT_EQ(Hero(2), "VuzeDad") << "left from Vedade passes the held Zeziz and Vava";
  // Markers fill from the front of the button: P3 comes before P4 and the two blanks follow,
  // whichever player arrived first.
  EXPECT_EQ(Markers("Button4"), "P3.P4...");

  // Variants: Alt (a colour set), Gold (locked), back round to Default.
  auto* shownBefore = Panel(2)->spawnedCharacter.Get();
  Press(pads[2], "dpad/up");
  EXPECT_EQ(Panel(2)->VariantIndex, 1);
  EXPECT_FALSE(Locked(2));
  // Waits out the colour blend. Read earlier, the material would still show a mixture of the old
  // and new colours.
  tw.StepSeconds(4.1);
  auto* vuze = Panel(2)->CurrentCharacterButton()->Character.get();
  Engine::Material* m = PreviewMaterial(2);
  ASSERT_TRUE(m);
  // Variant 1 is Alt. Its first colour set replaces colour slot 0 only, so slot 1 is expected to
  // fall back on the hero's default.
  const auto& alt = vuze->character[1].characterVariant->colorVariants->variants[0].colorToInsert;
  EXPECT_TRUE(Near(m->GetColor("_ColorToInsert_0"), alt)) << "slot 0 reaches the variant's colour";
  EXPECT_TRUE(Near(m->GetColor("_ColorToInsert_1"), vuze->defaultColors[1])) << "slot 1 the hero's own";
  EXPECT_EQ(Panel(2)->spawnedCharacter.Get(), shownBefore) << "a variant step keeps the preview";
  // The variants are 0 Default, 1 Alt and 2 Gold. Up goes 1, 2, 0 here, and the two steps down
  // afterwards go 2, 1.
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
  // Confirms VuzeDad with variant 1. The checks after the level start look for this same pair in
  // the slot's card and in its picker.
  Press(pads[2], "buttonSouth");
  EXPECT_EQ(State(2), SelectState::Ready);

  // Player 4 stands on a hero just taken. A diagonal (x about -0.7) steps 0 heroes: the search
  // for a free one ends after one pass, the cursor stays, and the vertical part steps the variant.
  scripted().Press(pads[3], "dpad/left");
  // Both directions go down before the single step, so they are read together as one diagonal. A
  // step between the two presses would move the cursor left first.
  scripted().Press(pads[3], "dpad/down");
  tw.Step(1);
  scripted().Release(pads[3], "dpad/left");
  scripted().Release(pads[3], "dpad/down");
  tw.Step(2);
  EXPECT_EQ(Hero(3), "VuzeDad");
  // The variant was 0, and down from 0 wraps to 2.
  EXPECT_EQ(Panel(3)->VariantIndex, 2);
  // Three players are ready, but player 4 is still choosing, and one such player is enough to keep
  // the prompt shut.
  EXPECT_FALSE(Prompt()->gameObject()->activeSelf());
  Press(pads[3], "buttonSouth");
  EXPECT_EQ(State(3), SelectState::Selecting) << "VuzeDad is held by player 3";
  // Right from index 3 wraps to 0 and passes the held Vava and Zeziz, so the cursor stops at 2,
  // the only hero still free.
  Press(pads[3], "dpad/right");
  EXPECT_EQ(Hero(3), "Vedade");
  Press(pads[3], "buttonSouth");
  EXPECT_EQ(State(3), SelectState::Ready);
  EXPECT_TRUE(Prompt()->gameObject()->activeSelf()) << "nobody is choosing any more";

  Press(pads[1], "buttonSouth");
  EXPECT_EQ(State(1), SelectState::Ready) << "only the first slot's player starts";
  Press(pads[0], "buttonSouth");
  // One press by the first player moves all four slots on together, as all of them were ready.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(State(i), SelectState::Spawn) << i;
  EXPECT_EQ(Slot(2)->Card().Selected->characterName, "VuzeDad");
  // The argument is the slot's index, so this asks for the variant player 3 confirmed. The hero
  // object can be asked the same for another slot.
  EXPECT_EQ(Slot(2)->Card().Selected->GetCurrentSelection(2).characterVariantName, "Alt");
  // The slot hands out its picker as a more general type. The cast gives null for any other kind,
  // which the next check catches.
  auto* picker = dynamic_cast<UI::GameplayCharacterSelect*>(Slot(2)->GameplayCharacterSelect());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->index, 3) << "the cursor goes to the in-play picker";
  EXPECT_EQ(picker->variantIndex, 1);
}

// The prompt is open only while every joined player is ready, so a new player who starts choosing
// has to close it and send the ready ones back to choosing.
TEST_F(CharacterSelection, AJoinWhileThePromptIsOpenClosesItAndEveryReadyPlayerChoosesAgain) {
  Open(3);
  // Start works both ways: it joins a pad without a slot and takes a joined one out. Player 3 has
  // the last slot, so no other player moves down.
  Press(pads[2], "start");  // player 3 leaves again
  tw.StepSeconds(0.3);
  EXPECT_EQ(State(2), SelectState::Awaiting);
  Press(pads[0], "buttonSouth");
  EXPECT_FALSE(Prompt()->gameObject()->activeSelf()) << "player 2 is still choosing";
  // Slots 1 and 2 are now ready and the other two are awaiting, which is enough for the prompt to
  // open.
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

// Cancel goes back one stage at a time: from ready to choosing, then from choosing out of the
// slot. Each press is checked before the next, as a single press must not do both.
TEST_F(CharacterSelection, CancelTakesAReadyPlayerBackAndAChoosingOneOutOfItsSlot) {
  Open(2);
  Press(pads[1], "buttonSouth");
  ASSERT_EQ(State(1), SelectState::Ready);
  // The same animator is read before and after the first cancel, so the preview has to outlive the
  // step back to choosing.
  auto* anim = Panel(1)->spawnedCharacter->GetComponentInChildren<Engine::Animator>(true);
  EXPECT_TRUE(anim->GetBool("Win"));
  Press(pads[1], "buttonEast");
  EXPECT_EQ(State(1), SelectState::Selecting);
  EXPECT_FALSE(anim->GetBool("Win"));
  // This time the panel is choosing, so cancel removes the player. The wait gives the slot time to
  // empty before it is read.
  Press(pads[1], "buttonEast");
  tw.StepSeconds(0.3);
  EXPECT_FALSE(Slot(1)->Card().Input.Get()) << "the player left the slot";
  EXPECT_EQ(State(1), SelectState::Awaiting);
  EXPECT_FALSE(Panel(1)->spawnedCharacter.Get()) << "the panel is cleared";
}

TEST_F(CharacterSelection, EveryPreviewIsDrawnByThePreviewCameraInsideItsPanelOverTheCanvas) {
  Open(4);
  // Lets further frames be drawn with all the previews in place, since the checks below read the
  // draw list of the last frame.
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
    // The condition picks one of the two flags and sets it. A draw by any camera other than the
    // preview camera counts as byMenu, so one stray draw of the sprite is enough to fail.
    for (const auto& d : drawn)
      if (d.renderer == sprite) (d.camera == previewCam ? byPreview : byMenu) = true;
    EXPECT_TRUE(byPreview) << "panel " << i << "'s preview is drawn";
    EXPECT_FALSE(byMenu) << "panel " << i << "'s preview is drawn once";
    // Its feet stand inside its own panel on screen.
    const Engine::Vector3 feet = previewCam->WorldToScreenPoint(sprite->transform()->position());
    // The panel's rectangle is in canvas units and the feet are in screen pixels, so the edges are
    // scaled first. With x 100, width 200 and a scale of 1.5, the feet must lie between 150 and
    // 450.
    const Engine::Rect r = Panel(i)->gameObject()->GetComponent<Engine::RectTransform>()->CanvasRect();
    const float s = canvas->scaleFactor();
    EXPECT_TRUE(feet.x > r.x * s && feet.x < (r.x + r.width) * s && feet.y > r.y * s && feet.y < (r.y + r.height) * s)
        << "panel " << i << ": feet at " << feet.x << "," << feet.y;
  }
  // Vedade's sprite draws with the improved shader, in the stage and so on its preview.
  ASSERT_EQ(Hero(2), "Vedade");
  // Hero(2) was checked first, because the shader belongs to the hero and not to the panel.
  // Another default hero in panel 3 would make this comparison meaningless.
  const Engine::Shader* improved = PreviewMaterial(2)->shader().get();
  ASSERT_TRUE(improved);
  EXPECT_EQ(improved->name(), "Shader Graphs/CustomLightsImproved");
  EXPECT_TRUE(improved->valid() && improved->HasKeyword("_ENABLE_0")) << "a real program with the colour swaps";
  EXPECT_NE(PreviewMaterial(0)->shader()->name(), improved->name()) << "Vava keeps the character sprite shader";
}

TEST_F(CharacterSelection, TheHintBarShowsEachHeldSlotsDeviceKindWhenTheHintsAreShown) {
  LoadMenu();
  pads.push_back(scripted().AddGamepad("Pad 1"));
  // The device name is what sets this pad apart from "Pad 1": the slot hints are expected to show
  // a PS5 icon for it and an Xbox icon for the other. Open names its pads itself, so the steps are
  // written out here.
  pads.push_back(scripted().AddGamepad("DualSense Wireless Controller"));
  tw.StepSeconds(1);
  Press(pads[0], "buttonSouth", 0.6);
  Press(pads[0], "buttonSouth", 0.6);
  ASSERT_TRUE(Shown("CharacterSelection"));
  Press(pads[1], "start", 0.3);
  ASSERT_TRUE(Slot(1)->Card().Input.Get()) << "the second pad holds slot 2";
  // The hint objects are numbered from 1 and the slots from 0, so slot 0 reads "SlotHint1".
  auto slotHint = [&](int i) { return Any("SlotHint" + std::to_string(i + 1))->GetComponent<UI::UISlotHint>(); };
  // The icon a slot shows, or none while its image is off.
  auto shown = [&](int i) -> std::shared_ptr<Engine::Sprite> {
    Engine::Image* image = slotHint(i)->hintImage.Get();
    return image && image->IsEnabled() ? image->sprite : nullptr;
  };
  // Looks the icon up in the hint's own list and gives null when the kind is not listed.
  auto iconOf = [&](int i, Core::ControllerType kind) -> std::shared_ptr<Engine::Sprite> {
    for (const auto& h : slotHint(i)->hints)
      if (h.ControllerType == kind) return h.DeviceIcon;
    return nullptr;
  };
  Engine::GameObject* bar = Any("HintBar");
  ASSERT_TRUE(bar && bar->activeInHierarchy()) << "the control hints are on";
  // The icon must exist before it is compared. A missing icon and a switched-off image are both
  // null, and the comparison would pass on nothing.
  ASSERT_TRUE(iconOf(0, Core::ControllerType::Xbox));
  EXPECT_EQ(shown(0), iconOf(0, Core::ControllerType::Xbox)) << "the player who opened the screen";
  EXPECT_EQ(shown(1), nullptr) << "the bar refreshes when it is shown, not on every join";

  // Switching the hint system off and on shows the bar again, and that is when the second player,
  // who joined after the first showing, gets an icon.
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
  // Gathers the paths of all clips heard during the twelve steps after a tap. A sound may start
  // late or end early, so a single look could miss it. The set is emptied first, so that a sound
  // from the previous press does not count.
  auto press = [&](const char* control) {
    heard.clear();
    Tap(pads[0], control);
    for (int i = 0; i < 12; ++i) {
      tw.Step();
      for (auto* c : sound->PlayingClips()) heard.insert(Core::Audio::AudioClips::PathOf(world(), c->Clip().get()));
    }
  };
  // Player 2's cursor is on Zeziz but has not confirmed, so player 1 can step onto the same hero.
  press("dpad/right");
  EXPECT_EQ(Hero(0), "Zeziz") << "the second player's cursor holds nothing";
  EXPECT_TRUE(heard.count("ui/CharacterSelect"));
  press("dpad/up");
  EXPECT_TRUE(heard.count("ui/CharacterColorVariant"));
  press("buttonSouth");
  ASSERT_EQ(State(0), SelectState::Ready);
  EXPECT_TRUE(heard.count("ui/CharacterAccept"));
  // Only the start of the path is compared, so any of the hero's voice clips will do and the test
  // does not depend on which one is played.
  bool line = false;
  for (const auto& h : heard) line = line || h.starts_with("voice/Zeziz");
  EXPECT_TRUE(line) << "Zeziz says its ready line";
  press("buttonEast");
  EXPECT_EQ(State(0), SelectState::Selecting);
  EXPECT_TRUE(heard.count("ui/SelectScreenCancel"));
}

TEST_F(CharacterSelection, ThreePanelsOnOneHeroCannotConfirmItUnlessDuplicatesAreAllowed) {
  Open(3);
  // Zeziz is one step from Vava and Vedade two, hence one press for player 2 and two for player 3.
  Press(pads[1], "dpad/left");
  Press(pads[2], "dpad/left");
  Press(pads[2], "dpad/left");
  for (int i = 0; i < 3; ++i) ASSERT_EQ(Hero(i), "Vava") << "nobody holds Vava yet: " << i;
  EXPECT_EQ(Markers("Button1"), "P1.P2.P3..");
  // The refusal comes from the number of cursors on the button, as nobody holds Vava. With player
  // 3 back on Zeziz, the same press succeeds.
  Press(pads[0], "buttonSouth");
  EXPECT_EQ(State(0), SelectState::Selecting) << "three panels on one button";
  Press(pads[2], "dpad/right");
  Press(pads[0], "buttonSouth");
  EXPECT_EQ(State(0), SelectState::Ready) << "two are fine";
  // Takes the confirmation back, so that Vava is free again and player 3 can return to it for the
  // second half.
  Press(pads[0], "buttonEast");
  ASSERT_EQ(State(0), SelectState::Selecting);

  // Scene wiring allows duplicates: three on one button may confirm, and a newcomer is put on
  // the first button whoever stands there.
  UI::UICharacterSelectionManager::Instance()->AllowDuplicates(true);
  Press(pads[2], "dpad/left");
  ASSERT_EQ(Hero(2), "Vava");
  Press(pads[0], "buttonSouth");
  EXPECT_EQ(State(0), SelectState::Ready);
  // Player 2 is only choosing, so one cancel is enough to leave. Pad 3 then drives panel 1, and
  // pad 2 comes back as the third player on panel 2.
  Press(pads[1], "buttonEast", 0.3);  // player 2 leaves; player 3 moves up into slot 2
  Press(pads[1], "start", 0.3);
  ASSERT_EQ(State(2), SelectState::Selecting);
  // Player 1 has confirmed Vava and still holds it, yet the newcomer lands there. Without
  // duplicates a held hero would be passed over.
  EXPECT_EQ(Hero(2), "Vava");
}

TEST_F(CharacterSelection, AStepOfNothingOnAFreeHeroRebuildsItsDisplayWhereItIs) {
  Open(1);
  Press(pads[0], "dpad/up");
  ASSERT_EQ(Panel(0)->VariantIndex, 1);
  // A Ref is kept instead of a plain pointer because the object is expected to go: the Ref then
  // reads as null, while a plain pointer would dangle.
  Engine::Ref<Engine::GameObject> before = Panel(0)->spawnedCharacter;
  ASSERT_TRUE(before.Get());
  // A diagonal: x of about -0.7 steps no hero, then the vertical part steps the variant.
  scripted().Press(pads[0], "dpad/left");
  // Pressed in the same frame as left, so that the two make one diagonal.
  scripted().Press(pads[0], "dpad/down");
  tw.Step(1);
  scripted().Release(pads[0], "dpad/left");
  scripted().Release(pads[0], "dpad/down");
  tw.StepSeconds(0.3);
  EXPECT_EQ(Hero(0), "Vava") << "the cursor stays";
  // The start from variant 1 tells the two cases apart. A plain step down would give 0, while a
  // rebuild that first returns to 0 and then steps down gives 2.
  EXPECT_EQ(Panel(0)->VariantIndex, 2) << "back to the first variant, then down wraps to the last";
  EXPECT_FALSE(before.Get()) << "the old preview went";
  EXPECT_TRUE(Panel(0)->spawnedCharacter.Get()) << "a new one came";
  auto* name = Panel(0)->CharacterView()->playerInfoContainer->characterNameTextField.Get();
  // The name text has to contain the variant's name as well, so the view was refreshed along with
  // the preview.
  EXPECT_NE(name->GetParsedText().find("GOLD"), std::string::npos) << name->GetParsedText();
}

TEST_F(CharacterSelection, AtLevelStartASlotThatIsNotReadyHasItsRunResetButIsNotSpawned) {
  Open(3);
  // Leaving empties the slot of its player, but its card still has the run, which is what the
  // level start has to reset.
  Press(pads[2], "start", 0.3);  // player 3 leaves again
  ASSERT_EQ(State(2), SelectState::Awaiting);
  std::shared_ptr<Core::PlayerSlot> run = Slot(2)->Card().Slot;
  ASSERT_TRUE(run);
  // No lives and a quarter of the health are values a fresh run does not have, so the checks at
  // the end can only pass if the run was reset.
  run->SetLives(0);
  run->SetHealthFraction(0.25f);
  Press(pads[0], "buttonSouth");
  Press(pads[1], "buttonSouth");
  ASSERT_TRUE(Prompt()->gameObject()->activeSelf());
  Press(pads[0], "buttonSouth");
  EXPECT_EQ(State(0), SelectState::Spawn);
  EXPECT_EQ(State(1), SelectState::Spawn);
  // The slot has no player and so must not spawn, although its run is reset with the others.
  EXPECT_NE(State(2), SelectState::Spawn);
  EXPECT_EQ(run->Lives(), Core::PlayerSlot::StartLives());
  EXPECT_FLOAT_EQ(run->HealthFraction(), 1.f);
}

TEST_F(CharacterSelection, SelectOnThePromptDuringASceneChangeDoesNothing) {
  Open(1);
  Press(pads[0], "buttonSouth");
  ASSERT_TRUE(Prompt()->gameObject()->activeSelf());
  // Some other change of scene has begun (the menu's own stage loader here), held a moment
  // before its swap as the loading manager's wait does.
  Core::LoadingManager::Instance()->waitTimeBeforeLoadOperation = 1;
  ASSERT_TRUE(Engine::Messages::Send(*world().Find("PlayLoader"), "LoadScenes"));
  // 0.2 seconds falls well inside the one second wait: the load has begun, but the menu is still
  // there to receive the press.
  tw.StepSeconds(0.2);
  ASSERT_TRUE(Core::LoadingManager::IsLoading());
  Tap(pads[0], "buttonSouth");
  EXPECT_EQ(State(0), SelectState::Ready) << "the level was not started";
  EXPECT_TRUE(Prompt()->gameObject()->activeSelf()) << "the prompt stays open";
}

TEST_F(CharacterSelection, ThePanelsSceneHooksStartInactiveAddATestPlayerAndShowTheFirstPlayersView) {
  Open(1);
  UI::UIPlayerSelection* empty = Panel(2);
  ASSERT_EQ(State(2), SelectState::Awaiting);
  const int inputs = LiveInputs();
  // The hook is called by its name. It should add exactly one input and seat it in this panel's
  // slot, so the live inputs are counted before and after.
  ASSERT_TRUE(Engine::Messages::Send(*empty->gameObject(), "AddTestInput"));
  tw.Step(2);
  EXPECT_EQ(LiveInputs(), inputs + 1);
  EXPECT_TRUE(Slot(2)->Card().Input.Get()) << "the test player holds the panel's slot";
  const auto& made = im->playerInputs;
  // Finds where the new input stands in the manager's list, because its name carries that
  // position: an input at position 1 is called "Test input #1".
  const auto at = std::find_if(made.begin(), made.end(),
                               [&](const Engine::Ref<Engine::PlayerInput>& r) { return r.Get() == Slot(2)->Card().Input.Get(); });
  ASSERT_NE(at, made.end());
  EXPECT_EQ((*at)->gameObject()->name(), "Test input #" + std::to_string(at - made.begin()));
  EXPECT_EQ(State(2), SelectState::Selecting);
  Engine::Messages::Send(*empty->gameObject(), "AddTestInput");
  tw.Step(1);
  EXPECT_EQ(LiveInputs(), inputs + 1) << "a slot with a player gets no second one";

  ASSERT_TRUE(Engine::Messages::Send(*Panel(3)->gameObject(), "StartInactive"));
  EXPECT_EQ(State(3), SelectState::Inactive);

  UI::UIPlayerSelection* first = Panel(0);
  int ran = 0;
  // With false the view goes blank: the name becomes "_" and the player label is hidden. The
  // callback has to run before the call returns, as no frame is stepped before the counter is
  // read.
  first->EnableViewForFirstPlayer(false, [&] { ++ran; });
  EXPECT_EQ(ran, 1) << "at once";
  EXPECT_FALSE(first->characterPanelSlided);
  auto* info = first->CharacterView()->playerInfoContainer.Get();
  EXPECT_EQ(info->characterNameTextField->GetParsedText(), "_");
  EXPECT_FALSE(info->playerTextField->gameObject()->activeSelf());
  first->EnableViewForFirstPlayer(true, [&] { ++ran; });
  EXPECT_EQ(ran, 2);
  EXPECT_TRUE(first->characterPanelSlided);
  EXPECT_EQ(info->characterNameTextField->GetParsedText(), "VAVA");
  EXPECT_EQ(info->playerTextField->GetParsedText(), "PLAYER 1");
}

TEST_F(CharacterSelection, WithoutAPreviewTemplateNothingIsSpawnedAndNobodyConfirms) {
  LoadMenu();
  Engine::GameObject* screen = Any("CharacterSelection");
  ASSERT_TRUE(screen);
  // Has to happen after the menu is loaded and before the screen is opened, because opening it is
  // what looks for the template. Open does both in one go and cannot be used here.
  screen->GetComponent<UI::UICharacterSelectionManager>()->characterSelectPrefab.clear();  // the scene value, lost
  pads.push_back(scripted().AddGamepad("Pad 1"));
  tw.StepSeconds(1);
  Press(pads[0], "buttonSouth", 0.6);
  Press(pads[0], "buttonSouth", 0.6);
  ASSERT_TRUE(Shown("CharacterSelection"));
  EXPECT_TRUE(Engine::Log::Contains(Engine::LogLevel::Error, "Missing character select prefab"));
  EXPECT_FALSE(Panel(0)->spawnedCharacter.Get());
  // The cursor does not depend on the preview, so the panel still lands on its first hero. Only
  // the confirmation needs the spawned character.
  EXPECT_EQ(Hero(0), "Vava");
  Press(pads[0], "buttonSouth");
  EXPECT_EQ(State(0), SelectState::Selecting) << "no preview, no confirmation";
}

TEST_F(CharacterSelection, AVariantChangeDuringTheBlendCarriesOnFromTheColoursReached) {
  Open(1);
  auto* vava = Panel(0)->CurrentCharacterButton()->Character.get();
  const Engine::Color def = vava->defaultColors[0];
  const Engine::Color alt = vava->character[1].characterVariant->colorVariants->variants[0].colorToInsert;
  auto colour = [&] { return PreviewMaterial(0)->GetColor("_ColorToInsert_0"); };
  // Adds up the differences of the three channels, which gives one number for how far apart two
  // colours are.
  auto gap = [](Engine::Color a, Engine::Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  };
  Press(pads[0], "dpad/up", 4.1);
  ASSERT_TRUE(Near(colour(), alt));
  // Stops the blend on its way from Alt to Default. The wait must stay far below the full blend
  // time, or there is no halfway colour left to carry on from.
  Press(pads[0], "dpad/down", 0.1);  // Default, a few frames into the blend back to the hero's own colours
  ASSERT_EQ(Panel(0)->VariantIndex, 0);
  const Engine::Color reached = colour();
  // The colour must have left Alt and not yet reached Default. At either end a blend that carries
  // on would look the same as one that starts afresh.
  ASSERT_FALSE(Near(reached, alt));
  ASSERT_FALSE(Near(reached, def));
  Tap(pads[0], "dpad/up");  // Alt again before that blend ended
  ASSERT_EQ(Panel(0)->VariantIndex, 1);
  const Engine::Color next = colour();
  // If the reached colour is 0.8 away from Alt, the first colour of the new blend may differ from
  // it by less than 0.2. The next check adds that the move is towards Alt.
  EXPECT_LT(gap(next, reached), gap(reached, alt) / 4) << "no jump: the new blend starts where the old one was";
  EXPECT_LT(gap(next, alt), gap(reached, alt)) << "and heads for the variant's colour";
  tw.StepSeconds(4.1);
  EXPECT_TRUE(Near(colour(), alt));
}

TEST_F(CharacterSelection, TheInvitationPulsesOnlyWhenNobodyHasPressedSelectYet) {
  LoadMenu();
  auto* invitation = UI::UICharacterSelectionManager::Instance()->plusPlayer.Get();
  ASSERT_TRUE(invitation);
  // Opened with the mouse: no player has pressed select.
  auto* mouse = scripted().AddMouse();
  // Clicks the middle of a named element with the mouse, then waits for the screen to change, much
  // as Press does for a pad.
  auto clickOn = [&](const char* name) {
    Engine::GameObject* go = Any(name);
    ASSERT_TRUE(go) << name;
    const Engine::Rect r = go->GetComponent<Engine::RectTransform>()->CanvasRect();
    const float s = world().Find("MenuCanvas")->GetComponent<Engine::Canvas>()->scaleFactor();
    // The pointer counts up from the screen's foot, the canvas down from its top.
    const float screenHeight = static_cast<float>(world().Find("MenuCamera")->GetComponent<Engine::Camera>()->pixelHeight());
    // The centre is scaled from canvas units to pixels and then turned upside down. With y 100,
    // height 40, a scale of 2 and a screen 1080 high, the pointer goes to 1080 - 240 = 840.
    scripted().Set(mouse, "position", Engine::Vector2{(r.x + r.width / 2) * s, screenHeight - (r.y + r.height / 2) * s});
    // The pointer rests on the element before the button goes down, so the press finds it already
    // there.
    tw.Step(2);
    scripted().Press(mouse, "leftButton");
    tw.Step(1);
    scripted().Release(mouse, "leftButton");
    tw.StepSeconds(0.6);
  };
  tw.StepSeconds(1);
  clickOn("TitleScreen");
  ASSERT_TRUE(Shown("MainList"));
  clickOn("Play");
  ASSERT_TRUE(Shown("CharacterSelection"));
  // The invitation has played exactly once, and no pad or mouse player was counted as having
  // pressed select.
  EXPECT_EQ(invitation->playCount(), 1);
}

TEST_F(CharacterSelection, ThePadThatOpenedTheScreenPressedSelectSoNoInvitationPulses) {
  Open(1);
  EXPECT_EQ(UI::UICharacterSelectionManager::Instance()->plusPlayer->playCount(), 0);
}

TEST_F(CharacterSelection, AVariantSetOnThePanelIsTheOneConfirmedAndCarriedIntoTheLevel) {
  Open(1);
  // Sets the variant without any input from the pad. The confirmation must take it from the panel,
  // and the level start must pass it on to the picker.
  Panel(0)->SetVariantIndex(1);
  Press(pads[0], "buttonSouth");
  ASSERT_EQ(State(0), SelectState::Ready);
  EXPECT_EQ(Slot(0)->Card().Selected->GetCurrentSelection(0).characterVariantName, "Alt");
  ASSERT_TRUE(Prompt()->gameObject()->activeSelf());
  Press(pads[0], "buttonSouth");
  ASSERT_EQ(State(0), SelectState::Spawn);
  auto* picker = dynamic_cast<UI::GameplayCharacterSelect*>(Slot(0)->GameplayCharacterSelect());
  ASSERT_TRUE(picker);
  EXPECT_EQ(picker->variantIndex, 1);
}

TEST_F(CharacterSelection, CancelByAPlayerHoldingNoSlotGoesBackAndClearsEveryHeldSlot) {
  Open(2);
  // This pad appears after the screen has opened and never presses start, so it has a player input
  // but no slot.
  auto* outsider = scripted().AddGamepad("Pad 3");
  tw.Step(1);
  ASSERT_FALSE(InputOf(outsider)->GetComponent<UI::PlayerSelect>()->Slot());
  Press(outsider, "buttonEast", 0.6);
  EXPECT_FALSE(Shown("CharacterSelection")) << "the screen's back event ran";
  EXPECT_TRUE(Shown("MainList"));
  // All four slots are checked, as the two players who did hold one must be removed by the
  // outsider's cancel too.
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(Slot(i)->Card().Input.Get()) << i;
}

TEST_F(CharacterSelection, SelectDuringASceneLoadIsNotHeardAndLeavesTheLastActivePlayer) {
  Open(2);
  // Taken before the load begins, so that a press which was heard would show up as a change to pad
  // 2's player.
  UI::PlayerSelect* last = UI::PlayerSelect::LastActivePlayer(world());
  ASSERT_EQ(last, InputOf(pads[0])->GetComponent<UI::PlayerSelect>()) << "the player who pressed Play";
  Core::LoadingManager::Instance()->waitTimeBeforeLoadOperation = 1;
  ASSERT_TRUE(Engine::Messages::Send(*world().Find("PlayLoader"), "LoadScenes"));
  tw.StepSeconds(0.2);
  ASSERT_TRUE(Core::LoadingManager::IsLoading());
  // Pad 2 is used because pad 1 is already the last active player, and a press by it would change
  // nothing that could be seen.
  Tap(pads[1], "buttonSouth");
  EXPECT_EQ(UI::PlayerSelect::LastActivePlayer(world()), last);
  EXPECT_EQ(State(1), SelectState::Selecting) << "no confirmation either";
}
