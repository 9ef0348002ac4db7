#include "game/stage/StageDyingHandler.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "game/character/Unit.h"
#include "game/stage/MinimalGameManager.h"

namespace Core::Stages {

ENGINE_REGISTER_CLASS(StageDyingHandler, "Core.Stages.StageDyingHandler");

void StageDyingHandler::StartDying(float /*delay*/) { dying_ = true; }

void StageDyingHandler::Finish() {
  // QuickKill and the dying state's end may both report one death.
  if (finished_) return;
  finished_ = dying_ = true;
  auto* unit = GetComponent<Character::Unit>();
  MinimalGameManager* gm = manager.Get();
  if (!gm || !unit) return;
  if (isPlayer)
    gm->OnPlayerDie(unit);
  else
    gm->OnEnemyDie(unit);
}

}  // namespace Core::Stages
