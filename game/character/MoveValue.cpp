/*
 * Compares, prints and hashes the two kinds of move value. Equality needs the same move type and
 * the same payload kind, so a button value never equals a stick value, even under one type.
 */
#include "game/character/MoveValue.h"

#include <fmt/format.h>

#include <functional>

namespace Core::Character {

std::string_view MoveTypeName(MoveType t) {
  static constexpr std::string_view names[] = {"Null",      "A",         "B",         "Block",     "Jump",
                                               "Direction", "Taunt",     "BotCombo1", "BotCombo2", "BotCombo3",
                                               "BotCombo4", "JumpAttack", "Run"};
  // The number indexes the table directly, so the names must stay in enum order: Run = 12 reads
  // the thirteenth entry, while 13 or -1 gives "?".
  auto i = static_cast<int>(t);
  return i >= 0 && i < static_cast<int>(std::size(names)) ? names[i] : std::string_view("?");
}

bool MoveBoolValue::Equals(const IMoveValue& move) const {
  if (move.moveType() != _moveType) return false;
  auto p = move.value();
  // get_if yields null when the other payload is a vector, so a mismatch returns false instead of
  // throwing.
  auto* b = std::get_if<bool>(&p);
  return b && *b == _value;
}

std::string MoveBoolValue::ToString() const {
  return fmt::format("({}, {})", MoveTypeName(_moveType), _value ? "True" : "False");
}

size_t MoveBoolValue::Hash() const {
  return std::hash<int>()(static_cast<int>(_moveType)) * 31u + std::hash<bool>()(_value);
}

bool MoveVectorValue::Equals(const IMoveValue& move) const {
  auto p = move.value();
  auto* v = std::get_if<Engine::Vector2>(&p);
  return v && v->x == _value.x && v->y == _value.y && move.moveType() == _moveType;
}

std::string MoveVectorValue::ToString() const {
  // Rounded to two decimals: 0.701 and 0.702 both print as 0.70 yet compare unequal.
  return fmt::format("({}, ({:.2f}, {:.2f}))", MoveTypeName(_moveType), _value.x, _value.y);
}

size_t MoveVectorValue::Hash() const {
  size_t h = std::hash<int>()(static_cast<int>(_moveType));
  h = h * 31u + std::hash<float>()(_value.x);
  return h * 31u + std::hash<float>()(_value.y);
}

}  // namespace Core::Character
