/*
 * Stamps buffered moves with game time and frame, and compares them by content, whereas operator==
 * in the header only asks whether both share one value object.
 */
#include "game/character/MoveInstance.h"

#include <functional>

#include "engine/time/Time.h"

namespace Core::Character {

MoveInstance::MoveInstance(float t, MoveValuePtr value)
    : time(t), frame(static_cast<int64_t>(Engine::Time::frameCount())), moveObject(std::move(value)), used(false) {}

// The Null value is built once and shared, so any two empty records are equal under operator==,
// though each carries the frame of its own call.
MoveInstance MoveInstance::NULL_() {
  static const MoveValuePtr nullMove = MakeMove(MoveType::Null, true);
  return MoveInstance(-1, nullMove);
}

float MoveInstance::TimePeriod() const { return Engine::Time::time() - time; }

bool MoveInstance::Equals(const MoveInstance& o) const {
  if (time != o.time) return false;
  if (!moveObject || !o.moveObject) return moveObject == o.moveObject;
  return moveObject->Equals(*o.moveObject);
}

size_t MoveInstance::Hash() const {
  size_t h = std::hash<float>()(time);
  h = h * 31u + std::hash<int64_t>()(frame);
  h = h * 31u + static_cast<size_t>(Type());
  return h * 31u + std::hash<bool>()(used);
}

}  // namespace Core::Character
