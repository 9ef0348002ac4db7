/*
 * Runs one player slot: it holds the slot's card, takes and gives up an input, and spawns, revives
 * and saves the hero behind it. Awake builds the card and enters the slot in the world's
 * SlotRegistry, and GetSlots hands that list out in index order. A join passes through
 * AddController, a choice through SetSelected and Go, and SpawnOrResp starts the routine that
 * brings the hero into the stage. ClearSlot undoes a join. The stage change registry calls the
 * slot when a stage starts, plays or is about to change.
 */
#include "game/input/SlotManager.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/PlayerInput.h"
#include "engine/routines/Waits.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "game/character/CharacterSelectSO.h"
#include "game/character/Controller.h"
#include "game/character/Unit.h"
#include "game/combat/DyingHandler.h"
#include "game/core/streaming/AnimatorManager.h"
#include "game/character/BaseCharacterStats.h"
#include "game/input/selection/GameplayCharacterSelect.h"
#include "game/input/selection/UIPlayerSelection.h"
#include "game/ui/WidgetHelpers.h"
#include "game/input/InputManager.h"
#include "game/input/PlayerSelect.h"
#include "game/input/SlotRegistry.h"
#include "game/progression/PointsCounter.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/Stage.h"
#include "game/stage/StageSO.h"
#include "game/character/CharacterServices.h"
#include "game/progression/DifficultyLevel.h"

namespace UI {

ENGINE_REGISTER_CLASS(SlotManager, "UI.SlotManager");

namespace {
IPauseMenu* PauseOf(const Engine::World& w) { return w.services().Get<IPauseMenu>(); }
}  // namespace

SlotManager::SlotManager() = default;

// Carries over only the set-up values, the same fields VisitFields names, and of the two events
// only their calls. The card, timer, panel and registry hooks are left out, so a clone builds and
// registers its own in Awake. A new serialised field has to be added in both places.
SlotManager::SlotManager(const SlotManager& o)
    : Engine::Component(o),
      index(o.index),
      charactersSO(o.charactersSO),
      AllowDuplicates(o.AllowDuplicates),
      onSelecting(Core::SceneEvent{o.onSelecting.calls, {}}),
      OnSelect(Core::SceneEvent{o.OnSelect.calls, {}}),
      waitText(o.waitText),
      gameplayCharacterSelect(o.gameplayCharacterSelect),
      playerColor(o.playerColor),
      _timeToWait(o._timeToWait) {}

SlotManager::~SlotManager() = default;

void SlotManager::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("index", index);
  v.Field("charactersSO", charactersSO);
  v.Field("AllowDuplicates", AllowDuplicates);
  v.Field("onSelecting", onSelecting);
  v.Field("OnSelect", OnSelect);
  v.Field("waitText", waitText);
  v.Field("gameplayCharacterSelect", gameplayCharacterSelect);
  v.Field("playerColor", playerColor);
  v.Field("_timeToWait", _timeToWait);
}

IGameplayCharacterSelect* SlotManager::GameplayCharacterSelect() const { return gameplayCharacterSelect.Get(); }

UIPlayerSelection* SlotManager::UIPlayerSelect() const { return UIPlayerSelect_.Get(); }

SlotManager* SlotManager::SetUIPlayerSelect(UIPlayerSelection* panel) {
  if (!panel || panel->PlayerIndex() != index) return nullptr;
  UIPlayerSelect_ = panel;
  return this;
}

Core::IGameManager* SlotManager::manager() const {
  // Null means there is no game in play, which ClearSlot takes as the menu.
  return world() ? world()->services().Get<Core::IGameManager>() : nullptr;
}

Core::StageChangeRegistry::Action SlotManager::Hook(void (SlotManager::*fn)(), const char* name) {
  // Builds the action afresh from the same method and name each time, so RemoveHooks can name what
  // Awake registered without storing it.
  return Core::StageChangeRegistry::Action(this, fn, name);
}

