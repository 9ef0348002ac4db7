/*
 * Lets a player step through a slot's roster and variants, and moves the slot's card from choosing
 * to waiting, ready and spawned. Input changes only the two indices and the portrait; a hero is
 * held once it is passed to the slot's SetSelected. Whenever a hold or a state changes, the other
 * choosing pickers are checked through the world's SelectionRegistry, so the hold has to be set or
 * dropped before that check runs. Go hands the chosen variant over and spawns the player if the
 * stage is in play.
 */
#include "game/input/selection/GameplayCharacterSelect.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/character/CharacterSelectSO.h"
#include "game/character/ColorVariants.h"
#include "game/input/SlotManager.h"
#include "game/input/selection/SelectionRegistry.h"
#include "game/stage/GameManager.h"
#include "game/stage/PlayerSlot.h"
#include "game/ui/FeedbackPlayer.h"

namespace UI {

ENGINE_REGISTER_CLASS(GameplayCharacterSelect, "UI.GameplayCharacterSelect");

Engine::RectTransform* SelectArrows::ArrowGraphic() const { return arrowGraphic.Get(); }
FeedbackPlayer* SelectArrows::ArrowFeedback() const { return arrowFeedback.Get(); }

void SelectArrows::VisitFields(Engine::FieldVisitor& v) {
  v.Field("arrowGraphic", arrowGraphic);
  v.Field("arrowFeedback", arrowFeedback);
}

void GameplayCharacterSelect::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("slotManager", slotManager);
  v.Field("portrait", portrait);
  v.Field("arrows", arrows);
  v.Field("index", index);
  v.Field("variantIndex", variantIndex);
}

std::vector<GameplayCharacterSelect*> GameplayCharacterSelect::selectCharacters(Engine::World& world) {
  std::vector<GameplayCharacterSelect*> out;
  for (auto& r : SelectionRegistry::Of(world).selectCharacters)
    if (GameplayCharacterSelect* s = r.Get()) out.push_back(s);
  return out;
}

SlotManager* GameplayCharacterSelect::Slot() const { return slotManager.Get(); }

void GameplayCharacterSelect::Awake() {
  SelectionRegistry::Of(*world()).selectCharacters.emplace_back(this);
  if (!slotManager) slotManager = GetComponentInParent<SlotManager>(true);
  // Comes after the slot lookup, since the portrait is found through the slot's roster.
  SetUpButton();
}

void GameplayCharacterSelect::OnDestroy() {
  auto& list = SelectionRegistry::Of(*world()).selectCharacters;
  // References whose picker is gone are dropped along with this one.
  std::erase_if(list, [this](const Engine::Ref<GameplayCharacterSelect>& r) { return !r.Get() || r.Get() == this; });
}

const std::vector<std::shared_ptr<Core::Character::CharacterSelectSO>>* GameplayCharacterSelect::Roster() const {
  SlotManager* slot = Slot();
  if (!slot) return nullptr;
  // The card's roster wins over the slot's own list. The pointer leads into the slot or its card,
  // so fetch it anew for each use.
  return slot->HasCard() ? &slot->Card().CharactersSO : &slot->charactersSO;
}

// Null for an index outside the roster, so callers may pass indices unchecked.
std::shared_ptr<Core::Character::CharacterSelectSO> GameplayCharacterSelect::Entry(int i) const {
  const auto* roster = Roster();
  if (!roster || i < 0 || i >= static_cast<int>(roster->size())) return nullptr;
  return (*roster)[i];
}

bool GameplayCharacterSelect::IsSelecting() const {
  SlotManager* slot = Slot();
  return slot && slot->HasCard() && slot->Card().State == SelectState::Selecting;
}

void GameplayCharacterSelect::SetUpButton() {
  auto entry = Entry(index);
  if (!entry) return;
  const auto& variants = entry->character;
  // SetIndexes and the scene fields store any number, so the range is checked here; a bad one
  // leaves the portrait as it was.
  if (variantIndex < 0 || variantIndex >= static_cast<int>(variants.size())) return;
  const auto& so = variants[variantIndex].characterVariant;
  if (Engine::Image* image = portrait.Get(); image && so) image->sprite = so->portrait;
}

