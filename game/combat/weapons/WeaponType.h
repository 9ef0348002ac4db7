#pragma once
// The kinds of weapon a character's weapon holder has attach points for.
#include "engine/serialization/EnumNames.h"

namespace Core::Weapons {

enum class WeaponType {
  None = 0,
  Knife = 1,
  Sword = 2,
  Stone = 3,
  FireBall = 4,
  WeaponType5 = 5,
  WeaponType6 = 6,
  WeaponType7 = 7,
  WeaponType8 = 8,
  WeaponType9 = 9,
};
ENGINE_ENUM_NAMES(WeaponType, {"None", 0}, {"Knife", 1}, {"Sword", 2}, {"Stone", 3}, {"FireBall", 4},
                  {"WeaponType5", 5}, {"WeaponType6", 6}, {"WeaponType7", 7}, {"WeaponType8", 8},
                  {"WeaponType9", 9})

}  // namespace Core::Weapons