void SlotManager::Awake() {
  if (!gameplayCharacterSelect) gameplayCharacterSelect = GetComponentInChildren<UI::GameplayCharacterSelect>(true);
  card_ = std::make_unique<CharacterCard>(gameplayCharacterSelect.Get(), charactersSO, this);
  card_->PlayerColor = playerColor;
  auto& reg = SlotRegistry::Of(*world());
  reg.slots.emplace_back(this);
  card_->Slot = std::make_shared<Core::PlayerSlot>(index, std::make_shared<Core::PointsCounter>());
  reg.isSorted = false;
  // One slot answers the game manager's calls for all of them.
  if (!world()->services().Get<Core::ISlotManager>()) world()->services().Provide<Core::ISlotManager>(this);
  if (auto* registry = Core::StageChangeRegistry::Instance()) {
    registry->RegisterOnStageStart(Hook(&SlotManager::ReSetSlot, "ReSetSlot"), startOrder);
    registry->RegisterOnStagePlay(Hook(&SlotManager::Respawn, "Respawn"), startOrder);
    registry->RegisterBeforeStageChange(Hook(&SlotManager::SaveStage, "SaveStage"), startOrder);
    // The order numbers belong to the registration: RemoveHooks repeats startOrder and startOrder
    // + 10, and a change here must be made there too.
    registry->RegisterBeforeStageChange(Hook(&SlotManager::DestroyUnit, "DestroyUnit"), startOrder + 10);
    hooked_ = true;
  }
  if (waitText) waitText->SetActive(false);
}

void SlotManager::RemoveHooks() {
  if (!hooked_) return;
  hooked_ = false;
  if (auto* registry = Core::StageChangeRegistry::Instance()) {
    registry->RemoveFromOnStageStart(Hook(&SlotManager::ReSetSlot, "ReSetSlot"), startOrder, false);
    registry->RemoveFromOnStagePlay(Hook(&SlotManager::Respawn, "Respawn"), startOrder, false);
    registry->RemoveFromBeforeStageChange(Hook(&SlotManager::SaveStage, "SaveStage"), startOrder, false);
    registry->RemoveFromBeforeStageChange(Hook(&SlotManager::DestroyUnit, "DestroyUnit"), startOrder + 10, false);
  }
}

void SlotManager::OnDestroy() {
  RemoveHooks();
  world()->services().WithdrawAll(this);
  // From here on ClearSlot returns at once, so a player leaving this slot during teardown touches
  // neither the card nor the pickers.
  isBeingDestroyed_ = true;
}

void SlotManager::Update() {
  // Time adds up only while the slot waits for its player, and stops once _timeToWait is reached.
  // With 10, the last step starts below 10 and may end slightly above.
  if (card_ && card_->State == SelectState::WaitingForConnect && _waitingTimer < _timeToWait)
    _waitingTimer += Engine::Time::deltaTime();
}

// ---- the slots of a world --------------------------------------------------------------------

void SlotManager::Sort(Engine::World& world) {
  auto& reg = SlotRegistry::Of(world);
  // Dead entries go first, since the comparison reads both slots.
  std::erase_if(reg.slots, [](const Engine::Ref<SlotManager>& s) { return !s.Get(); });
  std::stable_sort(reg.slots.begin(), reg.slots.end(),
                   [](const Engine::Ref<SlotManager>& a, const Engine::Ref<SlotManager>& b) { return a->index < b->index; });
  reg.isSorted = true;
}

std::vector<SlotManager*> SlotManager::GetSlots(Engine::World& world) {
  auto& reg = SlotRegistry::Of(world);
  // Sorting waits until a list is asked for, so several slots waking together cost one sort.
  if (!reg.isSorted) Sort(world);
  std::vector<SlotManager*> out;
  for (auto& s : reg.slots)
    if (SlotManager* m = s.Get()) out.push_back(m);
  return out;
}

SlotManager* SlotManager::GetSlot(Engine::World& world, int playerIndex) {
  for (auto& s : SlotRegistry::Of(world).slots)
    if (SlotManager* m = s.Get(); m && m->index == playerIndex) return m;
  return nullptr;
}

SlotManager* SlotManager::GetSlot(Engine::World& world, const Engine::PlayerInput* player) {
  // The test of `player` matters: a null one would otherwise match the first slot without an
  // input.
  for (auto& s : SlotRegistry::Of(world).slots)
    if (SlotManager* m = s.Get(); m && player && m->Card().Input.Get() == player) return m;
  return nullptr;
}

bool SlotManager::SlotIsFree() const {
  // Free here means without a unit; a player may already hold the slot and be choosing.
  // SlotManagerIsFree asks for no input as well.
  const auto& slot = card_->Slot;
  return !slot || !slot->Unit();
}

bool SlotManager::SlotManagerIsFree(const SlotManager& slot) { return !slot.Card().Input.Get() && slot.SlotIsFree(); }

