/*
 * Answers the death calls of units on a test stage by passing them to a character spawner of its
 * own, and brings out the section's later enemy groups as earlier ones die. Awake creates that
 * spawner and registers the component as a service, so both must precede the first death. Blinking
 * and corpses go to effect services looked up at each call, and are skipped when there are none.
 */
#include "game/stage/TestStageDeaths.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/CharacterVisual.h"
#include "game/character/Unit.h"
#include "game/fx/BlinkingController.h"
#include "game/fx/BodiesController.h"
#include "game/fx/StageEffectServices.h"
#include "game/stage/GameManager.h"
#include "game/stage/StageSectionSO.h"

namespace Core::Stages {

ENGINE_REGISTER_CLASS(TestStageDeaths, "Core.Stages.TestStageDeaths");

void TestStageDeaths::VisitFields(Engine::FieldVisitor& v) { v.Field("section", section); }

void TestStageDeaths::Awake() {
  // Replaces the spawner made by the constructor, so units added before Awake are not in the new
  // one's books.
  spawner_ = std::make_shared<CharacterSpawner>(nullptr);
  auto& services = world()->services();
  services.Provide<IDeathFlow>(this);
  // A game manager (or a test's own stand-in) already in place keeps its team lists.
  if (!services.Get<Character::IGameService>()) services.Provide<Character::IGameService>(this);
}

void TestStageDeaths::OnDestroy() { world()->services().WithdrawAll(this); }

void TestStageDeaths::AddPlayer(Character::Unit* unit) { spawner_->AddPlayer(unit); }

// Gives null for a team the spawner has no entry for, so callers must check the result.
std::shared_ptr<Character::TeamCollection> TestStageDeaths::GetTeamCollection(int team) const {
  auto it = spawner_->Teams().find(team);
  return it == spawner_->Teams().end() ? nullptr : it->second;
}

std::vector<Character::Unit*> TestStageDeaths::Players() const { return spawner_->Players(); }

void TestStageDeaths::AddDyingEnemy(Character::Unit* unit) {
  // Players run the same dying start; the dying set is the enemies'.
  const auto players = Players();
  if (std::find(players.begin(), players.end(), unit) == players.end()) spawner_->AddDyingEnemy(unit);
}

void TestStageDeaths::RemoveDyingEnemy(Character::Unit* unit) {
  if (unit) Engine::Log::Info("TestStage: {} is finished off", unit->gameObject()->name());
  spawner_->RemoveDyingEnemy(unit);
}

void TestStageDeaths::PlayDieSound(Character::Unit& /*unit*/) { GameManager::PlayListDieSound(this); }

void TestStageDeaths::RemoveEnemy(Character::Unit* unit) { spawner_->RemoveEnemy(unit); }

void TestStageDeaths::RemovePlayer(Character::Unit* unit) { spawner_->RemovePlayer(unit); }

// group_ is the index of the last group brought out. With 3 groups it starts at 0, the first
// clearing brings out group 1 and the next group 2; after that next is 3 and nothing more follows.
void TestStageDeaths::OnEnemyDie(DyingHandler& /*handler*/) {
  // No bound to open: the next group, when its turn has come, is all that follows.
  Engine::Log::Info("TestStage: an enemy died, {} left", spawner_->Enemies().size());
  const int next = group_ + 1;
  if (!section || next >= static_cast<int>(section->EnemySpawnsGroup().size()) || spawner_->NumberOfEnemiesAlive() > 0)
    return;
  const EnemySpawnGroup& group = section->EnemySpawnsGroup()[next];
  // A group with another enable event stops the chain here: group_ does not move on, so the groups
  // behind it are not reached either.
  if (group.EnemiesEnableEvent() != GroupEnableEvent::EnemiesKilled) return;
  // Moves on before the delayed spawn starts, so another death report during the delay cannot
  // bring out the same group twice.
  group_ = next;
  Engine::Log::Info("TestStage: group {} comes out in {:.1f} s", group_, group.Delay());
  StartRoutine(spawner_->SpawnEnemies(group, group.Delay(), {}, {}));
}

bool TestStageDeaths::LockCorpsMovement() const { return section && section->LockCorpsMovement(); }

Engine::Vector2 TestStageDeaths::RangeXLockedForBodySpawn() const {
  return section ? section->RangeXLockedForBodySpawn() : Engine::Vector2{0, 0};
}

// On false, `then` has been neither called nor stored, so the caller has to finish the unit
// itself. It is moved into the controller only once one is found.
bool TestStageDeaths::StartBlinking(Character::CharacterVisual& visual, std::function<void()> then,
                                    float startFrequency, float endFrequency, float delay) {
  auto* service = Engine::ServiceRegistry::Find<IBlinkingService>(this);
  BlinkingController* blinking = service ? service->StageBlinking() : nullptr;
  if (!blinking) return false;
  blinking->StartBlinking(&visual, std::move(then), startFrequency, endFrequency, delay);
  return true;
}

void TestStageDeaths::SetupBody(Engine::Vector3 position, const std::vector<Engine::SpriteRenderer*>& sprites) {
  auto* service = Engine::ServiceRegistry::Find<IBodiesService>(this);
  BodiesController* bodies = service ? service->StageBodies() : nullptr;
  if (!bodies) return;
  Engine::Log::Info("TestStage: a corpse at x {:.2f}", position.x);
  bodies->SetupBody(position, sprites);
}

void TestStageDeaths::GoToLose(float /*delay*/) { Engine::Log::Info("TestStage: game over"); }

}  // namespace Core::Stages