void GameplayCharacterSelect::OnEnable() {
  SlotManager* slot = Slot();
  if (!slot || !slot->HasCard()) return;
  CharacterCard& card = slot->Card();
  if (card.Selected) {
    // The cursor goes back to the hero the slot held, with a negative result taken as 0. The hold
    // is dropped only afterwards, because the lookup needs the card's Selected.
    index = std::max(0, slot->GetCharacerIndex(card.Selected.get()));
    slot->SetSelected(nullptr);
  }
  const auto* roster = Roster();
  const int n = roster ? static_cast<int>(roster->size()) : 0;
  for (int k = 0; k < n; ++k) {
    // Starts at the current hero and wraps around: index 3 of 5 tries 3, 4, 0, 1, 2.
    const int i = (index + k) % n;
    if (CanBeSelected(i)) {
      index = i;
      SetUpButton();
      break;
    }
  }
  if (CanBeSelected(index)) SetUpButton();
  else InputDirection({1, 0});
}

bool GameplayCharacterSelect::CanBeSelected(int i) const {
  auto entry = Entry(i);
  return entry && !SlotManager::CharacterIsInUse(*world(), entry.get());
}

void GameplayCharacterSelect::HighlightDefault() {
  index = 0;
  variantIndex = 0;
}

void GameplayCharacterSelect::InputDirection(Engine::Vector2 direction) {
  if (!IsSelecting()) return;
  // On a diagonal the hero step goes first and resets the variant to 0, so the variant step counts
  // from the new hero's first one.
  if (direction.x != 0) CharacterSelection(direction.x);
  if (direction.y != 0) VariantsSelection(direction.y);
}

void GameplayCharacterSelect::PlayArrow(int arrow) {
  // Callers pass 0 for left or 1 for right; a list too short for it plays nothing.
  if (arrow >= static_cast<int>(arrows.size())) return;
  if (FeedbackPlayer* f = arrows[arrow].ArrowFeedback()) f->PlayFeedbacks();
}

void GameplayCharacterSelect::CharacterSelection(float x) {
  variantIndex = 0;
  const auto* roster = Roster();
  const int n = roster ? static_cast<int>(roster->size()) : 0;
  if (n < 2) return;
  const int step = x > 0 ? 1 : -1;
  int candidate = index + step;
  // Each other hero is tried once: with none free the choice stays.
  for (int tries = n - 1; tries > 0; --tries, candidate += step) {
    // Compared before wrapping, so a first step right from index 3 of 4 gives candidate 4 and the
    // right arrow, and only then becomes 0.
    PlayArrow(candidate >= index ? 1 : 0);
    if (candidate < 0) candidate = n - 1;
    else if (candidate >= n) candidate = 0;
    if (CanBeSelected(candidate)) {
      index = candidate;
      SetUpButton();
      return;
    }
  }
}

void GameplayCharacterSelect::VariantsSelection(float y) {
  auto entry = Entry(index);
  const int n = entry ? static_cast<int>(entry->character.size()) : 0;
  if (n < 2) return;
  int candidate = variantIndex;
  // Each other variant is tried once, and the candidate moves on past locked ones. With 3
  // variants, going down from 0 gives -1, wrapped to 2; if that is locked, 1 is next. With all
  // others locked the choice stays.
  for (int tries = n - 1; tries > 0; --tries) {
    candidate += y > 0 ? 1 : -1;
    if (candidate < 0) candidate = n - 1;
    else if (candidate >= n) candidate = 0;
    const auto& so = entry->character[candidate].characterVariant;
    // An entry without a characterVariant does not count as locked: it can be chosen, but the
    // portrait then keeps its earlier sprite.
    if (so && Core::IsLockedColorSet(so->colorVariants.get())) continue;
    variantIndex = candidate;
    SetUpButton();
    return;
  }
}

void GameplayCharacterSelect::Submit() {
  SlotManager* slot = Slot();
  if (!slot || slot->IsBlocked() || !IsSelecting()) return;
  auto* gm = dynamic_cast<Core::GameManager*>(slot->manager());
  // A test stage skips the wait for spawning and goes on to Ready and Go at once.
  if (gm && gm->IsTestStage()) {
    // Held before StartReady, whose CheckHighlight moves other choosing pickers off heroes in use.
    slot->SetSelected(Entry(index));
    StartReady();
    Go(false);
    return;
  }
  StartWaitingForSpawn();
}

void GameplayCharacterSelect::Cancel() {
  SlotManager* slot = Slot();
  if (!slot || slot->Card().State != SelectState::WaitingForSpawn) return;
  // Given up before StartSelecting, so that its CheckHighlight no longer counts the hero as held
  // by this slot.
  slot->SetSelected(nullptr);
  StartSelecting();
}