bool SlotManager::SlotManagerIsFreeWithLives(const SlotManager& slot) {
  return SlotManagerIsFree(slot) && slot.Card().Slot && slot.Card().Slot->Lives() > 0;
}

SlotManager* SlotManager::GetFirstFreeSlot(Engine::World& world, bool withLives) {
  auto& reg = SlotRegistry::Of(world);
  if (reg.slotsBlocked || reg.slots.empty()) return nullptr;
  const auto slots = GetSlots(world);
  // In play a slot waiting for its player goes before a free one with a lower index, whatever
  // withLives says. With slot 0 free and slot 1 WaitingForConnect the answer is slot 1; in the
  // menu, with withLives false, it is slot 0.
  if (world.services().Get<Core::IGameManager>())
    for (SlotManager* s : slots)
      if (s->Card().State == SelectState::WaitingForConnect) return s;
  for (SlotManager* s : slots)
    if (withLives ? SlotManagerIsFreeWithLives(*s) : SlotManagerIsFree(*s)) return s;
  return nullptr;
}

bool SlotManager::CharacterIsInUse(Engine::World& world, const Core::Character::CharacterSelectSO* character) {
  // AllowDuplicates is read from the slot that has the hero, so such a slot never stands in
  // another's way.
  for (SlotManager* s : GetSlots(world))
    if (!s->AllowDuplicates && character && s->Card().Selected.get() == character) return true;
  return false;
}

bool SlotManager::CanContinueGame(Engine::World& world) {
  const auto* spawner = world.services().Get<IPlayerSpawner>();
  const bool inPlay = world.services().Get<Core::IGameManager>() && spawner && spawner->IsInPlay();
  for (SlotManager* s : GetSlots(world)) {
    // In play a slot waiting to spawn is not enough to go on, only a spawned one is; outside play
    // both count.
    const SelectState st = s->Card().State;
    if (st == SelectState::Spawn || (!inPlay && st == SelectState::WaitingForSpawn)) return true;
  }
  return false;
}

bool SlotManager::IsWaiting(Engine::World& world) { return SlotRegistry::Of(world).isWaiting; }

void SlotManager::SetWaitAll(Engine::World& world, bool wait) {
  for (SlotManager* s : GetSlots(world)) s->ShowWait(wait);
}

void SlotManager::SetWaitDelay(bool wait, float delay) {
  for (SlotManager* s : GetSlots(*world())) s->ShowWaitDelayed(wait, delay);
}

void SlotManager::DisconnectFromSlot(int playerIndex) { PlayerSelect::DisconnectFromSlot(*world(), playerIndex); }

void SlotManager::DisconnectAllPlayers(bool waitForInput) {
  PlayerSelect::DisconnectAllPlayers(*world(), waitForInput);
}

std::vector<Core::SlotCard> SlotManager::Cards() const {
  std::vector<Core::SlotCard> cards;
  for (SlotManager* s : GetSlots(*world())) {
    // The place in the list is the slot's index, so gaps get a default card: indexes 0 and 2 give
    // three entries. Negative indexes have no place and are skipped.
    if (s->index < 0) continue;
    if (cards.size() <= static_cast<size_t>(s->index)) cards.resize(static_cast<size_t>(s->index) + 1);
    const CharacterCard& c = s->Card();
    // The cast needs SlotCardState to keep the same numbers as SelectState.
    cards[static_cast<size_t>(s->index)] = {static_cast<Core::SlotCardState>(c.State), c.Slot ? c.Slot->Lives() : 0};
  }
  return cards;
}

bool SlotManager::SlotsBlocked(Engine::World& world) { return SlotRegistry::Of(world).slotsBlocked; }
void SlotManager::SetSlotsBlocked(Engine::World& world, bool blocked) { SlotRegistry::Of(world).slotsBlocked = blocked; }
bool SlotManager::SavingBlocked(Engine::World& world) { return SlotRegistry::Of(world).savingBlocked; }
void SlotManager::SetSavingBlocked(Engine::World& world, bool blocked) {
  SlotRegistry::Of(world).savingBlocked = blocked;
}

void SlotManager::RestoreStage(Engine::World& world) {
  for (SlotManager* s : GetSlots(world)) s->Card().RestoreStage();
}

