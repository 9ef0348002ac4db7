#pragma once
// The kind of controller the player last used, and its change event. The controller-icon
// handler of the interface sets it; components here only read and subscribe.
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

struct ControllerTypeSource {
  static ControllerType& Current() {
    static ControllerType current = ControllerType::None;
    return current;
  }
  static Types::ActionEventHandler<ControllerType>& OnControllerTypeChanged() {
    static Types::ActionEventHandler<ControllerType> handler;
    return handler;
  }
  /// Sets the type and raises the change.
  static void Set(ControllerType t) {
    Current() = t;
    OnControllerTypeChanged().Invoke(t);
  }
};

}  // namespace Core
