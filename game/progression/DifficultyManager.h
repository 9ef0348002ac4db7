#pragma once
// Holds the difficulty chosen in the menus for the run and hands out its record. The choice is
// not saved. The character core, the player slots, scoring and the progression rules read it
// through the world's services.
#include <memory>

#include "game/character/CharacterServices.h"
#include "game/core/Singleton.h"
#include "game/progression/DifficultyLevel.h"

class DifficultyManager : public Core::Singleton<DifficultyManager>, public Core::Character::IDifficultyService {
 public:
  ENGINE_CLONEABLE(DifficultyManager)
  std::shared_ptr<DifficultyLevelSO> difficultyLevels;
  /// The selected value of `Difficulty`; the menus write it directly.
  int difficulty = 0;

  /// The record at position `difficulty`; the Normal defaults when the table lacks it.
  const DifficultyLevel& SelectedDifficultyLevel() const override;
  void SetDifficultyLvl(int lvl) { difficulty = lvl; }

  void VisitFields(Engine::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;
};
