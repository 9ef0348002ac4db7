/*
 * Pairs each enumeration with a table of its enumerator names and numbers, so an enumerator added
 * to one has to be added to the other by hand.
 */
#pragma once
// Small enumerations shared by the character data assets.
#include "engine/serialization/EnumNames.h"

namespace Core::Character {

enum class CharacterName { None = 0, Zeziz = 1, VuzeDad = 2, Vava = 3, LiuVedade = 4, InfectedZombie = 5, Boss = 6, Normal = 7 };
ENGINE_ENUM_NAMES(CharacterName, {"None", 0}, {"Zeziz", 1}, {"VuzeDad", 2}, {"Vava", 3}, {"LiuVedade", 4},
                  {"InfectedZombie", 5}, {"Boss", 6}, {"Normal", 7})

enum class SetCharacter { NormalEnemy = 0, BossEnemy = 1, None = 2 };
// None is 2 here, unlike CharacterName, so a zeroed value means NormalEnemy.
ENGINE_ENUM_NAMES(SetCharacter, {"NormalEnemy", 0}, {"BossEnemy", 1}, {"None", 2})

}  // namespace Core::Character

namespace Core {

// Values run from 0 to 5 without a gap; AttackPosCount has to stay one above the last.
enum class AttackPos { Head = 0, Chest = 1, Hips = 2, Legs = 3, under = 4, above = 5 };
ENGINE_ENUM_NAMES(AttackPos, {"Head", 0}, {"Chest", 1}, {"Hips", 2}, {"Legs", 3}, {"under", 4}, {"above", 5})
inline constexpr int AttackPosCount = 6;

enum class CharacterAudioType { Default = 0, Zombie = 1, Golem = 2, Knight = 3, Dirido = 4 };
ENGINE_ENUM_NAMES(CharacterAudioType, {"Default", 0}, {"Zombie", 1}, {"Golem", 2}, {"Knight", 3}, {"Dirido", 4})

}  // namespace Core
