#pragma once
// A component attached to a GameObject. Lifecycle callbacks are called by the world in the
// frame order: Awake (once, when first active), OnEnable, Start (once, before the first update),
// FixedUpdate, Update, LateUpdate, OnDisable (also before destroy), OnDestroy.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Object.h"

namespace Engine {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;
struct ControllerColliderHit;
class Routine;

class Component : public Object {
 public:
  Component() = default;
  /// Copies the derived class's fields; the copy is detached (no object, not awake).
  Component(const Component& o);
  ~Component() override;

  GameObject* gameObject() const { return gameObject_; }
  /// Asked everywhere, every frame: answered from the component's own memory, not its object's.
  Transform* transform() const { return objectTransform_; }
  World* world() const;
  std::string GetName() const override;
  const std::string& tag() const;
  bool CompareTag(std::string_view t) const;

  bool IsEnabled() const { return enabled_; }
  void SetEnabled(bool on);
  /// Enabled and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;
  bool IsAwake() const { return awoken_; }
  bool HasStarted() const { return started_; }

  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponents() const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T> bool TryGetComponent(T*& out) const { return (out = GetComponent<T>()) != nullptr; }

  /// Starts a routine hosted by this component: its first step runs now; it stops when this
  /// object is deactivated or destroyed, or by handle. Refused (none) when the object is inactive.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();

  /// Makes a copy of this component for Instantiate; none when the class cannot be copied.
  virtual std::unique_ptr<Component> Clone() const { return nullptr; }

  // Lifecycle, called by the world only.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  // The defaults note that the class leaves the pass alone, so the world stops calling it; an
  // override must not call them.
  virtual void Update();
  virtual void LateUpdate();
  virtual void FixedUpdate();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  /// Before an object's tree is taken down (not at world teardown), while its hierarchy may
  /// still change: a child moved out here survives its old parent.
  virtual void OnBeforeDestroy() {}
  // The defaults note that the class leaves the callback alone, so physics stops calling it.
  virtual void OnTriggerEnter(Collider*) { unhandledContacts_ |= kContactTriggerEnter; }
  virtual void OnTriggerStay(Collider*) { unhandledContacts_ |= kContactTriggerStay; }
  virtual void OnTriggerExit(Collider*) { unhandledContacts_ |= kContactTriggerExit; }
  virtual void OnCollisionEnter(const Collision&) { unhandledContacts_ |= kContactCollisionEnter; }
  virtual void OnCollisionStay(const Collision&) { unhandledContacts_ |= kContactCollisionStay; }
  virtual void OnCollisionExit(const Collision&) { unhandledContacts_ |= kContactCollisionExit; }
  virtual void OnControllerColliderHit(const ControllerColliderHit&) { unhandledContacts_ |= kContactControllerHit; }
  virtual void OnApplicationFocus(bool) {}
  virtual void OnApplicationPause(bool) {}
  virtual void OnApplicationQuit() {}
  /// Hook for the renderer and systems: called when the object's transform changed parent.
  virtual void OnTransformParentChanged() {}

  /// Contact callbacks, one bit each.
  enum ContactCallback : uint8_t {
    kContactTriggerEnter = 1,
    kContactTriggerStay = 2,
    kContactTriggerExit = 4,
    kContactCollisionEnter = 8,
    kContactCollisionStay = 16,
    kContactCollisionExit = 32,
    kContactControllerHit = 64,
  };
  /// False once the callback was found to be the default one: calling it again does nothing.
  bool HandlesContact(ContactCallback kind) const { return (unhandledContacts_ & kind) == 0; }

 protected:
  /// When false the world never calls Update/LateUpdate/FixedUpdate (transforms, data holders).
  virtual bool WantsFrameCallbacks() const { return true; }

 private:
  friend class GameObject;
  friend class World;
  GameObject* gameObject_ = nullptr;
  // The object's transform, made with the object and never replaced; null until then.
  Transform* objectTransform_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool enableApplied_ = false;  // OnEnable called and OnDisable not yet
  bool queuedForStart_ = false;
  bool wantsFrame_ = true;
  uint8_t unhandledContacts_ = 0;
  // The frame passes, one bit each, as the world keeps them beside its component list.
  enum FramePass : uint8_t { kPassFixedUpdate = 1, kPassUpdate = 2, kPassLateUpdate = 4, kAllPasses = 7 };
  uint8_t skippedPasses_ = 0;  // passes whose callback is the default one
  void SkipPass(uint8_t pass);
  size_t listIndex_ = 0;
};

/// Gives a component class the copy Instantiate uses. Put inside the class body.
#define ENGINE_CLONEABLE(Type) \
  std::unique_ptr<::Engine::Component> Clone() const override { return std::make_unique<Type>(*this); }

}  // namespace Engine

#include "engine/scene/GameObject.h"

namespace Engine {
template <class T> T* Component::GetComponent() const { return gameObject_->GetComponent<T>(); }
template <class T> T* Component::GetComponentInChildren(bool inc) const {
  return gameObject_->GetComponentInChildren<T>(inc);
}
template <class T> T* Component::GetComponentInParent(bool inc) const {
  return gameObject_->GetComponentInParent<T>(inc);
}
template <class T> std::vector<T*> Component::GetComponents() const { return gameObject_->GetComponents<T>(); }
template <class T> std::vector<T*> Component::GetComponentsInChildren(bool inc) const {
  return gameObject_->GetComponentsInChildren<T>(inc);
}
}  // namespace Engine
