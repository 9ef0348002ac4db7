/*
 * Turns input devices into players and keeps the slot of a lost device waiting for its return. On
 * desktop each joining device gets its own player-input object; on the phone the devices share the
 * first one. A loss runs through RemovePlayerInput and Disconnect, which queues the slot in
 * awaitingSlots and asks for the pause menu. TryConnectInputToSlot later serves that queue, and
 * CheckPlayersToDisconnect gives up whoever is still missing when the game resumes or changes
 * stage.
 */
#include "game/input/InputManager.h"

#include <algorithm>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/input/PlayerInput.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "game/character/Controller.h"
#include "game/character/InputController.h"
#include "game/character/CharacterSelectSO.h"
#include "game/character/Unit.h"
#include "game/combat/DyingHandler.h"
#include "game/core/StageChangeRegistry.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/PlatformBackends.h"
#include "game/core/porting/SaveManager.h"
#include "game/core/scenes/SceneChangeComponents.h"
#include "game/input/PlayerSelect.h"
#include "game/input/SlotManager.h"
#include "game/input/rebinding/StoredBindings.h"
#include "game/input/selection/GameplayCharacterSelect.h"
#include "game/stage/CharacterSpawner.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/Stage.h"

namespace UI {

ENGINE_REGISTER_CLASS(InputManager, "UI.InputManager");

namespace {
// Seconds between two checks of whether the pause menu can open.
constexpr float kDelayOpenStep = 0.1f;
// Seconds a unit lives on after BeforeStageChange has taken its input away.
constexpr float kDestroyUnitDelay = 0.1f;

bool IsPadLike(const Engine::InputDevice* d) {
  return dynamic_cast<const Engine::Gamepad*>(d) || dynamic_cast<const Engine::Joystick*>(d);
}
bool Contains(const std::vector<Engine::InputDevice*>& list, const Engine::InputDevice* d) {
  return std::find(list.begin(), list.end(), d) != list.end();
}
IPauseMenu* PauseOf(const Engine::World& w) { return w.services().Get<IPauseMenu>(); }
// A press is a control that crosses 0.5 just now: 0.7 after 0.2 counts, 0.7 after 0.6 is a key
// held down and does not.
bool KeyPressedNow(const Engine::InputDevice& d) {
  for (int i = 0; i < d.slotCount(); ++i)
    if (d.state(i) >= 0.5f && d.state(i, true) < 0.5f) return true;
  return false;
}
}  // namespace

void InputManager::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("playerPrefab", playerPrefab);
}

void InputManager::Awake() {
  // One object answers for five service types, so callers find it by the interface they need;
  // OnDestroy withdraws them together.
  world()->services().Provide<InputManager>(this);
  world()->services().Provide<IPlayerSpawner>(this);
  world()->services().Provide<IStagePlayerInputs>(this);
  world()->services().Provide<Core::Character::IInputHome>(this);
  world()->services().Provide<Core::IInputActivity>(this);
  // Must be known before Start, whose joins and keyboard handling depend on it.
  phone_ = dynamic_cast<Porting::AndroidPlatform*>(Porting::GameServices::currentPlatform) != nullptr;
}

void InputManager::Start() {
  auto& input = Engine::InputSystem::Of(*world());
  // Devices already present raise no change notice for this manager, so they are joined by hand.
  // The loop walks a copy and holds even if a join alters the system's list.
  for (Engine::InputDevice* d : std::vector<Engine::InputDevice*>(input.devices())) SpawnPlayerInput(d);
  input.onDeviceChange.Add(Engine::Callback<Engine::InputDevice*, Engine::InputDeviceChange>(
      this, &InputManager::OnDeviceChange, "InputManager.OnDeviceChange"));
  if (auto* registry = Core::StageChangeRegistry::Instance())
    registry->RegisterBeforeStageChange(
        Core::StageChangeRegistry::Action(this, &InputManager::BeforeStageChange, "BeforeStageChange"), 100);
  Porting::GameServices::OnPause.Add(Engine::Callback<>(this, &InputManager::ForceShowPauseMenu, "ForceShowPauseMenu"));
  if (!phone_) ArmKeyboardJoin();
  // Tells OnDestroy that there are subscriptions to undo; a manager destroyed before Start has
  // none.
  started_ = true;
}

