/*
 * Forwards each call to the list it names, so the lists' own rules for changes during a run hold
 * here too. Callbacks stay registered after a run and are called again at the next one, until they
 * are removed. OnMenuLoadedCaller starts one of the runs itself, and StageChangeEditorEvent is a
 * client that turns its place in a list into a scene event.
 */
#pragma once
// The stage lifecycle: five ordered lists every subsystem registers in and the game flow runs.
#include "game/core/OrderedActionList.h"
#include "game/core/Singleton.h"
#include "game/core/scenes/SceneEvent.h"

namespace Core {

class StageChangeRegistry : public Singleton<StageChangeRegistry> {
 public:
  using Action = OrderedActionList::Action;

  OrderedActionList OnMenuLoaded{"OnMenuLoaded"};
  OrderedActionList OnStageLoaded{"OnStageLoaded"};
  OrderedActionList OnStageStart{"OnStageStart"};
  OrderedActionList OnStagePlay{"OnStagePlay"};
  OrderedActionList BeforeStageChange{"BeforeStageChange"};

  void Register(Action action, int order, OrderedActionList& list) { list.Register(std::move(action), order); }

  void RegisterOnMenuLoaded(Action a, int order) { OnMenuLoaded.Register(std::move(a), order); }
  void RegisterOnStageLoaded(Action a, int order) { OnStageLoaded.Register(std::move(a), order); }
  void RegisterOnStageStart(Action a, int order) { OnStageStart.Register(std::move(a), order); }
  void RegisterOnStagePlay(Action a, int order) { OnStagePlay.Register(std::move(a), order); }
  void RegisterBeforeStageChange(Action a, int order) { BeforeStageChange.Register(std::move(a), order); }

  // A callback registered at 50 but asked for at 10 goes only with `tryFindOrder`; without it the
  // answer is false and it stays.
  bool RemoveFromOnMenuLoaded(const Action& a, int order, bool tryFindOrder) { return OnMenuLoaded.Remove(a, order, tryFindOrder); }
  bool RemoveFromOnStageLoaded(const Action& a, int order, bool tryFindOrder) { return OnStageLoaded.Remove(a, order, tryFindOrder); }
  bool RemoveFromOnStageStart(const Action& a, int order, bool tryFindOrder) { return OnStageStart.Remove(a, order, tryFindOrder); }
  bool RemoveFromOnStagePlay(const Action& a, int order, bool tryFindOrder) { return OnStagePlay.Remove(a, order, tryFindOrder); }
  bool RemoveFromBeforeStageChange(const Action& a, int order, bool tryFindOrder) {
    return BeforeStageChange.Remove(a, order, tryFindOrder);
  }

  // Each list has its own running flag: a callback may invoke another idle list and it runs there
  // and then, while invoking its own list does nothing.
  void OnMenuLoadedInvoke() { OnMenuLoaded.Invoke(); }
  void OnStageLoadedInvoke() { OnStageLoaded.Invoke(); }
  void OnStageStartedInvoke() { OnStageStart.Invoke(); }
  void OnStagePlayInvoke() { OnStagePlay.Invoke(); }
  void BeforeStageChangeInvoke() { BeforeStageChange.Invoke(); }

  void LogOnStageStart() const { OnStageStart.LogDump(); }
  void LogOnStagePlay() const { OnStagePlay.LogDump(); }
  void LogBeforeStageChange() const { BeforeStageChange.LogDump(); }
};

/// In the menu scene: runs the menu-loaded list once, at its first frame.
class OnMenuLoadedCaller : public Engine::Component {
 public:
  void Start() override;
  ENGINE_CLONEABLE(OnMenuLoadedCaller)
};

/// Raises its event from the stage-start list under `order`.
class StageChangeEditorEvent : public Engine::Component {
 public:
  // Lists run in ascending order, so callbacks at 0 to 99 come before the default. Awake reads the
  // value once; a later change does not move the registration.
  int order = 100;
  SceneEvent onStageStart;
  void Awake() override;
  void VisitFields(Engine::FieldVisitor& v) override {
    Component::VisitFields(v);
    v.Field("order", order);
    v.Field("onStageStart", onStageStart);
  }
  ENGINE_CLONEABLE(StageChangeEditorEvent)

 private:
  // Reached only from the callback that Awake registers, which does nothing once the component is
  // gone.
  void Raise() { onStageStart.Invoke(); }
};

}  // namespace Core
