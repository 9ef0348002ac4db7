#include "game/stage/PlayerSlot.h"

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterServices.h"
#include "game/character/CharacterSO.h"
#include "game/character/InputController.h"
#include "game/character/Unit.h"
#include "game/stage/StageServices.h"

namespace Core {

PlayerSlot::PlayerSlot(int i, std::shared_ptr<Core::PointsCounter> counter) : index(i), points(std::move(counter)) {
  if (!points) points = std::make_shared<Core::PointsCounter>();
  points->OnPointsChange.Add(Engine::Callback<>::Lambda(this, [this] { Raise(); }, "UpdatePoints"));
}

PlayerSlot::~PlayerSlot() {
  Unsubscribe();
  if (points) points->OnPointsChange.RemoveTarget(this);
}

Character::Unit* PlayerSlot::Unit() const { return unit.Get(); }
Character::InputController* PlayerSlot::InputController() const { return inputController.Get(); }
bool PlayerSlot::IsFree() const { return !unit.Get(); }

std::shared_ptr<Character::CharacterSO> PlayerSlot::CharacterSO() const {
  Character::Unit* u = unit.Get();
  return u ? u->GetCharacterSO() : nullptr;
}

IGameManager* PlayerSlot::manager() const {
  return Engine::ServiceRegistry::Find<IGameManager>(static_cast<const Engine::Component*>(unit.Get()));
}

void PlayerSlot::SetLives(int value) {
  lives = value;
  Raise();
}

void PlayerSlot::SetHealthFraction(float value) {
  healthFraction = value;
  Raise();
}

void PlayerSlot::SetPlayerName(std::string value) {
  playerName = std::move(value);
  Raise();
}

int PlayerSlot::StartLives() {
  auto* mutators = Engine::ServiceRegistry::Find<IMutatorSystem>(nullptr);
  return mutators && mutators->CustomLives() ? mutators->NumberOfLives() : 3;
}

void PlayerSlot::StartLevel(bool /*slotSelected*/) {
  SetLives(StartLives());
  stageLives = lives;
  points->ResetStage();
  SetHealthFraction(1);
  BonusLivesTresholdMultipler = 1;
}

void PlayerSlot::Unsubscribe() {
  Character::Unit* u = unit.Get();
  // Only the copy the unit still holds can be reached; an earlier one went with its unit's
  // last stats swap and took its listeners with it.
  if (u && subscribedStats_ && u->MyStats() == subscribedStats_) subscribedStats_->OnChange.RemoveTarget(this);
  subscribedStats_ = nullptr;
}

void PlayerSlot::ReSetPlayer(Character::Unit* newUnit, Engine::Component* input, bool isReconnected) {
  Unsubscribe();
  if (newUnit && newUnit->MyStats()) {
    subscribedStats_ = newUnit->MyStats();
    subscribedStats_->OnChange.RemoveTarget(this);
    subscribedStats_->OnChange.Add(Engine::Callback<Character::BaseCharacterStats*>(
        this, &PlayerSlot::UpdateSlot, "UpdateSlot"));
  }
  // The unit carries its slot so its hits and kills are credited here; a slot not owned
  // by a shared pointer has nothing to hand out and the unit keeps none.
  if (newUnit) newUnit->SetMyPlayerSlot(weak_from_this());
  unit = newUnit;
  Character::InputController* ic = nullptr;
  if (input && input->gameObject()) ic = input->gameObject()->GetComponent<Character::InputController>();
  inputController = ic;
  if (!isReconnected) {
    points->ResetStage();
    points->Reset();
    BonusLivesTresholdMultipler = 1;
    if (newUnit) UpdateSlot(newUnit->MyStats());
  }
  Raise();
}

void PlayerSlot::UpdateSlot(Character::BaseCharacterStats* stats) {
  if (stats) SetHealthFraction(stats->HealthFraction());
}

void PlayerSlot::ClearSlot() {
  if (Character::Unit* u = unit.Get()) {
    Unsubscribe();
    // Another slot may have taken the unit since: leave its binding alone.
    if (u->MyPlayerSlot() == this) u->SetMyPlayerSlot({});
  }
  OnPlayerWon.Clear();
  unit.Reset();
  inputController.Reset();
  points->SaveStage();
}

void PlayerSlot::SaveStage() {
  points->SaveStage();
  stageLives = lives;
  // Through the property: the display hears the health carried into the next stage.
  SetHealthFraction(1);
}

void PlayerSlot::RestoreStage() {
  points->RestoreStage();
  // Restored lives are a change of lives like any other: the display hears it.
  SetLives(stageLives);
}

void PlayerSlot::ResetStage() {
  points->ResetStage();
  ResetLives();
}

void PlayerSlot::ResetLives() {
  if (unit.Get()) SetLives(StartLives());
}

void PlayerSlot::AddPointsRaw(int value) { points->AddPointsRaw(value); }

void PlayerSlot::TryAddBonusLife() {
  auto* difficulty = Engine::ServiceRegistry::Find<Character::IDifficultyService>(
      static_cast<const Engine::Component*>(unit.Get()));
  if (!difficulty) return;
  const float step = difficulty->SelectedDifficultyLevel().bonusLifeScoreTreshold;
  const float threshold = step * static_cast<float>(BonusLivesTresholdMultipler);
  if (threshold > static_cast<float>(points->points)) return;
  // A step of 0 or less is reached at once, and so is every multiple of it: the first one earns
  // its life, the rest would give one on every hit.
  if (step <= 0) {
    if (BonusLivesTresholdMultipler > 1) return;
    Engine::Log::Warning("PlayerSlot {}: the bonus-life step is {}; one bonus life, no more", index, step);
  }
  showLifeNotification = true;
  BonusLivesTresholdMultipler += 1;
  SetLives(lives + 1);
}

const Character::BaseCharacterPlaystyleSO* PlayerSlot::CharacterPlaystyle() const {
  Character::Unit* u = unit.Get();
  return u ? u->MyCharacterPlaystyle() : nullptr;
}

}  // namespace Core
