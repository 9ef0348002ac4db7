/*
 * Turns the "UI" map actions of one player's input into joining, leaving, choosing and cancelling.
 * OnActionTriggered routes an action to its handler, and the handlers go through the slot held in
 * slot_ to whichever picker CurrentSelect returns. The presence of the IGameManager service
 * decides between the rules of play and those of the menu. Awake enters the object in the world's
 * SlotRegistry, whose list the static operations work on. When a player leaves in the open menu,
 * those in higher slots move down.
 */
#include "game/input/PlayerSelect.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputDevice.h"
#include "engine/input/PlayerInput.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/core/scenes/LoadingManager.h"
#include "game/input/InputManager.h"
#include "game/input/SlotManager.h"
#include "game/input/SlotRegistry.h"
#include "game/input/selection/UICharacterSelectButton.h"
#include "game/input/selection/UIPlayerSelection.h"
#include "game/progression/PointsCounter.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/Stage.h"
#include "game/stage/StageSO.h"
#include "game/stage/StageServices.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ServiceRegistry.h"

namespace UI {

ENGINE_REGISTER_CLASS(PlayerSelect, "UI.PlayerSelect");

namespace {
IPauseMenu* PauseOf(const Engine::World& w) { return w.services().Get<IPauseMenu>(); }
bool PauseOpen(const Engine::World& w) {
  const IPauseMenu* p = PauseOf(w);
  return p && p->IsActive();
}
}  // namespace

SlotManager* PlayerSelect::Slot() const { return slot_.Get(); }

Engine::PlayerInput* PlayerSelect::PlayerInput() const { return GetComponent<Engine::PlayerInput>(); }

IMenuCharacterSelection* PlayerSelect::MenuSelection() const {
  return world()->services().Get<IMenuCharacterSelection>();
}

// Null when no slot is held or the slot has no picker of the wanted kind, so callers check it.
// With a game manager in the world the slot's gameplay picker answers, otherwise its menu panel.
ICharacterSelect* PlayerSelect::CurrentSelect() const {
  SlotManager* slot = Slot();
  if (!slot) return nullptr;
  if (world()->services().Get<Core::IGameManager>()) return slot->GameplayCharacterSelect();
  return slot->UIPlayerSelect();
}

std::vector<PlayerSelect*> PlayerSelect::AllPlayerSelects(Engine::World& world) {
  // The pointers are copied out of the registry, so callers can disconnect or move players while
  // looping over the result. References whose object is gone are left out.
  std::vector<PlayerSelect*> live;
  for (const auto& r : SlotRegistry::Of(world).allPlayerSelects)
    if (PlayerSelect* p = r.Get()) live.push_back(p);
  return live;
}

PlayerSelect* PlayerSelect::LastActivePlayer(Engine::World& world) { return SlotRegistry::Of(world).lastActivePlayer.Get(); }

void PlayerSelect::Awake() {
  if (Engine::PlayerInput* input = PlayerInput()) {
    input->SwitchCurrentActionMap(UIMap);
    // The template's routing: the "UI" map's join, direction, select and cancel reach us.
    input->onActionTriggered.Add(Engine::Callback<const Engine::CallbackContext&>(
        this, &PlayerSelect::OnActionTriggered, "PlayerSelect.OnActionTriggered"));
    listening_ = true;
  }
  if (ICharacterSelect* s = CurrentSelect()) s->HighlightDefault();
  SlotRegistry::Of(*world()).allPlayerSelects.emplace_back(this);
}

void PlayerSelect::OnDestroy() {
  // The registry belongs to the world and stays, so both the last active entry and the list entry
  // of this object must go. The same sweep drops list entries that are already dead.
  auto& reg = SlotRegistry::Of(*world());
  if (reg.lastActivePlayer.Get() == this) reg.lastActivePlayer.Reset();
  std::erase_if(reg.allPlayerSelects, [this](const Engine::Ref<PlayerSelect>& r) { return !r.Get() || r.Get() == this; });
  if (listening_)
    if (Engine::PlayerInput* input = PlayerInput()) input->onActionTriggered.RemoveTarget(this);
}

void PlayerSelect::OnActionTriggered(const Engine::CallbackContext& ctx) {
  // Actions of any other map end here, even where a name matches one of those below.
  if (!ctx.action || !ctx.action->actionMap() || ctx.action->actionMap()->name() != UIMap) return;
  const std::string& name = ctx.action->name();
  if (name == "JoinLeave") OnJoinLeaveButton(ctx);
  else if (name == "Movement") ChangeCharacter(ctx);
  else if (name == "Select") SpawnCharacter(ctx);
  else if (name == "Cancel") Cancel(ctx);
}

bool PlayerSelect::SceneLoading() const { return Core::LoadingManager::IsLoading(); }

void PlayerSelect::OnJoinLeaveButton(const Engine::CallbackContext& ctx) {
  if (!ctx.performed()) return;
  if (!world()->services().Get<Core::IGameManager>()) OnJoinLeaveMenu();
  else OnJoinLeaveGameplay();
}

void PlayerSelect::OnJoinLeaveMenu() {
  // Joining and leaving count only while the selection menu is open. The same button does both,
  // depending on whether a slot is held.
  IMenuCharacterSelection* menu = MenuSelection();
  if (!menu || !menu->IsActive()) return;
  if (Slot()) DisconnectFromSlot(true, true);
  else ConnectToFirstFreeSlot();
  menu->RefreshPanels();
}

void PlayerSelect::OnJoinLeaveGameplay() {
  Engine::World& w = *world();
  // A player who holds a slot can only leave, and only while Selecting or WaitingForSpawn. With a
  // hero in play (Spawn) the button does nothing.
  if (SlotManager* slot = Slot()) {
    if (PauseOpen(w)) return;
    if (slot->Card().StateIsOneOf({SelectState::Selecting, SelectState::WaitingForSpawn})) DisconnectFromSlot(true, true);
    return;
  }
  // The input manager gets the first try, ahead of the pause check, so a connection it makes can
  // also happen while the game is paused.
  if (auto* im = w.services().Get<InputManager>(); im && im->TryConnectInputToSlot(this)) return;
  if (PauseOpen(w)) return;
  SlotManager* slot = SlotManager::GetFirstFreeSlot(w, false);
  // GetFirstFreeSlot was asked without regard to lives, so a slot at 0 lives can come back and is
  // refused here.
  if (!slot || SlotManager::IsWaiting(w) || !slot->Card().Slot || slot->Card().Slot->Lives() <= 0) return;
  ConnectToSlot(slot, false, false);
  // AddController leaves a WaitingForConnect card in that state and starts others awaiting. The
  // state after connecting therefore tells a returning player from a new one, who goes on to pick
  // a hero.
  if (slot->Card().State != SelectState::WaitingForConnect) {
    if (IGameplayCharacterSelect* picker = slot->GameplayCharacterSelect()) picker->StartSelecting();
  } else {
    TryStartWaitingForSpawn();
    Engine::Log::Error("Input manager couldn't connect to waiting slot, but player select could! {}", slot->index);
  }
}

void PlayerSelect::ConnectToSlot(SlotManager* slot, bool /*stealLife*/, bool isReconnected) {
  slot_ = slot;
  // A null slot, as ConnectToFirstFreeSlot passes when none is free, only empties slot_.
  if (!slot) return;
  slot->Card().IsReconnected = isReconnected;
  slot->AddController(PlayerInput());
  if (IMenuCharacterSelection* menu = MenuSelection(); menu && menu->IsActive()) menu->PlayerJoinedSlot(slot->index);
}

void PlayerSelect::ConnectToFirstFreeSlot() { ConnectToSlot(SlotManager::GetFirstFreeSlot(*world(), false), false, false); }

void PlayerSelect::DisconnectFromSlot(bool waitForInput, bool decommision) {
  SlotManager* slot = Slot();
  if (!slot) return;
  // The input object is first taken out from under the hero and put on the UI map, so that it no
  // longer depends on the hero and can send the join action again.
  Engine::PlayerInput* input = PlayerInput();
  auto* im = world()->services().Get<InputManager>();
  if (input) {
    input->transform()->SetParent(im ? im->transform() : nullptr, false);
    if (!input->currentActionMap() || input->currentActionMap()->name() != UIMap) input->SwitchCurrentActionMap(UIMap);
  }
  const int index = slot->index;
  slot->ClearSlot(waitForInput, decommision);
  slot_.Reset();
  if (IMenuCharacterSelection* menu = MenuSelection(); menu && menu->IsActive()) {
    SortSlotsHigherThan(*world(), index);
    menu->SlotCleared(index);
  }
}

bool PlayerSelect::OutsideBuiltScenes() const {
  const Engine::Scene* scene = gameObject()->scene();
  return !scene || scene->buildIndex() == -1;
}

bool PlayerSelect::NoContinues() const {
  const auto* mutators = Engine::ServiceRegistry::Find<Core::IMutatorSystem>(this);
  return mutators && mutators->NoContinues();
}

bool PlayerSelect::OnBonusStage() const {
  const auto* stage = world()->FindObjectOfType<Core::Stages::Stage>();
  return stage && stage->stageSO && stage->stageSO->IsBonusLevel();
}

void PlayerSelect::ChangeCharacter(const Engine::CallbackContext& ctx) {
  if (!ctx.started() || OutsideBuiltScenes() || !Slot()) return;
  if (ICharacterSelect* s = CurrentSelect()) s->InputDirection(ctx.ReadValue<Engine::Vector2>());
}

void PlayerSelect::SpawnCharacter(const Engine::CallbackContext& ctx) {
  if (!ctx.started() || OutsideBuiltScenes() || SceneLoading()) return;
  // Noted before the slot is looked at, so a player without a slot also becomes the last active
  // one, whom ResetSlotsAndConnectLastActive brings back.
  SlotRegistry::Of(*world()).lastActivePlayer = this;
  // A slot counts as free while it has no unit, so a player whose hero is in play selects nothing.
  if (Slot() && Slot()->SlotIsFree()) Select();
}

void PlayerSelect::Select() {
  SlotManager* slot = Slot();
  if (world()->services().Get<Core::IGameManager>()) {
    // Without continues a player who is out does not choose a way back in.
    if (NoContinues()) return;
    // On a bonus stage an awaiting slot raises no selecting event, though the press still reaches
    // the picker's Submit below.
    if (slot && slot->Card().State == SelectState::Awaiting && !OnBonusStage()) slot->Selecting();
  } else if (IMenuCharacterSelection* menu = MenuSelection(); !menu || !menu->IsActive()) {
    return;
  }
  if (ICharacterSelect* s = CurrentSelect()) s->Submit();
}

void PlayerSelect::Cancel(const Engine::CallbackContext& ctx) {
  if (!ctx.performed() || OutsideBuiltScenes() || SceneLoading()) return;
  ICharacterSelect* current = CurrentSelect();
  // With no picker to answer, cancelling backs out of the open menu and clears the slot of every
  // player that holds one.
  if (!current)
    if (IMenuCharacterSelection* menu = MenuSelection(); menu && menu->IsActive()) {
      menu->RaiseBack();
      ClearAllSlots(*world());
    }
  if (current) current->Cancel();
}

bool PlayerSelect::TryStartReady() {
  SlotManager* slot = Slot();
  IGameplayCharacterSelect* picker = slot ? slot->GameplayCharacterSelect() : nullptr;
  // CurrentSelect returns this picker only in play, so in the menu nothing starts and the result
  // is false.
  if (!picker || CurrentSelect() != picker) return false;
  picker->Ready(true);
  return true;
}

bool PlayerSelect::TryStartWaitingForSpawn() {
  SlotManager* slot = Slot();
  IGameplayCharacterSelect* picker = slot ? slot->GameplayCharacterSelect() : nullptr;
  if (!picker || CurrentSelect() != picker) return false;
  picker->StartWaitingForSpawn();
  return true;
}

void PlayerSelect::SpawnOrRespawn() {
  if (SlotManager* slot = Slot()) slot->SpawnOrResp(false);
}

void PlayerSelect::TestDisconnect() {
  if (auto* im = world()->services().Get<InputManager>()) im->Disconnect(this, PlayerInput());
}

// ---- static operations -------------------------------------------------------------------------

void PlayerSelect::DisconnectFromSlot(Engine::World& world, int playerIndex) {
  for (PlayerSelect* p : AllPlayerSelects(world))
    if (p->Slot() && p->Slot()->index == playerIndex) {
      p->DisconnectFromSlot(true, true);
      return;
    }
}

void PlayerSelect::DisconnectAllPlayers(Engine::World& world, bool waitForInput) {
  // Points are reset for slots nobody holds too, so this runs over the slots and not the players.
  for (SlotManager* s : SlotManager::GetSlots(world))
    if (s->Card().Slot && s->Card().Slot->Points()) s->Card().Slot->Points()->Reset();
  for (PlayerSelect* p : AllPlayerSelects(world))
    if (p->Slot()) p->DisconnectFromSlot(waitForInput, true);
}

void PlayerSelect::ResetSlotsAndConnectLastActive(Engine::World& world) {
  auto& reg = SlotRegistry::Of(world);
  // Without a last active player, the first one with a mouse among its devices stands in. When
  // there is none, the slots are left as they are.
  if (!reg.lastActivePlayer.Get())
    for (PlayerSelect* p : AllPlayerSelects(world))
      if (Engine::PlayerInput* in = p->PlayerInput())
        if (std::any_of(in->devices().begin(), in->devices().end(),
                        [](Engine::InputDevice* d) { return dynamic_cast<Engine::Mouse*>(d) != nullptr; })) {
          reg.lastActivePlayer = p;
          break;
        }
  Engine::Ref<PlayerSelect> last = reg.lastActivePlayer;
  if (!last.Get()) return;
  DisconnectAllPlayers(world, true);
  if (PlayerSelect* p = last.Get()) p->ConnectToFirstFreeSlot();
}

void PlayerSelect::ClearAllSlots(Engine::World& world) {
  for (PlayerSelect* p : AllPlayerSelects(world))
    if (p->Slot()) p->Slot()->ClearSlot(false, true);
}

void PlayerSelect::SortSlotsHigherThan(Engine::World& world, int playerIndex) {
  std::vector<PlayerSelect*> above;
  for (PlayerSelect* p : AllPlayerSelects(world))
    if (p->Slot() && p->Slot()->index > playerIndex) above.push_back(p);
  // All higher slots are freed before anyone moves, so one player can take a slot another one
  // held. ClearSlot leaves slot_ alone, which lets TransferCharacterToFirstSlot still find the old
  // panel. With slots 0, 1 and 2 held and 0 given up, 1 and 2 are cleared and their players take 0
  // and 1 in waking order.
  for (PlayerSelect* p : above) p->Slot()->ClearSlot(false, true);
  for (PlayerSelect* p : above) {
    // The hero moves first, while slot_ is still the old slot; connecting then overwrites slot_.
    TransferCharacterToFirstSlot(p);
    p->ConnectToFirstFreeSlot();
  }
  if (IMenuCharacterSelection* menu = world.services().Get<IMenuCharacterSelection>()) menu->RefreshPanels();
}

void PlayerSelect::TransferCharacterToFirstSlot(PlayerSelect* playerSelect) {
  if (!playerSelect || !playerSelect->Slot()) return;
  SlotManager* source = playerSelect->Slot();
  SlotManager* first = SlotManager::GetFirstFreeSlot(*playerSelect->world(), false);
  UIPlayerSelection* to = first ? first->UIPlayerSelect() : nullptr;
  UIPlayerSelection* from = source->UIPlayerSelect();
  if (!to || !from) return;
  // The old panel was just freed: its previous button is the hero its cursor stood on last.
  UICharacterSelectButton* previous = from->PreviousCharacterButton.Get();
  if (!previous) return;
  to->SetCurrentSelectedCharacter(previous);
  to->SetIndex(source->GetCharacerIndex(previous->Character.get()));
}

}  // namespace UI