void SlotManager::RestoreStageAfterLose(Engine::World& world) {
  // The order counts. The cards are restored, then the players are reset and the last active one
  // takes the first free slot, and only then is the first slot marked as spawned, which a later
  // disconnect would undo.
  RestoreStage(world);
  PlayerSelect::ResetSlotsAndConnectLastActive(world);
  const auto slots = GetSlots(world);
  if (!slots.empty()) slots.front()->Card().StartSpawned();
  // LastSelected outlives a cleared choice, since SetSelected only overwrites it with a real hero.
  for (SlotManager* s : slots)
    if (!s->Card().Selected) s->Card().Selected = s->Card().LastSelected;
}

void SlotManager::ResetStage(Engine::World& world) {
  for (SlotManager* s : GetSlots(world))
    if (s->Card().Slot) s->Card().Slot->ResetStage();
}

void SlotManager::NextLevel(Engine::World& world) {
  // Time, stage and difficulty values are the same for every slot, so they are gathered once. Each
  // slot with a unit and points then gets a copy with its own hero's move count.
  Core::PointsCounter::LevelEnd end;
  if (auto* gm = world.services().Get<Core::IGameManager>()) end.time = gm->LevelTime(end.finished);
  if (auto* stage = world.FindObjectOfType<Core::Stages::Stage>(); stage && stage->stageSO) {
    end.anticipatedTime = stage->stageSO->AnticipatedTime();
    end.levelTimeBonus = stage->stageSO->LevelTimeBonus();
  }
  if (auto* difficulty = world.services().Get<Core::Character::IDifficultyService>())
    end.difficultyMultiplier = difficulty->SelectedDifficultyLevel().ScoreMultiplier();
  for (SlotManager* s : GetSlots(world))
    if (s->Card().Slot && s->Card().Slot->Points() && !s->SlotIsFree()) {
      Core::PointsCounter::LevelEnd mine = end;
      mine.hasHero = s->Card().Selected != nullptr;
      if (mine.hasHero) mine.moveCount = s->Card().Selected->MoveCount();
      s->Card().Slot->Points()->LevelCompleted(mine);
      Engine::Log::Info("Slot {}: level completed with {} points", s->index, s->Card().Slot->PointsAmount());
    }
}

void SlotManager::OnSectionCompleted(Engine::World& world) {
  const auto slots = GetSlots(world);
  // Slots whose wait may be released are given up before the heroes waiting to spawn are sent in;
  // the second loop reads the states again.
  for (SlotManager* s : slots)
    if (s->Card().State == SelectState::WaitingForConnect && s->CanBeReleased()) s->ClearSlot(false, true);
  for (SlotManager* s : slots)
    if (s->Card().State == SelectState::WaitingForSpawn)
      if (IGameplayCharacterSelect* picker = s->GameplayCharacterSelect()) {
        picker->StartReady();
        picker->Go(s->Card().IsReconnected);
      }
}

void SlotManager::RemoveAllInputs(Engine::World& world) {
  for (SlotManager* s : GetSlots(world)) s->ClearSlot(false, true);
}

void SlotManager::ResetStaticField(Engine::World& world) { SlotRegistry::Of(world).slotsBlocked = false; }

// ---- one slot ------------------------------------------------------------------------------

bool SlotManager::IsBlocked() const {
  // The shared wait blocks every slot; an open pause menu blocks those whose card is not in Spawn.
  const IPauseMenu* pause = PauseOf(*world());
  return IsWaiting(*world()) || (pause && pause->IsActive() && card_->State != SelectState::Spawn);
}

void SlotManager::AddController(Engine::PlayerInput* input) {
  card_->Input = input;
  // Stays after RemoveInput has emptied Input, so the card still knows who held it.
  card_->PreviousInput = input;
  // The player is back: an old wait must never clear the returning player.
  _waitingTimer = 0;
  // A waiting card keeps its state, which OnJoinLeaveGameplay reads right after connecting to tell
  // a returning player.
  if (card_->State != SelectState::WaitingForConnect) card_->StartAwaiting();
}

void SlotManager::ClearSlot(bool waitForInput, bool decommision) {
  if (isBeingDestroyed_) return;
  Release();
  _waitingTimer = 0;
  // The unit may already be gone (its stage was left, it was destroyed): only a live one is told.
  if (decommision && card_->Slot)
    if (Core::Character::Unit* unit = card_->Slot->Unit())
      if (auto* dying = dynamic_cast<Core::DyingHandler*>(unit->MyDyingHandler())) dying->Decommission();
  RemoveInput(waitForInput);
  if (waitText) waitText->SetActive(false);
  // Read after RemoveInput, which may just have set the card waiting for its player: such a slot
  // frees its gameplay picker even without a game manager.
  if (manager() || card_->State == SelectState::WaitingForConnect) {
    if (IGameplayCharacterSelect* picker = GameplayCharacterSelect()) picker->Free();
  } else if (UIPlayerSelection* panel = UIPlayerSelect()) {
    panel->Free();
  }
  if (decommision) card_->StartDead();
}

