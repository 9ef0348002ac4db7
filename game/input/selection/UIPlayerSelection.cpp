/*
 * Ties a menu panel to the slot of its own index and lets the state of that slot's card decide
 * what input does. Direction input wakes an Awaiting panel or moves a Selecting one, Submit leads
 * to Ready, and Ready opens the confirmation once no panel's card is still Selecting. Panels reach
 * each other through the world's SelectionRegistry, which AwakeInit fills and OnDestroy clears,
 * and the static methods walk that list. The preview model is spawned asynchronously, so
 * spawnGeneration_ tells a late spawn that the panel has moved on. Player actions are ignored
 * until the manager reports its set-up finished.
 */
#include "game/input/selection/UIPlayerSelection.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/PlayerInput.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/Image.h"
#include "game/audio/OmbrakObjListManager.h"
#include "game/audio/UISFXSounds.h"
#include "game/character/CharacterSelectSO.h"
#include "game/character/ColorVariants.h"
#include "game/input/InputManager.h"
#include "game/input/PlayerSelect.h"
#include "game/input/SlotManager.h"
#include "game/input/selection/GameplayCharacterSelect.h"
#include "game/input/selection/SelectedCharacterInfo.h"
#include "game/input/selection/SelectionRegistry.h"
#include "game/input/selection/UICharacterSelectButton.h"
#include "game/input/selection/UICharacterSelectionManager.h"
#include "game/input/selection/UICharacterView.h"
#include "game/input/selection/UI_ConfirmationController.h"
#include "game/stage/PlayerSlot.h"
#include "game/ui/WidgetHelpers.h"

ENGINE_REGISTER_CLASS(UI::UIPlayerSelection, "UI.UIPlayerSelection");
ENGINE_REGISTER_MESSAGE(UI::UIPlayerSelection, GetReadyCharacterQuoteVoiceOver);
ENGINE_REGISTER_MESSAGE(UI::UIPlayerSelection, StartInactive);
ENGINE_REGISTER_MESSAGE(UI::UIPlayerSelection, AddTestInput);
ENGINE_REGISTER_MESSAGE(UI::UIPlayerSelection, Unready);

namespace UI {

namespace {
const char* EmptySlot = "Empty character slot in 'CharactersView object''";
bool Gate(Engine::World& w) { return UICharacterSelectionManager::SetUpFinished(w); }
UICharacterSelectionManager* Manager() { return UICharacterSelectionManager::Instance(); }
// With no manager present the answer is no, so the stricter rule applies.
bool Duplicates() {
  UICharacterSelectionManager* m = Manager();
  return m && m->AllowDuplicates();
}
}  // namespace

// Copies the scene values only. Of each event just the calls are carried over, and the runtime
// state (indexes, preview, current button, blend handle, spawn count) starts from its defaults, so
// a clone never shares a preview or a running blend with its source.
UIPlayerSelection::UIPlayerSelection(const UIPlayerSelection& o)
    : Engine::Component(o),
      characterView(o.characterView),
      slotManager(o.slotManager),
      onStart{o.onStart.calls, {}},
      onEnableCharacter{o.onEnableCharacter.calls, {}},
      onCharacterSelect{o.onCharacterSelect.calls, {}},
      onVariantSelect{o.onVariantSelect.calls, {}},
      onChoose{o.onChoose.calls, {}},
      onBack{o.onBack.calls, {}},
      onDisable{o.onDisable.calls, {}},
      player(o.player),
      lockImage(o.lockImage),
      selectImageInstance(o.selectImageInstance),
      colorLerpTime(o.colorLerpTime),
      shouldLerp(o.shouldLerp) {}

// Visits the same scene values that the copy constructor takes; runtime state is left out on
// purpose of both. A new scene value has to be added in both places.
void UIPlayerSelection::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("characterView", characterView);
  v.Field("slotManager", slotManager);
  v.Field("onStart", onStart);
  v.Field("onEnableCharacter", onEnableCharacter);
  v.Field("onCharacterSelect", onCharacterSelect);
  v.Field("onVariantSelect", onVariantSelect);
  v.Field("onChoose", onChoose);
  v.Field("onBack", onBack);
  v.Field("onDisable", onDisable);
  v.Field("player", player);
  v.Field("lockImage", lockImage);
  v.Field("selectImageInstance", selectImageInstance);
  v.Field("colorLerpTime", colorLerpTime);
  v.Field("shouldLerp", shouldLerp);
}

