#pragma once
// The interface's current selection in one world, and the dispatch of interface events to the
// components of an object. One per world is in use: the last one enabled (it registers itself
// in the world's services). Selection changes send deselect to the old object's components and
// select to the new one's; a change asked for while one is being made is refused.
#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "engine/ui/EventData.h"

namespace Engine {

class World;

class EventSystem : public Component {
 public:
  ENGINE_CLONEABLE(EventSystem)
  void VisitFields(FieldVisitor& v) override;

  /// Selected when the event system starts and nothing is selected.
  Ref<GameObject> firstSelectedGameObject;
  /// Moves, submit and cancel reach the selection only while this is set.
  bool sendNavigationEvents = true;

  /// The event system in use in `world`, or none.
  static EventSystem* Current(World& world);
  /// The same for the world of `near` (the current world when it is none).
  static EventSystem* Current(const Component* near);

  GameObject* currentSelectedGameObject() const { return selected_.Get(); }
  /// Selects `go` (none clears the selection). Ignored while a selection change is under way.
  void SetSelectedGameObject(GameObject* go);
  void SetSelectedGameObject(GameObject* go, BaseEventData& data);
  bool alreadySelecting() const { return selecting_; }
  BaseEventData MakeEventData() { BaseEventData d; d.eventSystem = this; return d; }

  /// Calls `fn` on every active and enabled component of `go` that implements `H`; whether any did.
  template <class H>
  static bool Execute(GameObject* go, const std::function<void(H&)>& fn) {
    if (!go) return false;
    std::vector<Component*> targets;
    for (auto& c : go->components())
      if (dynamic_cast<H*>(c.get()) && c->IsActiveAndEnabled()) targets.push_back(c.get());
    // Handlers may destroy or disable each other; each is looked at again before its call.
    Ref<GameObject> keep(go);
    for (Component* c : targets) {
      if (!keep.Get()) break;
      bool alive = false;
      for (auto& live : go->components()) alive = alive || live.get() == c;
      if (alive && c->IsActiveAndEnabled()) fn(*dynamic_cast<H*>(c));
    }
    return !targets.empty();
  }
  /// As Execute, on `go` or, when it has no such handler, the nearest parent that has one;
  /// returns the object that handled it.
  template <class H>
  static GameObject* ExecuteHierarchy(GameObject* go, const std::function<void(H&)>& fn) {
    for (GameObject* g = go; g;) {
      if (Execute<H>(g, fn)) return g;
      Transform* parent = g->transform()->parent();
      g = parent ? parent->gameObject() : nullptr;
    }
    return nullptr;
  }

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  Ref<GameObject> selected_;
  bool selecting_ = false;
};

}  // namespace Engine