void SlotManager::RemoveInput(bool waitForInput) {
  // A spawned player with lives left keeps the slot's record: with waitForInput the card waits for
  // the player from a timer of 0, without it the card goes inactive. With 0 lives, or in another
  // state, the record is cleared and the card awaits a new player.
  const bool hasLives = card_->Slot && card_->Slot->Lives() > 0;
  if (card_->State == SelectState::Spawn && hasLives) {
    card_->Input.Reset();
    if (waitForInput) {
      _waitingTimer = 0;
      card_->StartWaitingForConnect();
    } else {
      card_->StartInactive();
    }
    return;
  }
  if (card_->Slot) card_->Slot->ClearSlot();
  if (waitText) waitText->SetActive(false);
  card_->Input.Reset();
  card_->StartAwaiting();
}

void SlotManager::SetSelected(std::shared_ptr<Core::Character::CharacterSelectSO> character) {
  // Choosing the same hero again must not load or register anything. Null is allowed: it empties
  // Selected and leaves LastSelected and registered_ alone.
  if (character == card_->Selected) return;
  Register(character);
  if (character) card_->LastSelected = character;
  card_->Selected = std::move(character);
}

void SlotManager::Register(const std::shared_ptr<Core::Character::CharacterSelectSO>& character) {
  if (!character) return;
  // The hero's animator streams in while the player still chooses, so its spawn does not wait.
  if (auto* streaming = Core::AnimatorManager::Instance(); streaming && !character->Animator().empty())
    streaming->LoadAnimator(Engine::AssetReference(character->Animator()));
  // Shared ownership keeps the hero's data alive until Release or until the next hero is
  // registered.
  registered_ = character;
}

void SlotManager::Release() { registered_.reset(); }

int SlotManager::GetCharacerIndex(const Core::Character::CharacterSelectSO* character) const {
  for (size_t i = 0; i < charactersSO.size(); ++i)
    if (charactersSO[i].get() == character) return static_cast<int>(i);
  return -1;
}

void SlotManager::Go() {
  card_->StartReady();
  // The picker's ready look: the other choosing players move off the hero just taken.
  GameplayCharacterSelect::SetReady(*world(), index);
}

void SlotManager::SpawnOrResp(bool isReconnected) {
  if (!card_->Input.Get() || !card_->Selected) return;
  StartRoutine(SpawnRoutine(isReconnected));
}

Core::Character::Unit* SlotManager::InputUnit() const {
  // The hero is known by where the input object hangs: its parent carries the Unit. Once
  // DestroyUnit or a disconnect has moved the input elsewhere this finds no hero, and the next
  // SpawnRoutine asks for a new one.
  Engine::PlayerInput* input = card_->Input.Get();
  Engine::Transform* parent = input ? input->transform()->parent() : nullptr;
  return parent ? parent->gameObject()->GetComponent<Core::Character::Unit>() : nullptr;
}

Engine::Routine SlotManager::SpawnRoutine(bool isReconnected) {
  // A unit that still carries the input is revived in place; only without one is a new hero made.
  Core::Character::Unit* unit = InputUnit();
  if (unit) {
    // A hero brought back while held must not come back inside the holder's grab.
    unit->BreakFromGrapple();
    if (auto* anim = unit->GetComponent<Engine::Animator>()) anim->CrossFade("Spawn", 0);
  } else {
    unit = SpawnPlayer(isReconnected);
  }
  if (unit) {
    unit->SetEnabled(true);
    // A set piece may have carried the hero (a van, a lift): it is placed free in the stage.
    unit->transform()->SetParent(nullptr, true);
    if (auto* ctr = unit->GetComponent<Core::Character::Controller>())
      ctr->SetControllerBlocked(this, Core::Character::Controller::BlockMode::RemoveAllBlocks);
    // Looks the unit up through the input again, so a new hero is reset only when the spawner has
    // parented the input to it.
    RespawnPlayer(isReconnected);
    if (card_->State != SelectState::Inactive) card_->StartSpawned();
  }
  co_await Engine::NextFrame();
}