// Returns a separate vector, so a caller's loop is unaffected if the registry changes meanwhile.
// Dead references are skipped. The pointers are plain ones, meant for immediate use and not for
// keeping.
std::vector<UIPlayerSelection*> UIPlayerSelection::SelectPlayers(Engine::World& world) {
  std::vector<UIPlayerSelection*> out;
  for (auto& r : SelectionRegistry::Of(world).SelectPlayers)
    if (UIPlayerSelection* p = r.Get()) out.push_back(p);
  return out;
}

// Null when the panel has no slot or the slot has no card. A non-null result therefore also means
// slotManager is set, which StartLevel relies on.
CharacterCard* UIPlayerSelection::Card() const {
  SlotManager* slot = slotManager.Get();
  return slot && slot->HasCard() ? &slot->Card() : nullptr;
}

const std::shared_ptr<Core::PlayerColorSO>& UIPlayerSelection::PlayerColor() const {
  // The method returns a reference, so the no-slot case needs an object that outlives the call.
  static const std::shared_ptr<Core::PlayerColorSO> none;
  SlotManager* slot = slotManager.Get();
  return slot ? slot->PlayerColorSo() : none;
}

UICharacterView* UIPlayerSelection::CharacterView() const { return characterView.Get(); }

UICharacterSelectButton* UIPlayerSelection::CurrentCharacterButton() const { return currentCharacterButton.Get(); }

void UIPlayerSelection::CurrentCharacterButton(UICharacterSelectButton* button) {
  UICharacterSelectButton* old = currentCharacterButton.Get();
  // The first pick has no predecessor and counts as its own. From nothing to A gives previous A,
  // then A to B gives previous A, and clearing B leaves previous B.
  PreviousCharacterButton = old ? old : button;
  currentCharacterButton = button;
}

// ---- set-up and the slot rule ----------------------------------------------------------------

void UIPlayerSelection::AwakeInit() {
  auto& list = SelectionRegistry::Of(*world()).SelectPlayers;
  // A repeated call adds no second entry.
  if (std::find(list.begin(), list.end(), this) == list.end()) list.emplace_back(this);
  // Dead references must go before the sort, because the comparison dereferences both sides.
  std::erase_if(list, [](const Engine::Ref<UIPlayerSelection>& r) { return !r.Get(); });
  // Stable, so panels with the same player index stay in the order they registered.
  std::stable_sort(list.begin(), list.end(), [](const Engine::Ref<UIPlayerSelection>& a, const Engine::Ref<UIPlayerSelection>& b) {
    return a->player < b->player;
  });
  BindSlot();
}

void UIPlayerSelection::BindSlot() {
  const auto slots = SlotManager::GetSlots(*world());
  // Cleared first, so an index out of range or a refusal by the slot leaves the panel unbound.
  // With two slots, player 3 ends without a slot.
  slotManager.Reset();
  if (player < 0 || player >= static_cast<int>(slots.size())) return;
  // A slot takes only the panel of its own index.
  if (SlotManager* mine = slots[player]->SetUIPlayerSelect(this)) slotManager = mine;
}