void InputManager::ArmKeyboardJoin() {
  // The callback may fire after the manager is gone, so it holds a reference that can turn null
  // instead of a bare pointer.
  Engine::Ref<InputManager> self(this);
  Engine::InputSystem::Of(*world()).CallOnceOnAnyButtonPress([self](Engine::InputControl*) {
    if (InputManager* m = self.Get()) m->OnAnyButtonPress();
  });
}

void InputManager::OnAnyButtonPress() {
  // The keyboard joins at a key pressed now, not when it is plugged in nor for a press from
  // before a seat came free (that seat may be a lost pad's, coming back). Its object is made
  // before the actions hear the press, so the press that brought it in counts: Enter seats it.
  for (Engine::InputDevice* d : std::vector<Engine::InputDevice*>(Engine::InputSystem::Of(*world()).devices()))
    if (dynamic_cast<Engine::Keyboard*>(d) && KeyPressedNow(*d) && !IsPaired(d)) JoinDesktop(d, "Keyboard");
  // The callback fires once, so it is armed again after every press, whether or not a keyboard
  // joined.
  ArmKeyboardJoin();
}

void InputManager::OnDestroy() {
  // Players under a unit of another scene outlive the manager: their presses must not reach it.
  for (auto& r : playerInputs)
    if (Engine::PlayerInput* p = r.Get()) p->onActionTriggered.RemoveTarget(this);
  if (started_) {
    if (auto* input = world()->GetSystem<Engine::InputSystem>()) input->onDeviceChange.RemoveTarget(this);
    // This event is static and outlives the scene, so a target left in it would be called after
    // its death.
    Porting::GameServices::OnPause.RemoveTarget(this);
    if (auto* registry = Core::StageChangeRegistry::Instance())
      registry->RemoveFromBeforeStageChange(
          Core::StageChangeRegistry::Action(this, &InputManager::BeforeStageChange, "BeforeStageChange"), 100, true);
  }
  world()->services().WithdrawAll(this);
}

void InputManager::OnDeviceChange(Engine::InputDevice* device, Engine::InputDeviceChange change) {
  using C = Engine::InputDeviceChange;
  // A pad that comes back under its old identity is a new arrival for the players.
  if (change == C::Added || (!phone_ && change == C::Reconnected)) SpawnPlayerInput(device);
  else if (change == C::Removed) RemovePlayerInput(device);
}

void InputManager::Update() {
  if (forgetPending_) {
    // Cleared before the call, so a loss reported meanwhile is kept for the next frame.
    forgetPending_ = false;
    Engine::InputSystem::Of(*world()).ForgetDisconnectedDevices();
  }
  // The last pad's panel may have come up after the forced pause opened: the menu stays on top.
  if (const IPauseMenu* pause = PauseOf(*world()); pause && pause->IsActive()) YieldDisconnectPanel();
}

// Destroyed inputs leave null entries behind. SpawnPlayerInput and RemovePlayerInput use the front
// entry without a null check and rely on this having run just before.
void InputManager::PruneInputs() {
  std::erase_if(playerInputs, [](const Engine::Ref<Engine::PlayerInput>& p) { return !p.Get(); });
}

int InputManager::LivePlayers() const {
  int n = 0;
  for (auto& p : playerInputs)
    if (p.Get()) ++n;
  return n;
}

bool InputManager::IsPaired(const Engine::InputDevice* device) const {
  // Asks the input system for its players instead of reading playerInputs, so a device held by a
  // player made elsewhere also counts as taken.
  for (Engine::PlayerInput* p : Engine::InputSystem::Of(*world()).players())
    if (Contains(p->devices(), device)) return true;
  return false;
}

bool InputManager::CanContinueGame() const { return SlotManager::CanContinueGame(*world()); }

