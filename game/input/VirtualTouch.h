#pragma once
// A synthetic tap on the current touch screen: the menu buttons queue one when selected, so
// the phone's touch state follows the selection. Touch identifiers run up and down a range of
// their own, never meeting a finger's.
#include "engine/math/Vector2.h"
#include "engine/routines/Routine.h"

namespace UI {

class VirtualTouch {
 public:
  static constexpr int minTouchID = 535000000;
  static constexpr int maxTouchID = 535001000;
  // The identifier sequence is shared by every tap of the process, as one touch screen's is.
  static inline int touchID = minTouchID;
  static inline bool goingUp = true;

  /// Queues a touch that begins at `pos` now and ends a frame later; nothing without a touch
  /// screen. Start it on a component.
  static Engine::Routine CreateVirtualTouch(Engine::Vector2 pos);
  /// The next identifier: up to maxTouchID, then down to minTouchID, and up again.
  static int GetNewTouchID();
};

}  // namespace UI