void UIPlayerSelection::OnEnable() {
  HideLock();
  if (player < static_cast<int>(SlotManager::GetSlots(*world()).size())) {
    BindSlot();
    // Not a refresh, so a card that has an input goes through StartSelecting even if it is already
    // Selecting.
    if (slotManager) ApplySlotRule(false);
  }
  // OnDisable returns early for a spawned card and leaves the hook in place; the flag keeps the
  // next enable from adding KillCoroutine twice.
  if (!killHooked_) onChangedColor += Engine::Callback<>(this, &UIPlayerSelection::KillCoroutine, "KillCoroutine");
  killHooked_ = true;
}

void UIPlayerSelection::Start() {
  if (!characterView) characterView = GetComponentInChildren<UICharacterView>(true);
  onStart.Invoke();
}

void UIPlayerSelection::OnDisable() {
  CharacterCard* card = Card();
  // A panel whose player has gone into the level keeps its hero, variant and button subscription;
  // the clean-up below would reset the indexes to 0.
  if (card && card->State == SelectState::Spawn) return;
  onChangedColor.RemoveTarget(this);
  killHooked_ = false;
  UnsetCharacterView();
  onDisable.Invoke();
  HideLock();
  characterPanelSlided = false;
}

void UIPlayerSelection::OnDestroy() {
  auto& list = SelectionRegistry::Of(*world()).SelectPlayers;
  std::erase_if(list, [this](const Engine::Ref<UIPlayerSelection>& r) { return !r.Get() || r.Get() == this; });
}

// A card without an input goes back to waiting, one with an input starts choosing. On a refresh a
// card already Selecting is left as it is, while a Ready one is sent back to choosing.
void UIPlayerSelection::ApplySlotRule(bool refreshing) {
  CharacterCard* card = Card();
  if (!card) return;
  if (!card->Input.Get()) {
    StartActive();
    return;
  }
  if (refreshing && card->State == SelectState::Selecting) return;
  StartSelecting();
}

void UIPlayerSelection::Refresh(Engine::World& world) {
  for (UIPlayerSelection* p : SelectPlayers(world)) {
    if (!p->slotManager) continue;
    // The refresh may take a Ready panel back to choosing, and its preview would otherwise keep
    // the pose set by Ready.
    p->ClearWinPose();
    p->ApplySlotRule(true);
  }
}

void UIPlayerSelection::HideLock() {
  if (Engine::GameObject* lock = lockImage.Get()) lock->SetActive(false);
}

void UIPlayerSelection::ClearWinPose() {
  if (Engine::GameObject* preview = spawnedCharacter.Get())
    if (auto* anim = preview->GetComponentInChildren<Engine::Animator>(true)) anim->SetBool("Win", false);
}

void UIPlayerSelection::StartActive() {
  HideLock();
  if (CharacterCard* card = Card()) card->StartAwaiting();
  // Has to come before UnsetCharacterView, which clears playerActive; the other way round the
  // panel would never slide out.
  if (playerActive) EnableCharacterView(false, nullptr);
  if (currentCharacterButton) UnsetCharacterView();
}

void UIPlayerSelection::StartSelecting() {
  CharacterCard* card = Card();
  if (!card) return;
  card->StartSelecting();
  // Takes the first button nobody is assigned to, or simply the first when duplicates are allowed.
  // With A taken out of A, B, C the result is B and index 1. If all are taken the loop ends on the
  // last one. CharacterIndex counts in SortedByName order, the same order HandleHorizontalInputs
  // steps through.
  if (!currentCharacterButton) {
    const auto buttons = UICharacterSelectButton::SortedByName(*world());
    for (size_t i = 0; i < buttons.size(); ++i) {
      CurrentCharacterButton(buttons[i]);
      CharacterIndex = static_cast<int>(i);
      if (buttons[i]->AssignedCount() == 0 || Duplicates()) break;
    }
  }
  UICharacterSelectButton* button = currentCharacterButton.Get();
  // A panel coming back from Ready still has its preview and keeps it.
  if (button && !spawnedCharacter) {
    // The slide may finish after the panel is gone, hence the checked reference. The callback
    // reads the current button again instead of capturing one, so a cursor moved during the slide
    // gets the right hero.
    Engine::Ref<UIPlayerSelection> self(this);
    SetCharacter(button->Character, 0, true, [self] {
      UIPlayerSelection* p = self.Get();
      if (!p) return;
      if (UICharacterSelectButton* b = p->currentCharacterButton.Get()) p->SpawnCharacter(b->Character, 0);
    });
    if (!button->IsAssigned(this)) button->SubscribeNewPlayerToButton(this);
  } else if (button && !button->IsAssigned(this)) {
    button->SubscribeNewPlayerToButton(this);
  }
  // Remembers that this panel holds a subscription, which UnsetCharacterView has to release.
  playerActive = button && button->IsAssigned(this);
  // Choosing again drops the hero that Ready had recorded in the slot.
  if (slotManager) slotManager->SetSelected(nullptr);
}