void GameplayCharacterSelect::StartSelecting() {
  if (SlotManager* slot = Slot()) slot->Card().StartSelecting();
  CheckHighlight(*world());
}

void GameplayCharacterSelect::StartReady() {
  if (SlotManager* slot = Slot()) slot->Card().StartReady();
  CheckHighlight(*world());
}

void GameplayCharacterSelect::StartWaitingForSpawn() {
  SlotManager* slot = Slot();
  if (!slot) return;
  // Held first, so the pickers moved off this index below cannot settle on the same hero again.
  slot->SetSelected(Entry(index));
  slot->Card().StartWaitingForSpawn();
  RemoveSelectingDuplicates();
}

void GameplayCharacterSelect::StartSpawned() {
  if (SlotManager* slot = Slot()) slot->Card().StartSpawned();
}

void GameplayCharacterSelect::Go(bool isReconnected) {
  SlotManager* slot = Slot();
  if (!slot) return;
  if (auto entry = Entry(index)) {
    // The variant is recorded under the slot's index. With a variant out of range the hero is
    // still selected, and the entry's current selection is left alone.
    if (variantIndex >= 0 && variantIndex < static_cast<int>(entry->character.size()))
      entry->SetCurrentSelection(slot->index, entry->character[variantIndex]);
    slot->SetSelected(entry);
  }
  // If `index` gives no entry, a hero selected earlier is enough to go on; with neither, nothing
  // happens.
  if (!slot->Card().Selected) return;
  slot->Go();
  auto* gm = dynamic_cast<Core::GameManager*>(slot->manager());
  // Outside play the slot has only had its Go call, and no spawn is asked for here.
  if (gm && gm->InPlay) slot->SpawnOrResp(isReconnected);
}

void GameplayCharacterSelect::Ready(bool isReconnected) {
  StartReady();
  Go(isReconnected);
}

void GameplayCharacterSelect::Free() {
  SlotManager* slot = Slot();
  if (!slot) return;
  CharacterCard& card = slot->Card();
  // Cards in these two states keep their indices and state.
  if (card.StateIsOneOf({SelectState::Inactive, SelectState::WaitingForConnect})) return;
  index = 0;
  variantIndex = 0;
  // Without lives left the card becomes dead instead of inactive; a card with no player slot
  // becomes inactive.
  if (card.Slot && card.Slot->Lives() <= 0) card.StartDead();
  else card.StartInactive();
}

void GameplayCharacterSelect::EnableArrows(bool enable) {
  // Without both arrows in the list, none is switched.
  if (arrows.size() < 2) return;
  for (auto& a : arrows)
    if (Engine::RectTransform* g = a.ArrowGraphic()) g->gameObject()->SetActive(enable);
}

void GameplayCharacterSelect::SetIndexes(int character, int variant) {
  index = character;
  variantIndex = variant;
}

void GameplayCharacterSelect::RemoveSelectingDuplicates() {
  // No state test is needed here, as InputDirection ignores pickers that are not selecting.
  for (GameplayCharacterSelect* s : selectCharacters(*world()))
    if (s != this && s->index == index) s->InputDirection({1, 0});
}

// Moving a cursor holds nothing, so two choosing pickers may rest on the same free hero until one
// of them confirms.
void GameplayCharacterSelect::CheckHighlight(Engine::World& world) {
  for (GameplayCharacterSelect* s : selectCharacters(world)) {
    if (!s->IsSelecting()) continue;
    if (s->CanBeSelected(s->index)) s->SetUpButton();
    else s->InputDirection({1, 0});
  }
}

namespace {
GameplayCharacterSelect* PickerOf(Engine::World& world, int player) {
  SlotManager* slot = SlotManager::GetSlot(world, player);
  if (!slot || !slot->HasCard() || slot->Card().State == SelectState::Inactive) return nullptr;
  // The cast gives null when the slot's picker is of another class, and SetSpawned and SetReady
  // then do nothing.
  return dynamic_cast<GameplayCharacterSelect*>(slot->GameplayCharacterSelect());
}
}  // namespace

void GameplayCharacterSelect::SetSpawned(Engine::World& world, int player) {
  if (GameplayCharacterSelect* s = PickerOf(world, player)) s->StartSpawned();
}

void GameplayCharacterSelect::SetReady(Engine::World& world, int player) {
  if (GameplayCharacterSelect* s = PickerOf(world, player)) s->StartReady();
}

}  // namespace UI
