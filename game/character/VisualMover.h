#pragma once
// Moves and turns a character's graphics for effects (a grabbed enemy spun over a partner's
// head): the pivot moves while the sprite stays put, a turn runs in even steps on game time, and
// while the animator is overridden the late pass puts the pivot back after the animation moved it.
#include <functional>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace Core::Character {

class Unit;

class VisualMover {
 public:
  /// `graphics` is the reference sprite's transform, `offset` its parent (the pivot); the current
  /// local placements are the defaults the resets return to. Turns run on `owner`.
  VisualMover(Engine::Transform* graphics, Engine::Transform* offset, Unit* owner);
  ~VisualMover();
  VisualMover(const VisualMover&) = delete;
  VisualMover& operator=(const VisualMover&) = delete;

  Unit* GetUnit() const { return unit_; }
  /// While set, the late pass keeps the pivot where the mover put it.
  bool OverrideAnimator = false;

  Engine::Ref<Engine::Transform> graphics;
  Engine::Ref<Engine::Transform> offset;
  Engine::Vector3 defaultGraphicsPosition;
  Engine::Vector3 defaultOffsetPosition;
  Engine::Quaternion defaultOffsetRotation;
  bool positionChanged = false;
  Engine::Vector3 cachedOffsetLocalPosition;
  Engine::Quaternion cachedLocalRotation;

  /// Late in the frame, after the animation: the cached pivot back while overriding.
  void LateUpdate();
  /// Moves the pivot by `pos` and the sprite back by as much (it stays where it is). A second move
  /// is ignored unless `overrideCurrent`, which first undoes the one in place.
  void SetOffsetPosition(Engine::Vector3 pos, bool overrideCurrent, bool overrideAnimator);
  /// Override off, sprite and pivot at their default positions.
  void ResetPosition();
  /// As ResetPosition, and the pivot's default rotation.
  void ResetRotationAndPosition();
  /// Turns the pivot to the Euler angles `desiredRotation` (degrees) in `steps` even stops over
  /// `duration` seconds of game time, then calls `onRotationEnd`. Ignored while a turn runs unless
  /// `overrideCurrent`, which replaces it.
  void Rotate(Engine::Vector3 desiredRotation, float duration, int steps, bool overrideCurrent,
              std::function<void()> onRotationEnd);
  bool IsRotating() const { return rotation_.IsRunning(); }

 private:
  Engine::Routine RotateRoutine(Engine::Vector3 desired, float duration, int steps, std::function<void()> onEnd);

  Unit* unit_;
  Engine::RoutineHandle rotation_;
};

}  // namespace Core::Character
