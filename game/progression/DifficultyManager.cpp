#include "game/progression/DifficultyManager.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"

ENGINE_REGISTER_CLASS(DifficultyManager, "DifficultyManager");

const DifficultyLevel& DifficultyManager::SelectedDifficultyLevel() const {
  if (difficultyLevels && difficulty >= 0 && difficulty < static_cast<int>(difficultyLevels->DifficultyLevels.size()))
    return difficultyLevels->DifficultyLevels[static_cast<size_t>(difficulty)];
  // The menus write only the five values; a table that lacks one is bad data, not a crash.
  Engine::Log::Error("DifficultyManager: no difficulty level {} in {}", difficulty,
                     difficultyLevels ? difficultyLevels->name() : std::string("(no table)"));
  return DifficultyLevel::Normal();
}

void DifficultyManager::VisitFields(Engine::FieldVisitor& v) {
  BaseSingleton::VisitFields(v);
  v.Field("difficultyLevels", difficultyLevels);
  v.Field("difficulty", difficulty);
}

void DifficultyManager::Awake() {
  Singleton::Awake();
  // A provider already in place (a test's, a second copy's) keeps its slot.
  auto& r = world()->services();
  if (!IsDestroyRequested() && !r.Get<Core::Character::IDifficultyService>()) r.Provide<Core::Character::IDifficultyService>(this);
}

void DifficultyManager::OnDestroy() {
  world()->services().Withdraw<Core::Character::IDifficultyService>(this);
  Singleton::OnDestroy();
}
