#pragma once
// Values of buffered moves: a button state or a stick vector, each tagged with its move type.
#include <memory>
#include <string>
#include <variant>

#include "engine/math/Vector2.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/MoveType.h"

namespace Core::Character {

/// The payload of a move: a boolean (pressed / released) or a 2D vector.
using MovePayload = std::variant<bool, Engine::Vector2>;

class IMoveValue {
 public:
  virtual ~IMoveValue() = default;
  virtual MoveType moveType() const = 0;
  virtual MovePayload value() const = 0;
  bool HasSameMoveType(const IMoveValue& move) const { return moveType() == move.moveType(); }
  virtual bool Equals(const IMoveValue& move) const = 0;
  virtual std::string ToString() const = 0;
  /// The boolean payload without building a variant (the per-frame queries use it).
  virtual bool TryGetBool(bool& out) const {
    (void)out;
    return false;
  }
};

/// A button move: true = pressed, false = released.
class MoveBoolValue final : public IMoveValue {
 public:
  MoveBoolValue() = default;
  MoveBoolValue(MoveType moveType, bool value) : _moveType(moveType), _value(value) {}
  MoveType moveType() const override { return _moveType; }
  MovePayload value() const override { return _value; }
  bool booleanValue() const { return _value; }
  bool TryGetBool(bool& out) const override {
    out = _value;
    return true;
  }
  bool Equals(const IMoveValue& move) const override;
  std::string ToString() const override;
  bool operator==(const MoveBoolValue& o) const { return _moveType == o._moveType && _value == o._value; }
  size_t Hash() const;
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("_moveType", _moveType);
    v.Field("_value", _value);
  }

  MoveType _moveType = MoveType::Null;
  bool _value = false;
};

/// A stick move; equality compares the vector exactly, component by component.
class MoveVectorValue final : public IMoveValue {
 public:
  MoveVectorValue() = default;
  MoveVectorValue(MoveType moveType, Engine::Vector2 value) : _moveType(moveType), _value(value) {}
  MoveType moveType() const override { return _moveType; }
  MovePayload value() const override { return _value; }
  Engine::Vector2 vectorValue() const { return _value; }
  bool Equals(const IMoveValue& move) const override;
  std::string ToString() const override;
  bool operator==(const MoveVectorValue& o) const {
    return _moveType == o._moveType && _value.x == o._value.x && _value.y == o._value.y;
  }
  size_t Hash() const;

  MoveType _moveType = MoveType::Null;
  Engine::Vector2 _value;
};

/// Shared, immutable move values: a buffered record and its copies point at the same value.
using MoveValuePtr = std::shared_ptr<const IMoveValue>;
inline MoveValuePtr MakeMove(MoveType t, bool v) { return std::make_shared<MoveBoolValue>(t, v); }
inline MoveValuePtr MakeMove(MoveType t, Engine::Vector2 v) { return std::make_shared<MoveVectorValue>(t, v); }

}  // namespace Core::Character