Core::Character::Unit* SlotManager::SpawnPlayer(bool isReconnected) {
  auto* spawner = world()->services().Get<IPlayerSpawner>();
  if (!spawner) return nullptr;
  Core::Character::Unit* unit = spawner->SpawnSlotPlayer(*card_, card_->Input.Get(), isReconnected);
  // The reconnected mark counts for one spawn; it is dropped even when the spawner gives no unit.
  card_->IsReconnected = false;
  return unit;
}

void SlotManager::RespawnPlayer(bool isReconnected) {
  Engine::PlayerInput* input = card_->Input.Get();
  if (!input) return;
  if (Core::Character::Unit* unit = InputUnit()) {
    if (card_->Slot) card_->Slot->ReSetPlayer(unit, input, isReconnected);
    if (Core::IGameManager* gm = manager()) gm->RespawnPlayer(unit);
  }
  StartRoutine(SwitchToGameplayNextFrame(input));
}

Engine::Routine SlotManager::SwitchToGameplayNextFrame(Engine::Ref<Engine::PlayerInput> input) {
  co_await Engine::NextFrame();
  const IPauseMenu* pause = PauseOf(*world());
  // The input may be gone after a frame, so the reference is read again. With the pause menu open
  // it stays on the map it has.
  if (Engine::PlayerInput* p = input.Get(); p && !(pause && pause->IsActive())) p->SwitchCurrentActionMap(GameplayMap);
}

void SlotManager::ReSetSlot() {
  // The stage's game manager holds this slot's record, not one of its own.
  if (Core::IGameManager* gm = manager(); gm && card_->Slot) gm->SetSlot(index, card_->Slot);
  // The record is handed over above even for a slot without a hero; the rest concerns only a
  // player whose unit still exists.
  if (!card_->Selected) return;
  if (card_->Input.Get() && card_->Slot && card_->Slot->Unit()) {
    card_->StartReady();
    if (auto* stats = card_->Slot->Unit()->MyStats()) stats->ResetValues();
    if (waitText) waitText->SetActive(false);
  }
}

void SlotManager::SaveStage() {
  if (!SlotRegistry::Of(*world()).savingBlocked && card_->Slot) card_->Slot->SaveStage();
}

void SlotManager::DestroyUnit() {
  Engine::PlayerInput* input = card_->Input.Get();
  if (!input || !card_->Selected) return;
  Core::Character::Unit* unit = InputUnit();
  if (!unit) return;
  auto* im = world()->services().Get<InputManager>();
  // The input hangs under the unit, so it is moved out before the unit's object is destroyed, or
  // it would go with it.
  input->transform()->SetParent(im ? im->transform() : nullptr, false);
  world()->Destroy(unit->gameObject());
}

void SlotManager::ShowWait(bool wait) {
  if (auto* stage = world()->FindObjectOfType<Core::Stages::Stage>())
    if (stage->stageSO && stage->stageSO->name() == "TestStage") return;
  bool anySpawned = false;
  for (SlotManager* s : GetSlots(*world())) anySpawned |= s->Card().State == SelectState::Spawn;
  // Waiting needs somebody in play to wait for: `wait` true with cards in Awaiting and Ready gives
  // false, with one in Spawn it gives true.
  SlotRegistry::Of(*world()).isWaiting = wait && anySpawned;
}

void SlotManager::ShowWaitDelayed(bool wait, float delay) { StartRoutine(ShowWaitAfter(wait, delay)); }

Engine::Routine SlotManager::ShowWaitAfter(bool wait, float delay) {
  // The cards are looked at after the delay, not when the wait was asked for.
  co_await Engine::WaitForSeconds(delay);
  ShowWait(wait);
}

void SlotManager::Selecting() {
  if (IsBlocked()) return;
  onSelecting.Invoke();
}

void SlotManager::PlayerSpawned() { OnSelect.Invoke(); }

void SlotManager::PlayerSelected() {}

void SlotManager::ResetActivation() {}

void SlotManager::GrayedOut(bool grayedOut, bool showWait, bool dead) {
  if (waitText) waitText->SetActive(showWait);
  // `dead` counts only together with grayedOut: 1 is normal, 0.5 grayed, 0.25 grayed and dead. The
  // wait text follows showWait in every case.
  panelTint_ = !grayedOut ? 1.f : dead ? 0.25f : 0.5f;
}

void SlotManager::LogSlot() const {
  Engine::Log::Info("slot {}", card_->Slot ? card_->Slot->Index() : index);
}

}  // namespace UI