void UIPlayerSelection::StartInactive() {
  if (CharacterCard* card = Card()) card->StartInactive();
}

void UIPlayerSelection::AddTestInput() {
  CharacterCard* card = Card();
  if (!card || card->Input.Get()) return;
  auto* im = world()->services().Get<InputManager>();
  Engine::PlayerInput* input = im ? im->TestSpawnInput() : nullptr;
  if (auto* select = input ? input->GetComponent<PlayerSelect>() : nullptr) select->ConnectToSlot(slotManager.Get(), false, false);
  // Lets the panels react to the new input: its card now has one, so ApplySlotRule moves it on to
  // choosing.
  Refresh(*world());
}

// ---- the hero display ------------------------------------------------------------------------

void UIPlayerSelection::SetCharacter(const std::shared_ptr<Core::Character::CharacterSelectSO>& character, int variantIndex,
                                     bool show, std::function<void()> onComplete) {
  if (!character) return;
  SelectedCharacterInfo info;
  // An index outside the hero's variants is tolerated: the hero's name is shown and the variant
  // part stays blank.
  const bool hasVariant = variantIndex >= 0 && variantIndex < static_cast<int>(character->character.size());
  info.CharacterName =
      character->characterName + " \n " + (hasVariant ? character->character[variantIndex].characterVariantName : std::string());
  info.CharacterBackground = character->menuBackground;
  info.CharacterBackgroundOffset = character->menuBackgroundOffset;
  if (UICharacterView* view = characterView.Get()) {
    if (!info.CharacterName.empty()) view->SetCharacterName(info.CharacterName);
    if (info.CharacterBackground) view->SetBackground(info.CharacterBackground, info.CharacterBackgroundOffset);
    if (info.CharacterAnimation) view->SetAnimatedCharacter(info.CharacterAnimation);
  }
  // The callback is handed on only when the panel still has to slide in. If it is already out,
  // onComplete is dropped, so a caller that needs a spawn in that case must start it itself.
  if (show && !characterPanelSlided) EnableCharacterView(true, std::move(onComplete));
}

void UIPlayerSelection::EnableCharacterView(bool enable, std::function<void()> onComplete) {
  if (UICharacterView* view = characterView.Get()) view->ShowPanel(enable, std::move(onComplete));
  onEnableCharacter.Invoke();
  SetPlayerStrings(enable);
  // Set as soon as the slide is requested, not when it ends, so a further SetCharacter during the
  // slide does not start a second one.
  characterPanelSlided = enable;
}

void UIPlayerSelection::SetPlayerStrings(bool enable) {
  UICharacterView* view = characterView.Get();
  if (!view) return;
  view->SetPlayerText(enable ? "Player " : "", player);
  UICharacterSelectButton* button = currentCharacterButton.Get();
  const bool named = enable && button && button->Character;
  view->SetCharacterName(named ? button->Character->characterName : std::string("_"));
}