void InputManager::SpawnPlayerInput(Engine::InputDevice* device) {
  if (!device) return;
  const bool touch = dynamic_cast<Engine::Touchscreen*>(device) != nullptr;
  if (!phone_) {
    // Pads join as soon as they appear; a keyboard is passed over here and waits for a key press.
    if (IsPadLike(device)) JoinDesktop(device, "Pad");
    return;
  }
  if (!IsPadLike(device) && !touch) return;
  PruneInputs();
  // The first device on the phone makes the player. Later ones are added to its pairing: with the
  // touch screen paired, a new pad gives the list touch and pad, and both drive the same player.
  if (Engine::InputSystem::Of(*world()).players().empty() || playerInputs.empty()) {
    Engine::PlayerInput* made = SpawnPlayerInputDirect();
    if (!made) return;
    // The object is paired with the device that made it, so its first press is not lost.
    made->SwitchCurrentControlScheme("Any", {device});
    made->SwitchCurrentActionMap(UIMap);
    made->onActionTriggered.Add(
        Engine::Callback<const Engine::CallbackContext&>(this, &InputManager::SomeAction, "SomeAction"));
    OnMapChangedAfterSpawnInput.Invoke(made);
    return;
  }
  Engine::PlayerInput* first = playerInputs.front().Get();
  std::vector<Engine::InputDevice*> devices = first->devices();
  if (!Contains(devices, device)) devices.push_back(device);
  first->SwitchCurrentControlScheme("Any", devices);
}

void InputManager::JoinDesktop(Engine::InputDevice* device, const char* scheme) {
  PruneInputs();
  // A device that already has a player is not joined twice, and one beyond MaxLocalPlayers stays
  // unpaired.
  if (IsPaired(device) || LivePlayers() >= MaxLocalPlayers) return;
  Engine::PlayerInput* made = SpawnPlayerInputDirect();
  if (!made) return;
  // Pairing exactly one device per desktop player is what lets OwnerOf name the player who lost
  // it.
  made->SwitchCurrentControlScheme(scheme, {device});
  made->SwitchCurrentActionMap(UIMap);
  made->onActionTriggered.Add(
      Engine::Callback<const Engine::CallbackContext&>(this, &InputManager::SomeAction, "SomeAction"));
  OnMapChangedAfterSpawnInput.Invoke(made);
}

// Makes the object from the template, strips its devices, lists it and loads the stored bindings.
// The result has no device and no chosen action map: the caller must set both. Null when the
// template is missing or has no player input.
Engine::PlayerInput* InputManager::SpawnPlayerInputDirect() {
  Engine::GameObject* tpl = Engine::AssetDatabase::Of(*world()).LoadTemplate(playerPrefab);
  if (!tpl) {
    Engine::Log::ErrorOn(this, "Input manager: no player-input template at {}", playerPrefab);
    return nullptr;
  }
  Engine::GameObject* go = world()->Instantiate(*tpl, transform());
  auto* input = go->GetComponent<Engine::PlayerInput>();
  if (!input) {
    Engine::Log::ErrorOn(this, "Input manager: the template {} has no player input", playerPrefab);
    // The failed copy is removed at once, so no stray object stays under the manager.
    world()->DestroyImmediate(go);
    return nullptr;
  }
  // The template may have paired every free device when it woke; joining pairs one again.
  input->SwitchCurrentControlScheme(input->currentControlScheme().empty() ? "Any" : input->currentControlScheme(), {});
  // Listed before the event, so listeners already find the newcomer in playerInputs.
  playerInputs.emplace_back(input);
  OnControllerJoined.Invoke(input);
  if (Engine::InputActionAsset* asset = input->actions()) {
    // Loaded before OnBindingsChanged, so its listeners read the stored bindings and not the
    // defaults.
    StoredBindings::LoadStored(*asset, this);
    OnBindingsChanged.Invoke(asset);
  }
  UpdateJoinHint();
  return input;
}

void InputManager::SomeAction(const Engine::CallbackContext& ctx) {
  // Only performed actions count as activity, and unscaled time keeps the measure running while a
  // pause stops the game clock.
  if (ctx.performed()) LastInputTime = Engine::Time::unscaledTime();
}

// Finds the player for whom this device was the only one. A player paired with touch and pad is
// not the owner of the pad; one with no devices left and the pad on its lost list is.
Engine::PlayerInput* InputManager::OwnerOf(const Engine::InputDevice* device) const {
  for (auto& r : playerInputs) {
    Engine::PlayerInput* p = r.Get();
    if (!p) continue;
    const auto& d = p->devices();
    const auto& lost = p->lostDevices();
    // The input system moves a removed device to the lost list before it tells us.
    const bool onlyThis = (d.empty() || (d.size() == 1 && d[0] == device)) &&
                          (Contains(d, device) || Contains(lost, device));
    if (onlyThis) return p;
  }
  return nullptr;
}

