/*
 * The event components here override lifecycle methods and do nothing in them but invoke an event
 * member, so the reaction lives in the listeners. VisitFields reports the SceneEvent members by
 * string key after the base class has reported its own, while Multicast members are not reported
 * and have to be filled at run time. The remaining two components have no fields and destroy the
 * game object they sit on.
 */
#pragma once
// Small components that turn engine notifications into events set by code or by scene data.
#include "engine/core/Multicast.h"
#include "engine/scene/Component.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/core/scenes/SceneEvent.h"

// Carries both kinds of event, but scene data can react only to waking and destruction here;
// starting, enabling and disabling reach code listeners alone.
class BasicEvents : public Engine::Component {
 public:
  // Set by code.
  Engine::Multicast<> OnAwake, OnStart, OnEnableAction, OnDisableAction, OnDestroyAction;
  // Set by scene data.
  Core::SceneEvent OnAwakeUV, OnDestroyedUV;

  void VisitFields(Engine::FieldVisitor& v) override {
    Component::VisitFields(v);
    v.Field("OnAwakeUV", OnAwakeUV);
    v.Field("OnDestroyedUV", OnDestroyedUV);
  }

  // Code listeners run before the scene-wired ones, and OnDestroy keeps the same order, so scene
  // reactions can rely on what code did first.
  void Awake() override {
    OnAwake.Invoke();
    OnAwakeUV.Invoke();
  }
  void Start() override { OnStart.Invoke(); }
  void OnEnable() override { OnEnableAction.Invoke(); }
  void OnDisable() override { OnDisableAction.Invoke(); }
  void OnDestroy() override {
    OnDestroyAction.Invoke();
    OnDestroyedUV.Invoke();
  }
  ENGINE_CLONEABLE(BasicEvents)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

class ComponentLifecycleEvents : public Engine::Component {
 public:
  Core::SceneEvent _onAwake, _onStart, _onEnable, _onDisable, _onDestroy;
  void VisitFields(Engine::FieldVisitor& v) override {
    Component::VisitFields(v);
    // The keys match the member names, underscore included, so they differ from the keys
    // LifecycleEvents uses for the same five moments.
    v.Field("_onAwake", _onAwake);
    v.Field("_onStart", _onStart);
    v.Field("_onEnable", _onEnable);
    v.Field("_onDisable", _onDisable);
    v.Field("_onDestroy", _onDestroy);
  }
  void Awake() override { _onAwake.Invoke(); }
  void Start() override { _onStart.Invoke(); }
  void OnEnable() override { _onEnable.Invoke(); }
  void OnDisable() override { _onDisable.Invoke(); }
  void OnDestroy() override { _onDestroy.Invoke(); }
  ENGINE_CLONEABLE(ComponentLifecycleEvents)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

// Forwards the same five moments as ComponentLifecycleEvents under other keys. Its member names
// also recur in BasicEvents, where they are Multicast events for code; here they are scene events.
class LifecycleEvents : public Engine::Component {
 public:
  Core::SceneEvent OnAwake, OnStart, OnEnableAction, OnDisableAction, OnDestroyAction;
  void VisitFields(Engine::FieldVisitor& v) override {
    Component::VisitFields(v);
    v.Field("OnAwake", OnAwake);
    v.Field("OnStart", OnStart);
    v.Field("OnEnableAction", OnEnableAction);
    v.Field("OnDisableAction", OnDisableAction);
    v.Field("OnDestroyAction", OnDestroyAction);
  }
  void Awake() override { OnAwake.Invoke(); }
  void Start() override { OnStart.Invoke(); }
  void OnEnable() override { OnEnableAction.Invoke(); }
  void OnDisable() override { OnDisableAction.Invoke(); }
  void OnDestroy() override { OnDestroyAction.Invoke(); }
  ENGINE_CLONEABLE(LifecycleEvents)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

namespace Core {
// Covers only the enable and disable pair, with no event for waking, starting or destruction.
class OnEnableDisableEvent : public Engine::Component {
 public:
  SceneEvent onEnable, onDisable;
  void VisitFields(Engine::FieldVisitor& v) override {
    Component::VisitFields(v);
    v.Field("onEnable", onEnable);
    v.Field("onDisable", onDisable);
  }
  void OnEnable() override { onEnable.Invoke(); }
  void OnDisable() override { onDisable.Invoke(); }
  ENGINE_CLONEABLE(OnEnableDisableEvent)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};
}  // namespace Core

class DestroyOnStart : public Engine::Component {
 public:
  void Start() override;
  ENGINE_CLONEABLE(DestroyOnStart)
};

namespace Core::Universal {
/// Debug-only objects: this build carries no debug flag, so they go when they wake.
class DestroyIfNotDebug : public Engine::Component {
 public:
  void Awake() override;
  ENGINE_CLONEABLE(DestroyIfNotDebug)
};
}  // namespace Core::Universal
