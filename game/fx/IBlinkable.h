#pragma once
// Something the blinking controller can blink: its sprites and how long the blinking lasts.
#include <vector>

namespace Engine {
class Component;
class SpriteRenderer;
}  // namespace Engine

namespace Core {

class IBlinkable {
 public:
  virtual ~IBlinkable() = default;
  virtual std::vector<Engine::SpriteRenderer*> GetVisuals() = 0;
  virtual float GetDuration() = 0;
  /// The component whose life bounds this blinkable's (itself, or the unit owning a visual); none
  /// when the blinkable outlives any blink.
  virtual Engine::Component* BlinkableOwner() { return nullptr; }
};

}  // namespace Core