void InputManager::RemovePlayerInput(Engine::InputDevice* device) {
  if (!device) return;
  // The loss of other devices, such as a touch screen, takes no player away.
  if (!IsPadLike(device) && !dynamic_cast<Engine::Keyboard*>(device)) return;
  PruneInputs();
  if (playerInputs.empty()) return;
  // Looked up before the phone pairs its player anew below, as that changes the device lists
  // OwnerOf reads.
  Engine::PlayerInput* owner = OwnerOf(device);
  if (phone_) {
    Engine::PlayerInput* first = playerInputs.front().Get();
    std::vector<Engine::InputDevice*> rest = first->devices();
    std::erase(rest, device);
    first->SwitchCurrentControlScheme("Any", rest);
    // With no owner found, the first input left without devices is taken. Names with a '#' are
    // passed over: TestSpawnInput gives them to inputs that have no device to begin with.
    if (!owner)
      for (auto& r : playerInputs)
        if (Engine::PlayerInput* p = r.Get(); p && p->devices().empty() && p->gameObject()->name().find('#') == std::string::npos) {
          owner = p;
          break;
        }
    // A player who keeps another device (the touch screen) is not lost.
    if (owner && !owner->devices().empty()) owner = nullptr;
  }
  if (owner) {
    auto* select = owner->GetComponent<PlayerSelect>();
    SlotManager* slot = select ? select->Slot() : nullptr;
    const bool stage = world()->services().Get<Core::IGameManager>() != nullptr;
    // In a stage any seated player keeps a waiting slot. In the menu only one who has confirmed
    // does; someone still selecting is dropped for good in the other branch.
    if (slot && (stage || slot->Card().StateIsOneOf({SelectState::Ready, SelectState::WaitingForSpawn, SelectState::Spawn}))) {
      const std::string identity = device->identity();
      Disconnect(select, owner);
      // Disconnect has just queued this slot at the back without a device. The identity added here
      // lets that same pad claim its own slot when several wait.
      if (!awaitingSlots.empty() && awaitingSlots.back().slot.Get() == slot) awaitingSlots.back().device = identity;
    } else {
      Disconnect(owner, true);
    }
  }
  // Forgotten at the next frame: the other listeners of this notification still read the device.
  forgetPending_ = true;
  UpdateJoinHint();
}

void InputManager::Disconnect(PlayerSelect* select, Engine::PlayerInput* playerInput) {
  if (auto* menu = world()->services().Get<IMenuCharacterSelection>()) menu->DeactivateConfirmation();
  SlotManager* slot = select ? select->Slot() : nullptr;
  // A slot waits at most once: an older entry for it is dropped, along with entries whose slot is
  // gone.
  if (slot) std::erase_if(awaitingSlots, [&](const AwaitingSlot& e) { return e.slot.Get() == slot || !e.slot.Get(); });
  // The unit is noted before the input leaves the slot, so a returning player can be put back on
  // it.
  if (slot) awaitingSlots.push_back({slot, slot->Card().Slot ? slot->Card().Slot->Unit() : nullptr, {}});
  Disconnect(playerInput, false);
  // Several losses in one pause share a single registration; CheckPlayersToDisconnect removes it
  // and clears the flag.
  if (IPauseMenu* pause = PauseOf(*world()); !pauseRegistered && pause) {
    pause->OnResume().Add(Engine::Callback<>(this, &InputManager::CheckPlayersToDisconnect, "CheckPlayersToDisconnect"));
    pause->OnChangeStage().Add(
        Engine::Callback<>(this, &InputManager::CheckPlayersToDisconnect, "CheckPlayersToDisconnect"));
    pauseRegistered = true;
  }
  // Blocks the continue buttons until enough players are back.
  if (world()->services().Get<Core::IGameManager>() && !CanContinueGame()) StartRoutine(AllowContinueButtons(false));
  ShowPauseMenu(true);
}

