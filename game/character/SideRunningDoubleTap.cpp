/*
 * Detects a side double tap by reducing each stick vector to a class and recording only the
 * changes: side, Zero, same side.
 */
#include "game/character/SideRunningDoubleTap.h"

#include "engine/time/Time.h"

namespace Core::Character {

bool SideRunningDoubleTap::Input::Valid(Dir d) const {
  return Engine::Time::time() < time + DoubleTapTime && (d == dir || d == Dir::Any);
}

SideRunningDoubleTap::Dir SideRunningDoubleTap::Classify(Engine::Vector2 direction) {
  if (direction.sqrMagnitude() < 1e-10f) return Dir::Zero;
  if (direction.x > 0.7f) return Dir::R;
  if (direction.x < -0.7f) return Dir::L;
  return Dir::Other;
}

void SideRunningDoubleTap::DecideRunning(Engine::Vector2 direction) {
  const float now = Engine::Time::time();
  const Dir cls = Classify(direction);
  // A held stick repeats its class; returning here keeps the time of the first push.
  if (cls == seq_.lastDir) return;  // only changes of class count
  if (cls == Dir::Zero && isRunning_) {
    seq_ = {};
    isRunning_ = false;
    return;
  }
  // Right at 1.0 s, release at 1.2, right at 1.4: the first tap is valid until 1.5 and the release
  // until 1.7, so running starts.
  if (seq_.first.Valid(cls) && seq_.second.Valid(Dir::Zero)) {
    isRunning_ = true;
  } else if (now < seq_.first.time + DoubleTapTime && cls == Dir::Zero) {
    seq_.second = {now, Dir::Zero};
  } else {
    // Any other change starts over without ending a run; a side push becomes the new first tap.
    seq_ = {};
    if (cls == Dir::L || cls == Dir::R) seq_.first = {now, cls};
  }
  seq_.lastDir = cls;
}

void SideRunningDoubleTap::ResetRunning() {
  seq_ = {};
  isRunning_ = false;
}

}  // namespace Core::Character
