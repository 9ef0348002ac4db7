#pragma once
// The kinds of move a driver can put into a character's move controller.
#include <string_view>

#include "engine/serialization/EnumNames.h"

namespace Core::Character {

enum class MoveType {
  Null = 0,
  A = 1,
  B = 2,
  Block = 3,
  Jump = 4,
  Direction = 5,
  Taunt = 6,
  BotCombo1 = 7,
  BotCombo2 = 8,
  BotCombo3 = 9,
  BotCombo4 = 10,
  JumpAttack = 11,
  Run = 12,
};
ENGINE_ENUM_NAMES(MoveType, {"Null", 0}, {"A", 1}, {"B", 2}, {"Block", 3}, {"Jump", 4}, {"Direction", 5}, {"Taunt", 6},
                  {"BotCombo1", 7}, {"BotCombo2", 8}, {"BotCombo3", 9}, {"BotCombo4", 10}, {"JumpAttack", 11},
                  {"Run", 12})

/// Name of the value as data and debug text spell it ("A", "Direction"); "?" when out of range.
std::string_view MoveTypeName(MoveType t);

}  // namespace Core::Character