void InputManager::Disconnect(Engine::PlayerInput* player, bool hard) {
  if (!player) return;
  if (auto* select = player->GetComponent<PlayerSelect>()) select->DisconnectFromSlot(true, hard);
  // Taken off the list before OnControllerLeft, so listeners no longer count the player, and
  // destroyed last, because they still receive the object.
  std::erase_if(playerInputs, [&](const Engine::Ref<Engine::PlayerInput>& p) { return p.Get() == player || !p.Get(); });
  OnControllerLeft.Invoke(player);
  world()->Destroy(player->gameObject());
}

void InputManager::YieldDisconnectPanel() {
  Porting::GameServices* services = Porting::GameServices::Instance.Get();
  Engine::GameObject* panel = services ? services->panel.Get() : nullptr;
  // Nothing happens unless the panel is up, which lets Update call this on each frame the menu is
  // open.
  if (!panel || !panel->activeSelf()) return;
  // The pause menu holds time still now; the panel's saved scale must not restart it later.
  panel->SetActive(false);
  services->timeScale = 0;
}

void InputManager::ShowPauseMenu(bool force) {
  IPauseMenu* pause = PauseOf(*world());
  auto* gm = world()->services().Get<Core::IGameManager>();
  // No pause is forced over the lose sequence; without the end-screen loader none is forced at all.
  if (!EndScreenLoader::HasInstance() || EndScreenLoader::Instance()->IsGamingOver) return;
  if (!gm || !pause) return;
  pause->BackToPauseMenu();
  // An open menu is only brought to its main page. One that is not ready is left to DelayOpenMenu,
  // and a ready one opens at once.
  if (pause->IsActive()) {
    pause->SetPlayersCanvas(1);
    YieldDisconnectPanel();
    return;
  }
  if (!pause->IsReady()) {
    // One waiting routine serves several losses in a row.
    if (!delayOpen_.IsRunning()) delayOpen_ = StartRoutine(DelayOpenMenu(force));
    return;
  }
  YieldDisconnectPanel();
  pause->OpenPauseMenu(force, false);
}

Engine::Routine InputManager::DelayOpenMenu(bool force) {
  for (;;) {
    // Fetched again on each turn, since the menu may appear or vanish during the wait.
    IPauseMenu* pause = PauseOf(*world());
    if (pause && pause->IsReady()) {
      YieldDisconnectPanel();
      pause->OpenPauseMenu(force, false);
      co_return;
    }
    // Once no slot is waiting any more there is nobody left to pause for, so the menu stays
    // closed.
    if (awaitingSlots.empty()) co_return;
    co_await Engine::WaitForSeconds(kDelayOpenStep);
  }
}

// With true it enables the buttons once. With false it switches them off on every frame until the
// game can continue, so a menu that opens later is blocked too. That loop does not enable them at
// its end; TryConnectInputToSlot starts the run that does.
Engine::Routine InputManager::AllowContinueButtons(bool v) {
  if (v) {
    if (IPauseMenu* pause = PauseOf(*world())) pause->SetContinueButtonsInteractable(true);
    co_return;
  }
  while (!CanContinueGame()) {
    if (IPauseMenu* pause = PauseOf(*world())) pause->SetContinueButtonsInteractable(false);
    co_await Engine::NextFrame();
  }
}

// Tries to give the player a waiting slot. In a stage, a success that brings back enough players
// frees the continue buttons; the join hint is refreshed either way.
bool InputManager::TryConnectInputToSlot(PlayerSelect* select) {
  if (!TryConnectInputToSlot2(select)) {
    UpdateJoinHint();
    return false;
  }
  if (world()->services().Get<Core::IGameManager>() && CanContinueGame()) StartRoutine(AllowContinueButtons(true));
  UpdateJoinHint();
  return true;
}

