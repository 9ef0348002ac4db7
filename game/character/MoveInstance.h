#pragma once
// One buffered move of a move controller, stamped with the game time and frame it arrived.
#include <cstdint>
#include <utility>
#include <vector>

#include "game/character/MoveValue.h"

namespace Core::Character {

struct MoveInstance {
  float time = -1;        // scaled game time when buffered
  int64_t frame = 0;      // engine frame counter when made
  MoveValuePtr moveObject;
  bool used = false;      // consumed; removed at the unit's next update loop

  MoveInstance() = default;
  /// Stamps the current frame; not used.
  MoveInstance(float time, MoveValuePtr value);
  /// The empty record: time -1, the current frame, (Null, true), not used.
  static MoveInstance NULL_();
  MoveInstance& UseUp() {
    used = true;
    return *this;
  }
  /// Seconds since it was buffered.
  float TimePeriod() const;
  bool HasSameMoveObject(const IMoveValue& obj) const { return moveObject && moveObject->Equals(obj); }
  bool HasSameMoveType(const IMoveValue& obj) const { return moveObject && moveObject->HasSameMoveType(obj); }
  /// Same time and an equal value.
  bool Equals(const MoveInstance& o) const;
  size_t Hash() const;
  /// Identity: both records hold the very same value object.
  bool operator==(const MoveInstance& o) const { return moveObject == o.moveObject; }
  bool operator!=(const MoveInstance& o) const { return moveObject != o.moveObject; }
  MoveType Type() const { return moveObject ? moveObject->moveType() : MoveType::Null; }
};

/// One step of a combo description: the value to match and the greatest age of the match (s).
using ComboMove = std::pair<MoveValuePtr, float>;

struct ComboInstance {
  float time = 0;
  std::vector<ComboMove> comboMoves;
  bool used = false;
  ComboInstance() = default;
  ComboInstance(float t, std::vector<ComboMove> moves) : time(t), comboMoves(std::move(moves)), used(false) {}
};

}  // namespace Core::Character
