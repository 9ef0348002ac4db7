/*
 * Turns a press of one named input action into a virtual call. BindAll hooks that action for each
 * player the input manager already holds, then follows joins and leaves through the manager's
 * callbacks. A press runs from the action's started callback through Relay and Pressed to
 * OnButtonPressed or OnCancel in the derived class. The derived class owns the list of bindings,
 * and its OnDestroy calls UnbindAll so that no callback to this component stays behind.
 */
#include "game/ui/ButtonInvoker.h"

#include "engine/core/ClassRegistry.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/PlayerInput.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/serialization/EnumNames.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/EventSystem.h"
#include "game/input/InputManager.h"

ENGINE_ENUM_NAMES(ButtonInvoker::ActionMaps, {"UI", 0})
ENGINE_ENUM_NAMES(ButtonInvoker::Actions, {"Select", 0}, {"Cancel", 1}, {"Pause", 2})
ENGINE_REGISTER_CLASS(BackButton, "BackButton");

// Looks the action up by name at each call, so no action pointer has to be kept beside the player.
// A destroyed player, or one without actions, the map or the action, gives null.
Engine::InputAction* BoundAction::Resolve(const std::string& map, const std::string& action) const {
  Engine::PlayerInput* p = playerInput.Get();
  if (!p || !p->actions()) return nullptr;
  Engine::InputActionMap* m = p->actions()->FindActionMap(map);
  return m ? m->FindAction(action) : nullptr;
}

void InputActionBridge::BindAll(const std::string& map, const std::string& action, std::vector<BoundAction>& list) {
  // Joined and Left receive only a player, so the names and the list are kept here for them.
  map_ = map, action_ = action, list_ = &list;
  auto* im = world()->services().Get<UI::InputManager>();
  if (!im) return;
  manager_ = Engine::Ref<UI::InputManager>(im);
  im->OnControllerJoined.Add({this, &InputActionBridge::Joined, "OnControllerJoined"});
  im->OnControllerLeft.Add({this, &InputActionBridge::Left, "OnControllerLeft"});
  for (auto& p : im->playerInputs)
    if (Engine::PlayerInput* player = p.Get()) Bind(player, list);
}

void InputActionBridge::Joined(Engine::PlayerInput* player) {
  if (list_) Bind(player, *list_);
}

void InputActionBridge::Left(Engine::PlayerInput* player) {
  if (list_) Unbind(player, *list_);
}

void InputActionBridge::Bind(Engine::PlayerInput* player, std::vector<BoundAction>& list) {
  BoundAction bound{Engine::Ref<Engine::PlayerInput>(player)};
  // A map or action missing is a configuration error: that player is simply not bound.
  Engine::InputAction* a = bound.Resolve(map_, action_);
  if (!a) return;
  // A player bound twice would call Relay twice for one press, so one already in the list is left
  // as it is.
  for (auto& b : list)
    if (b.playerInput.Get() == player) return;
  a->started.Add({this, &InputActionBridge::Relay, "OnButtonPressed"});
  list.push_back(bound);
}

void InputActionBridge::Unbind(Engine::PlayerInput* player, std::vector<BoundAction>& list) {
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->playerInput.Get() != player) continue;
    if (Engine::InputAction* a = it->Resolve(map_, action_)) a->started.Remove({this, &InputActionBridge::Relay});
    // Erasing invalidates the iterator, so the search ends here; Bind keeps at most one entry per
    // player.
    list.erase(it);
    return;
  }
}

void InputActionBridge::UnbindAll(std::vector<BoundAction>& list) {
  if (UI::InputManager* im = manager_.Get()) {
    im->OnControllerJoined.Remove({this, &InputActionBridge::Joined});
    im->OnControllerLeft.Remove({this, &InputActionBridge::Left});
  }
  for (auto& b : list)
    if (Engine::InputAction* a = b.Resolve(map_, action_)) a->started.Remove({this, &InputActionBridge::Relay});
  list.clear();
  // Without a list, a later join or leave does nothing.
  list_ = nullptr;
}

void ButtonInvoker::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("actionMapName", actionMapName);
  v.Field("actionName", actionName);
}

void ButtonInvoker::Start() {
  // The map and the action are found by the enumerators' names.
  const char* action = actionName == Actions::Cancel ? "Cancel" : actionName == Actions::Pause ? "Pause" : "Select";
  BindAll("UI", action, buttonActions);
}

void BackButtonInvoker::Start() { BindAll(ActionMapName, ActionName, _backActions); }

void BackButton::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("handler", handler);
  v.Field("mustBeInactives", mustBeInactives);
}

void BackButton::Awake() {
  if (!handler.Get()) handler = Engine::Ref<Engine::GameObject>(gameObject());
}

// One active object in the list is enough to swallow the cancel; destroyed or inactive ones do not
// count. Otherwise the press goes to the target as a submit event, as if the player had confirmed
// it.
void BackButton::OnCancel(const Engine::CallbackContext&) {
  for (auto& m : mustBeInactives)
    if (Engine::GameObject* go = m.Get(); go && go->activeInHierarchy()) return;
  Engine::GameObject* target = handler.Get();
  Engine::EventSystem* es = Engine::EventSystem::Current(this);
  Engine::BaseEventData data;
  data.eventSystem = es;
  Engine::EventSystem::Execute<Engine::ISubmitHandler>(target, [&](Engine::ISubmitHandler& h) { h.OnSubmit(data); });
}
