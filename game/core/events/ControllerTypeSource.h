#pragma once
// The kind of controller the player last used, and its change event. The controller-icon
// handler of the interface sets it; components here only read and subscribe.
#include "engine/scene/ServiceRegistry.h"
#include "engine/serialization/EnumNames.h"
#include "game/core/types/ActionEventHandler.h"

namespace Core {

enum class ControllerType {
  None = 0,
  Xbox = 1,
  PS4 = 2,
  PS5 = 3,
  Switch = 4,
  Keyboard = 5,
  SteamDeck = 6,
  SwitchSingle = 7,
  Mobile = 8
};
ENGINE_ENUM_NAMES(ControllerType, {"None", 0}, {"Xbox", 1}, {"PS4", 2}, {"PS5", 3}, {"Switch", 4}, {"Keyboard", 5},
                  {"SteamDeck", 6}, {"SwitchSingle", 7}, {"Mobile", 8})

/// Kept per world, like its other services: two worlds in one process never hear each other's
/// controller changes.
struct ControllerTypeSource {
  ControllerType current = ControllerType::None;
  Types::ActionEventHandler<ControllerType> onControllerTypeChanged;

  /// The source of the world `near` lives in (the current world's when none); none without a
  /// world.
  static ControllerTypeSource* Of(const Engine::Component* near = nullptr) {
    auto* r = Engine::ServiceRegistry::Of(near);
    return r ? &r->State<ControllerTypeSource>() : nullptr;
  }
  /// The type last set in that world; None without a world.
  static ControllerType Current(const Engine::Component* near = nullptr) {
    auto* s = Of(near);
    return s ? s->current : ControllerType::None;
  }
  /// The controller-icon handler's names for the same two things.
  static ControllerType CurrentControllerType(const Engine::Component* near = nullptr) { return Current(near); }
  static Types::ActionEventHandler<ControllerType>* OnCurrentControllerTypeChange(const Engine::Component* near = nullptr) {
    auto* s = Of(near);
    return s ? &s->onControllerTypeChanged : nullptr;
  }
  /// Sets the type and raises the change in that world; nothing without one.
  static void Set(ControllerType t, const Engine::Component* near = nullptr) {
    auto* s = Of(near);
    if (!s) return;
    s->current = t;
    s->onControllerTypeChanged.Invoke(t);
  }
};

}  // namespace Core
