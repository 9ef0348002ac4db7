/*
 * Fakes a tap by queueing a Began and, one frame later, an Ended state, both under one identifier
 * from a sequence that runs back and forth.
 */
#include "game/input/VirtualTouch.h"

#include "engine/input/InputSystem.h"
#include "engine/routines/Waits.h"

namespace UI {

int VirtualTouch::GetNewTouchID() {
  const int next = goingUp ? touchID + 1 : touchID - 1;
  int id = next;
  // Turning back skips the end just used, so no identifier repeats at once: after 535001000 going
  // up, next is 535001001, the direction flips and 535000999 is returned.
  if (next < minTouchID) {
    goingUp = true;
    id = minTouchID + 1;
  } else if (next > maxTouchID) {
    goingUp = false;
    id = maxTouchID - 1;
  }
  touchID = id;
  return id;
}

Engine::Routine VirtualTouch::CreateVirtualTouch(Engine::Vector2 pos) {
  const int id = GetNewTouchID();
  Engine::InputSystem* input = Engine::InputSystem::Current();
  Engine::Touchscreen* screen = input ? input->GetDevice<Engine::Touchscreen>() : nullptr;
  if (!screen) co_return;
  // The id is kept across the wait instead of the pointer, which would dangle if the screen were
  // removed.
  const int screenId = screen->deviceId();
  input->QueueStateEvent(screen, Engine::TouchState{id, pos, Engine::TouchPhase::Began});
  co_await Engine::NextFrame();
  // The screen may have gone meanwhile.
  input = Engine::InputSystem::Current();
  auto* still = input ? dynamic_cast<Engine::Touchscreen*>(input->GetDeviceById(screenId)) : nullptr;
  if (still) input->QueueStateEvent(still, Engine::TouchState{id, pos, Engine::TouchPhase::Ended});
}

}  // namespace UI