bool InputManager::TryConnectInputToSlot2(PlayerSelect* select) {
  SlotManager* slot = SlotManager::GetFirstFreeSlot(*world(), false);
  // Serves only slots that lost their device. When the first free slot is not one of these, the
  // result is false and the caller has to seat the player.
  if (!slot || slot->Card().State != SelectState::WaitingForConnect) return false;
  // Four players: the pad that comes back takes its own waiting slot before the first one.
  if (Engine::PlayerInput* in = select->PlayerInput(); in && !in->devices().empty())
    for (auto& e : awaitingSlots)
      if (SlotManager* s = e.slot.Get(); s && !e.device.empty() && e.device == in->devices().front()->identity() &&
                                         s->Card().State == SelectState::WaitingForConnect) {
        slot = s;
        break;
      }
  for (auto it = awaitingSlots.begin(); it != awaitingSlots.end(); ++it) {
    if (it->slot.Get() != slot) continue;
    Core::Character::Unit* unit = it->unit.Get();
    // A unit that still exists is simply taken over, with no new spawn.
    if (unit && ConnectToSlot(select, slot, unit)) {
      // The erase ends the use of the iterator, so the function must return without another turn
      // of the loop.
      awaitingSlots.erase(it);
      SynchronizeInputsOnSlots(slot);
      return true;
    }
  }
  // No unit is left to take over, so the queue entry goes and the player is seated anew.
  std::erase_if(awaitingSlots, [&](const AwaitingSlot& e) { return e.slot.Get() == slot; });
  select->ConnectToSlot(slot, false, true);
  // With no enemies around the player may first try to become ready; if that is refused, or
  // enemies are present, a running stage makes it wait for a spawn. If neither applies, the card
  // goes straight to spawned, marked as reconnected.
  if (IsPeaceful() && select->TryStartReady()) return true;
  if (IsInPlay() && select->TryStartWaitingForSpawn()) return true;
  slot->Card().IsReconnected = true;
  slot->Card().StartSpawned();
  return true;
}

// Puts a returning player back on its living unit: seat, slot record, parent, controller, picker
// and action map in turn. False only when an argument is missing.
bool InputManager::ConnectToSlot(PlayerSelect* select, SlotManager* slot, Core::Character::Unit* unit) {
  if (!unit || !select || !slot) return false;
  select->ConnectToSlot(slot, false, false);
  Engine::PlayerInput* input = select->PlayerInput();
  if (slot->Card().Slot) slot->Card().Slot->ReSetPlayer(unit, input, true);
  // The input lives under its unit. BeforeStageChange finds the unit through this parent, and
  // SpawnSlotPlayer checks the same link.
  input->transform()->SetParent(unit->transform(), false);
  auto* ic = input->GetComponent<Core::Character::InputController>();
  if (auto* ctr = unit->GetComponent<Core::Character::Controller>(); ctr && ic) ic->SetController(ctr);
  GameplayCharacterSelect::SetSpawned(*world(), slot->index);
  const IPauseMenu* pause = PauseOf(*world());
  // While the pause menu is open the returning player steers the menu; the gameplay map would send
  // its presses to the unit.
  input->SwitchCurrentActionMap(pause && pause->IsActive() ? UIMap : GameplayMapName);
  return true;
}

// Leaves an input in one slot only: any other slot still holding the input of currentSlot gives it
// up.
void InputManager::SynchronizeInputsOnSlots(SlotManager* currentSlot) {
  if (!currentSlot) return;
  for (SlotManager* s : SlotManager::GetSlots(*world()))
    if (s != currentSlot && s->Card().Input.Get() && s->Card().Input.Get() == currentSlot->Card().Input.Get())
      s->RemoveInput(true);
}

// Runs when the game resumes or changes stage with slots still waiting. Units left behind are
// decommissioned, each slot's listeners are told, and the queue is emptied, so those players can
// no longer reclaim their unit.
void InputManager::CheckPlayersToDisconnect() {
  for (auto& e : awaitingSlots) {
    if (Core::Character::Unit* unit = e.unit.Get())
      if (auto* dying = dynamic_cast<Core::DyingHandler*>(unit->MyDyingHandler())) dying->Decommission();
    if (SlotManager* s = e.slot.Get(); s && s->Card().Slot) s->Card().Slot->OnDisconnectDecommision.Invoke();
  }
  awaitingSlots.clear();
  if (IPauseMenu* pause = PauseOf(*world())) {
    pause->OnResume().RemoveTarget(this);
    pause->OnChangeStage().RemoveTarget(this);
  }
  // Lets the next loss register the pause callbacks again.
  pauseRegistered = false;
}

