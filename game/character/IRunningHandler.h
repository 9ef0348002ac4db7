#pragma once
// Decides and holds a character's running flag; players and AI use different rules.
#include "engine/math/Vector2.h"

namespace Core::Character {

class IRunningHandler {
 public:
  virtual ~IRunningHandler() = default;
  virtual bool IsRunning() const = 0;
  virtual bool IsLeftDirection() const = 0;
  virtual void SetIsLeftDirection(bool v) = 0;
  virtual bool IsRightDirection() const = 0;
  virtual void SetIsRightDirection(bool v) = 0;
  /// Called with every stick direction that reaches the controller while time runs.
  virtual void DecideRunning(Engine::Vector2 direction) = 0;
  virtual void ResetRunning() = 0;
  virtual void SetRunning() = 0;
};

}  // namespace Core::Character
