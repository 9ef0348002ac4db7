/*
 * Describes the difficulty records to the field visitor and holds the lookups around them. An enum
 * value is turned into its name, a player count into a co-op entry, and a shared default record
 * stands in where no selected one is available.
 */
#include "game/progression/DifficultyLevel.h"

#include "engine/serialization/FieldVisitor.h"

ENGINE_REGISTER_CLASS(DifficultyLevelSO, "DifficultyLevelSO");
ENGINE_REGISTER_CLASS(CoopDifficultyLevelSO, "CoopDifficultyLevelSO");

std::string DifficultyName(Difficulty d) {
  // The null pointer carries only the enum type, which selects the right name table.
  for (const auto& e : EngineEnumNames(static_cast<Difficulty*>(nullptr)))
    if (e.value == static_cast<int>(d)) return e.name;
  // A value of 7, for example, gives "7".
  return std::to_string(static_cast<int>(d));
}

void CoopDifficultyLevel::VisitFields(Engine::FieldVisitor& v) {
  v.Field("PlayerCount", PlayerCount);
  v.Field("ParametersInfo", ParametersInfo);
  v.Field("DealDamageMultiplier", DealDamageMultiplier);
  v.Field("ReceiveDamageMultiplier", ReceiveDamageMultiplier);
  v.Field("SuperReduceHpMultiplier", SuperReduceHpMultiplier);
  v.Field("Agression", Agression);
}

const CoopDifficultyLevel* CoopDifficultyLevelSO::GetCurrentDifficulty(int playerCount) const {
  // The result points into the list, so it is valid only while the list is left unchanged.
  for (const auto& c : CoopDifficultyLevels)
    if (c.PlayerCount == playerCount) return &c;
  return nullptr;
}

void CoopDifficultyLevelSO::VisitFields(Engine::FieldVisitor& v) { v.Field("CoopDifficultyLevels", CoopDifficultyLevels); }

const DifficultyLevel& DifficultyLevel::Normal() {
  // Built once from the member defaults and kept until the program ends, so callers may hold the
  // reference.
  static const DifficultyLevel normal{};
  return normal;
}

void DifficultyLevel::VisitFields(Engine::FieldVisitor& v) {
  v.Field("difficulty", difficulty);
  v.Field("coopDifficulty", coopDifficulty);
  v.Field("dealDamageMultipler", dealDamageMultipler);
  v.Field("receiveDamageMultiplier", receiveDamageMultiplier);
  v.Field("reduceHpMultiplier", reduceHpMultiplier);
  v.Field("agression", agression);
  v.Field("scoreMultiplier", scoreMultiplier);
  v.Field("bonusLifeScoreTreshold", bonusLifeScoreTreshold);
}

void DifficultyLevelSO::VisitFields(Engine::FieldVisitor& v) { v.Field("DifficultyLevels", DifficultyLevels); }