void InputManager::BeforeStageChange() {
  PruneInputs();
  for (auto it = playerInputs.rbegin(); it != playerInputs.rend(); ++it) {
    Engine::PlayerInput* p = it->Get();
    if (!p) continue;
    Engine::Transform* parent = p->transform()->parent();
    // The delay matters: the input is still a child of the unit here and would be destroyed with
    // it, so it is moved out below before the time is up.
    if (parent && parent->gameObject()->GetComponent<Core::Character::Unit>())
      world()->Destroy(parent->gameObject(), kDestroyUnitDelay);
    p->SwitchCurrentActionMap(UIMap);
    // Back under the manager, the player input outlives its unit.
    p->transform()->SetParent(transform(), false);
  }
}

Engine::PlayerInput* InputManager::TestSpawnInput() {
  Engine::PlayerInput* made = SpawnPlayerInputDirect();
  // The number is the index in playerInputs, so the first one made is "#0". RemovePlayerInput
  // relies on the '#' to tell these from players whose device is gone.
  if (made) made->gameObject()->SetName(fmt::format("Test input #{}", playerInputs.size() - 1));
  return made;
}

// ---- spawning through the stage's game manager ---------------------------------------------

bool InputManager::IsInPlay() const {
  auto* gm = world()->services().Get<Core::IGameManager>();
  return gm && gm->IsInPlay();
}

bool InputManager::IsPeaceful() const {
  auto* gm = world()->services().Get<Core::IGameManager>();
  // No game manager, as in the menu, and no spawner both count as peaceful.
  return !gm || !gm->Spawner() || gm->Spawner()->Enemies().empty();
}

// Has the game manager spawn the chosen character for a slot. It needs a spawner, an input, a
// selection and a slot manager, and returns null when one is missing.
Core::Character::Unit* InputManager::SpawnSlotPlayer(CharacterCard& card, Engine::PlayerInput* input,
                                                      bool isReconnected) {
  auto* gm = world()->services().Get<Core::IGameManager>();
  if (!gm || !gm->Spawner() || !input || !card.Selected || !card.manager) return nullptr;
  const auto selection = card.Selected->GetCurrentSelection(card.manager->index);
  if (!selection.characterVariant) return nullptr;
  // The stage keeps the slot's own record: lives and points the slot carries from stage to stage.
  if (card.Slot) gm->SetSlot(card.Slot->Index(), card.Slot);
  Core::PlayerCard spawn{card.Slot.get(), input, isReconnected, card.PlayerColor};
  Core::Character::Unit* unit = gm->SpawnSlotPlayer(selection.characterVariant, spawn, isReconnected);
  // The manager works on its own copy of the player card, so the flag as it stands after the spawn
  // is carried back.
  card.IsReconnected = spawn.IsReconnected;
  // A spawn counts only when the input has ended up under the unit; otherwise the caller gets null
  // even if a unit was made.
  if (!unit || input->transform()->parent() != unit->transform()) return nullptr;
  return unit;
}

// Seats the first input that has a device and no slot yet, and returns it ready for play. Null
// when the slot is missing, already has an input, or nobody is free.
Engine::PlayerInput* InputManager::TakeInputForSlot(int index) {
  SlotManager* slot = SlotManager::GetSlot(*world(), index);
  if (!slot || slot->Card().Input.Get()) return nullptr;
  for (auto& r : playerInputs) {
    Engine::PlayerInput* p = r.Get();
    auto* select = p ? p->GetComponent<PlayerSelect>() : nullptr;
    if (!select || select->Slot() || p->devices().empty()) continue;
    // The stage gets the slot's own record before the input connects.
    if (auto* gm = world()->services().Get<Core::IGameManager>(); gm && slot->Card().Slot)
      gm->SetSlot(index, slot->Card().Slot);
    select->ConnectToSlot(slot, false, false);
    // With no choice made, the slot falls back to its first character; an empty list leaves the
    // selection unset.
    if (!slot->Card().Selected && !slot->charactersSO.empty()) slot->SetSelected(slot->charactersSO.front());
    slot->Card().StartSpawned();
    p->SwitchCurrentActionMap(GameplayMapName);
    return p;
  }
  return nullptr;
}

std::shared_ptr<Core::PlayerColorSO> InputManager::SlotColor(int index) const {
  const SlotManager* slot = SlotManager::GetSlot(*world(), index);
  return slot ? slot->Card().PlayerColor : nullptr;
}

}  // namespace UI
