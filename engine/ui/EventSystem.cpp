/*
 * Publishes itself in the world's services while enabled and holds the selected object. A
 * selection change runs in a fixed order: deselect handlers, then the new reference, then select
 * handlers, all sharing one event data object.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"

namespace Engine {

ENGINE_REGISTER_CLASS(EventSystem, "Engine.EventSystem");

void EventSystem::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("firstSelectedGameObject", firstSelectedGameObject);
  v.Field("sendNavigationEvents", sendNavigationEvents);
}

EventSystem* EventSystem::Current(World& world) { return world.services().Get<EventSystem>(); }

EventSystem* EventSystem::Current(const Component* near) { return ServiceRegistry::Find<EventSystem>(near); }

void EventSystem::OnEnable() { world()->services().Provide<EventSystem>(this); }

void EventSystem::OnDisable() { world()->services().Withdraw<EventSystem>(this); }

// A selection made before Start is kept.
void EventSystem::Start() {
  if (!selected_.Get() && firstSelectedGameObject.Get()) SetSelectedGameObject(firstSelectedGameObject.Get());
}

void EventSystem::SetSelectedGameObject(GameObject* go) {
  BaseEventData data = MakeEventData();
  SetSelectedGameObject(go, data);
}

void EventSystem::SetSelectedGameObject(GameObject* go, BaseEventData& data) {
  // Handlers run inside the change below, so a handler that selects something else lands here and
  // its request is dropped, not queued.
  if (selecting_) {
    Log::Warning("Attempting to select {} while already selecting an object.", go ? go->name() : std::string("nothing"));
    return;
  }
  // Selecting the current object again sends no events.
  if (selected_.Get() == go) return;
  selecting_ = true;
  GameObject* old = selected_.Get();
  // Deselect handlers still see the old object as the current selection; select handlers already
  // see the new one.
  Execute<IDeselectHandler>(old, [&](IDeselectHandler& h) { h.OnDeselect(data); });
  selected_ = Ref<GameObject>(go);
  Execute<ISelectHandler>(go, [&](ISelectHandler& h) { h.OnSelect(data); });
  selecting_ = false;
}

}  // namespace Engine
