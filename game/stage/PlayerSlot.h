#pragma once
// One of the four player places: the unit its player controls, lives with their stage
// snapshot, the health carried between lives and stages, and the place's points counter.
// Lives live here, not in the unit.
#include <memory>
#include <string>

#include "engine/core/Multicast.h"
#include "engine/scene/Ref.h"
#include "game/character/IAttack.h"
#include "game/combat/IDeathFlow.h"
#include "game/progression/PointsCounter.h"

namespace Engine {
class Component;
}

namespace Core {

class IGameManager;

namespace Character {
class BaseCharacterStats;
class CharacterSO;
class InputController;
class Unit;
}  // namespace Character

class PlayerSlot : public Character::IPlayerSlotCredit,
                   public IPlayerSlotLives,
                   public std::enable_shared_from_this<PlayerSlot> {
 public:
  /// `counter` is the place's points counter (kept for the whole run).
  PlayerSlot(int index, std::shared_ptr<Core::PointsCounter> counter);
  ~PlayerSlot() override;
  PlayerSlot(const PlayerSlot&) = delete;
  PlayerSlot& operator=(const PlayerSlot&) = delete;

  /// Raised with the slot whenever its lives, health fraction, name, points or binding change.
  Engine::Multicast<PlayerSlot*> OnPlayerSlotUpdate;
  Engine::Multicast<bool> OnPlayerWon;
  /// Raised by the slot manager when the slot's player leaves.
  Engine::Multicast<> OnDisconnectDecommision;
  /// Which multiple of the difficulty's bonus-life threshold earns the next life.
  int BonusLivesTresholdMultipler = 1;

  // ---- read ----------------------------------------------------------------------------------
  std::shared_ptr<Character::CharacterSO> CharacterSO() const;
  Character::Unit* Unit() const;
  Character::InputController* InputController() const;
  bool IsFree() const;
  int Index() const { return index; }
  int SlotIndex() const override { return index; }
  /// The game manager of the current world, or none.
  IGameManager* manager() const;
  Core::PointsCounter* Points() const { return points.get(); }
  int PointsAmount() const { return points ? points->points : 0; }
  int StagePoints() const { return points ? points->stagePoints : 0; }
  int CurrentStagePoints() const { return PointsAmount() - StagePoints(); }

  // ---- read and write ------------------------------------------------------------------------
  /// The player-death hook charges a life here and disconnects the slot at 0.
  int Lives() const override { return lives; }
  void SetLives(int value) override;
  float HealthFraction() const { return healthFraction; }
  void SetHealthFraction(float value);
  const std::string& PlayerName() const { return playerName; }
  void SetPlayerName(std::string value);
  int StageLives() const { return stageLives; }
  void SetStageLives(int value) { stageLives = value; }
  bool showLifeNotification = false;

  /// The lives a run or stage starts with: the lives modifier's when it is on, else 3.
  static int StartLives();

  void StartLevel(bool slotSelected);
  void ResetLives();
  void ResetStage();
  void RestoreStage();
  void SaveStage();
  /// Binds `unit` (and the input controller of `input`, the player-input object) to the slot.
  void ReSetPlayer(Character::Unit* unit, Engine::Component* input, bool isReconnected);
  void SetNewPlayer(Character::Unit* unit, Engine::Component* input, bool isReconnected) {
    ReSetPlayer(unit, input, isReconnected);
  }
  void UpdateSlot(Character::BaseCharacterStats* stats);
  void ClearSlot();
  void AddPointsRaw(int value);

  // ---- the kill and hit credit (IPlayerSlotCredit) -----------------------------------------
  Character::IPointsCounter* PointsCounter() override { return points.get(); }
  void TryAddBonusLife() override;
  const Character::BaseCharacterPlaystyleSO* CharacterPlaystyle() const override;

 private:
  void Raise() { OnPlayerSlotUpdate.Invoke(this); }
  void Unsubscribe();

  std::string playerName;
  int lives = 3;
  int stageLives = 3;
  float healthFraction = 1;
  Engine::Ref<Character::Unit> unit;
  Engine::Ref<Character::InputController> inputController;
  int index = 0;
  std::shared_ptr<Core::PointsCounter> points;
  /// The stats copy `UpdateSlot` hears; compared, never read, once the unit replaced it.
  Character::BaseCharacterStats* subscribedStats_ = nullptr;
};

}  // namespace Core