// Marks the panel as slid without calling ShowPanel or raising onEnableCharacter. After enabling
// this way, SetCharacter will not slide the panel in again.
void UIPlayerSelection::EnableViewForFirstPlayer(bool enable, std::function<void()> onComplete) {
  SetPlayerStrings(enable);
  characterPanelSlided = enable;
  UICharacterView::ActionOnComplete(onComplete);
}

void UIPlayerSelection::UnsetCharacterView() {
  if (Engine::GameObject* preview = spawnedCharacter.Get()) world()->Destroy(preview);
  spawnedCharacter.Reset();
  // Moves the count on without a new spawn. A SpawnRoutine started as number 3 then finds 4 at its
  // next check and ends before it can write colours or a renderer into the emptied panel.
  ++spawnGeneration_;
  CharacterIndex = 0;
  VariantIndex = 0;
  SetPlayerStrings(false);
  // Must run while the current button is still known; it is cleared a few lines below.
  if (playerActive)
    if (UICharacterSelectButton* b = currentCharacterButton.Get()) b->UnSubscribePlayer(this);
  playerActive = false;
  currentColorVariant.reset();
  CurrentCharacterButton(nullptr);
  spriteRenderer.Reset();
}

// ---- choosing --------------------------------------------------------------------------------

bool UIPlayerSelection::InUse(Engine::World& world, const UICharacterSelectButton* button) {
  // A button without a hero counts as taken, so the cursor passes over it.
  if (!button || !button->Character) return true;
  return SlotManager::CharacterIsInUse(world, button->Character.get());
}

bool UIPlayerSelection::IsLocked() const { return Core::IsLockedColorSet(currentColorVariant.get()); }

void UIPlayerSelection::InputDirection(Engine::Vector2 direction) {
  if (!Gate(*world())) return;
  // Hidden on every push; HandleVerticalInputs shows it again if the variant it lands on is
  // locked.
  HideLock();
  CharacterCard* card = Card();
  if (!card) return;
  // The push that wakes the panel is used up by that and does not also move the cursor.
  if (card->State == SelectState::Awaiting) {
    StartSelecting();
    return;
  }
  if (card->State != SelectState::Selecting) return;
  // Horizontal goes first because it resets VariantIndex to 0. A push of (1, 1) thus lands on the
  // next free hero and then steps from that hero's first variant.
  HandleHorizontalInputs(direction.x);
  HandleVerticalInputs(direction.y);
}

void UIPlayerSelection::HandleHorizontalInputs(float value) {
  if (value == 0) return;
  // Raised before the search, so it fires even if the cursor ends up where it was.
  onCharacterSelect.Invoke();
  const int step = static_cast<int>(std::ceil(value));
  const auto buttons = UICharacterSelectButton::SortedByName(*world());
  const int n = static_cast<int>(buttons.size());
  if (n == 0) return;
  int index = CharacterIndex;
  UICharacterSelectButton* button = nullptr;
  // One pass at most: with every hero taken (or a step of 0 on a taken one) the cursor stops.
  for (int pass = 0; pass < n; ++pass) {
    // The remainder of a negative number is negative in C++, so n is added before the second one.
    // With 8 buttons, index 0 and step -1 this gives -1, then 7.
    index = ((index + step) % n + n) % n;
    button = buttons[index];
    if (!InUse(*world(), button)) break;
  }
  CurrentCharacterButton(button);
  // Stops a colour blend still running for the previous hero through the hooked KillCoroutine.
  onChangedColor.Invoke();
  // Without this a locked colour of the previous hero would still block Submit on the new one.
  currentColorVariant.reset();
  CharacterIndex = index;
  VariantIndex = 0;
  if (!button->Character) {
    Engine::Log::Error("{}", EmptySlot);
    return;
  }
  SetCharacter(button->Character, 0, true, nullptr);
  // Called directly because SetCharacter runs no callback when the panel is already out.
  SpawnCharacter(button->Character, 0);
  button->SubscribeNewPlayerToButton(this);
  playerActive = true;
}

