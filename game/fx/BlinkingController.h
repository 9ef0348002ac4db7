#pragma once
// Blinks the sprites of a blinkable with a frequency rising from a start to an end value over
// the blinkable's duration, then shows them and calls back. One blink per blinkable at a time;
// the routines run on the host component's object and stop with it.
#include <functional>
#include <map>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/fx/IBlinkable.h"

namespace Engine {
class SpriteRenderer;
}  // namespace Engine

namespace Core {

class BlinkingController {
 public:
  /// `host` runs the blinking routines (the game manager's object in a stage).
  explicit BlinkingController(Engine::Component* host);

  struct Entry {
    Engine::RoutineHandle routine;
    std::function<void()> onEnd;
    /// The blinkable's owner, when it has one: once it is gone the blinkable is never asked again.
    Engine::Ref<Engine::Component> owner;
    bool hasOwner = false;
  };
  /// The blinkables blinking now.
  std::map<IBlinkable*, Entry> currentBlinking;

  void StartBlinking(IBlinkable* blinkable, std::function<void()> onBlinkinkEnd, float startFrequency,
                     float endFrequency, float timeToStart);
  void StopBlinking(IBlinkable* blinkable);
  void StopBlinkingAll();
  bool IsBlinking(IBlinkable* blinkable) const { return currentBlinking.count(blinkable) != 0; }
  static void SetVisualsActive(const std::vector<Engine::SpriteRenderer*>* renderers, bool enabled);
  static void SetVisualsActive(const std::vector<Engine::Ref<Engine::SpriteRenderer>>& renderers, bool enabled);

 private:
  Engine::Routine BlinkingCO(IBlinkable* blinkable, std::vector<Engine::Ref<Engine::SpriteRenderer>> visuals,
                             float duration, float startFrequency, float endFrequency, float timeToStart);
  bool OwnerGone(const Entry& e) const { return e.hasOwner && !e.owner; }
  Engine::Ref<Engine::Component> host_;
};

}  // namespace Core
