#pragma once
// The five difficulties. The value is the index of the selected record; the name is part of
// save keys (statistics, stage records), so names and values never change.
#include <string>

#include "engine/serialization/EnumNames.h"

enum class Difficulty { VeryEasy = 0, Easy = 1, Medium = 2, Hard = 3, VeryHard = 4 };
ENGINE_ENUM_NAMES(Difficulty, {"VeryEasy", 0}, {"Easy", 1}, {"Medium", 2}, {"Hard", 3}, {"VeryHard", 4})

/// The enum name of `d` ("Hard"); the number for a value outside the enum.
std::string DifficultyName(Difficulty d);