void UIPlayerSelection::HandleVerticalInputs(float value) {
  if (value == 0) return;
  onVariantSelect.Invoke();
  UICharacterSelectButton* button = currentCharacterButton.Get();
  if (!button || !button->Character) return;
  const auto hero = button->Character;
  const int n = static_cast<int>(hero->character.size());
  if (n == 0) return;
  // The size of the push does not matter, only its sign. The ends wrap: with 3 variants, up from 2
  // gives 0 and down from 0 gives 2.
  int variant = VariantIndex + (value > 0 ? 1 : -1);
  if (variant < 0) variant = n - 1;
  else if (variant >= n) variant = 0;
  VariantIndex = variant;
  SetCharacter(hero, variant, true, nullptr);
  const auto& so = hero->character[variant].characterVariant;
  if (so && so->colorVariants) {
    currentColorVariant = so->colorVariants;
    if (Engine::GameObject* lock = lockImage.Get()) lock->SetActive(IsLocked());
    // Empty until SpawnRoutine has its animator controller, so a variant can be stepped before
    // there is anything to recolour.
    if (spriteRenderer)
      UICharacterSelectionManager::ChangeVariant(spriteRenderer.Get(), currentColorVariant.get());
  } else {
    // A variant without colours must not inherit the lock of the one before it.
    currentColorVariant.reset();
  }
  Engine::Ref<UIPlayerSelection> self(this);
  LerpVariantColor(spriteRenderer.Get(), currentColorVariant, button, [self] {
    if (UIPlayerSelection* p = self.Get()) p->onChangedColor.Invoke();
  });
}

void UIPlayerSelection::Submit() {
  if (!Gate(*world())) return;
  // A locked colour can be looked at but not confirmed.
  if (IsLocked()) return;
  CharacterCard* card = Card();
  if (!card) return;
  UICharacterSelectButton* button = currentCharacterButton.Get();
  const bool free = button && !InUse(*world(), button);
  // Only a Selecting card raises onChoose; the listed states end here, so a second Submit after
  // Ready has no effect.
  switch (card->State) {
    case SelectState::Inactive:
    case SelectState::Awaiting:
    case SelectState::Ready:
    case SelectState::Spawn: return;
    case SelectState::Selecting:
      if (free) onChoose.Invoke();
      break;
    default: break;
  }
  if (free && button->Character) Ready(button->Character);
}

void UIPlayerSelection::Ready(const std::shared_ptr<Core::Character::CharacterSelectSO>& character) {
  // The preview object must exist, though its animator controller may still be loading.
  if (!Gate(*world()) || !spawnedCharacter || !character) return;
  UICharacterSelectButton* button = currentCharacterButton.Get();
  if (!Duplicates() && (!button || button->AssignedCount() > 2)) return;
  // Stores the variant under this player's index, so each player has a separate choice on the
  // shared hero asset.
  if (VariantIndex >= 0 && VariantIndex < static_cast<int>(character->character.size()))
    character->SetCurrentSelection(player, character->character[VariantIndex]);
  SlotManager* slot = slotManager.Get();
  if (!slot) return;
  slot->SetSelected(character);
  slot->Card().StartReady();
  if (button) slot->SetSelected(button->Character);
  if (auto* anim = spawnedCharacter->GetComponentInChildren<Engine::Animator>(true)) anim->SetBool("Win", true);
  // Has to follow StartReady, or this panel's own card would still count as Selecting and the
  // prompt would stay closed. Cards that are Awaiting or Inactive do not hold it back: with one
  // Ready, one Selecting and two Awaiting, the prompt opens when the second confirms.
  for (UIPlayerSelection* p : SelectPlayers(*world()))
    if (CharacterCard* c = p->Card(); c && c->State == SelectState::Selecting) return;
  if (UICharacterSelectionManager* m = Manager())
    if (auto* prompt = m->UIConfirmationController.Get()) prompt->Activate();
}

void UIPlayerSelection::Cancel() {
  if (!Gate(*world()) || !spawnedCharacter) return;
  onBack.Invoke();
  CharacterCard* card = Card();
  if (!card) return;
  // Backs out one step at a time: Ready returns to choosing, and a second Cancel while Selecting
  // disconnects the player from the slot.
  if (card->State == SelectState::Ready) {
    Unready();
  } else if (card->State == SelectState::Selecting) {
    if (Engine::PlayerInput* input = card->Input.Get())
      if (auto* select = input->GetComponent<PlayerSelect>()) select->DisconnectFromSlot(true, true);
    HideLock();
  }
}

void UIPlayerSelection::Unready() {
  CharacterCard* card = Card();
  if (!card || card->State != SelectState::Ready) return;
  ClearWinPose();
  // The button and preview are still set, so the cursor stays on the hero that was confirmed.
  StartSelecting();
}

void UIPlayerSelection::UnreadyAllPlayers(Engine::World& world) {
  for (UIPlayerSelection* p : SelectPlayers(world)) p->Unready();
}

void UIPlayerSelection::Free() {
  if (!Gate(*world())) return;
  CharacterCard* card = Card();
  if (!card || card->State == SelectState::Inactive) return;
  // Done for both outcomes below; if the panel goes to Ready, that call records the hero again.
  if (slotManager) slotManager->SetSelected(nullptr);
  int choosing = 0;
  bool mine = false;
  for (UIPlayerSelection* p : SelectPlayers(*world()))
    if (CharacterCard* c = p->Card(); c && c->StateIsOneOf({SelectState::Selecting, SelectState::Ready})) {
      ++choosing;
      mine |= p == this;
    }
  // The last panel still in play is not released but confirmed with its current hero. With two
  // panels choosing, this one goes back to waiting instead.
  if (choosing == 1 && mine) {
    onBack.Invoke();
    if (UICharacterSelectButton* b = currentCharacterButton.Get()) Ready(b->Character);
    return;
  }
  StartActive();
}

void UIPlayerSelection::StartLevel(Engine::World& world) {
  for (UIPlayerSelection* p : SelectPlayers(world)) {
    CharacterCard* card = p->Card();
    if (!card) continue;
    if (card->Slot) card->Slot->StartLevel(true);
    // Only confirmed players spawn; a card left in another state falls through to the second loop.
    if (card->State != SelectState::Ready) continue;
    if (card->Selected) p->slotManager->Go();
    card->StartSpawned();
    // Hands the menu's cursor and variant over, so the selection during play starts from the same
    // hero.
    if (auto* picker = dynamic_cast<GameplayCharacterSelect*>(p->slotManager->GameplayCharacterSelect()))
      picker->SetIndexes(p->CharacterIndex, p->VariantIndex);
  }
  // Relies on StartSpawned having run for the ready cards above. It walks the slots and not the
  // panels, so slots without a panel are told as well.
  for (SlotManager* s : SlotManager::GetSlots(world))
    if (s->Card().State != SelectState::Spawn && s->Card().Slot) s->Card().Slot->StartLevel(false);
  // Raised last, when every slot has been told whether it takes part.
  if (UICharacterSelectionManager* m = Manager()) m->onGo.Invoke();
}

// Stays silent if there is no hero under the cursor or no voice list; the clip is looked up by the
// key stored on the hero.
void UIPlayerSelection::GetReadyCharacterQuoteVoiceOver() {
  UICharacterSelectButton* button = currentCharacterButton.Get();
  if (!button || !button->Character) return;
  auto* lists = Ombrak::OmbrakObjListManager::Instance();
  const auto* voice = lists ? lists->VoiceOverList() : nullptr;
  if (!voice) return;
  const auto* clip = (*voice)[button->Character->characterReadyVoiceOver];
  Core::UISFXSounds::PlaySound(this, clip, Core::Audio::ClipType::SFX);
}

}  // namespace UI
