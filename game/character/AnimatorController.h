#pragma once
// The animator bridge: gathers a unit's situation into animator parameters each frame, lets
// the current logic states adjust them, writes them, and runs the states' per-frame hooks.
// Hit operations apply at once or queued ("synchronised") for the start of the next pass.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/AnimatorControllerParameter.h"
#include "engine/math/Vector3.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/CharacterAnimationState.h"
#include "game/character/Controller.h"

namespace Engine {
class Animator;
}

namespace Core::Character {

class Unit;
class IAttackConfiguration;

/// Where the bridge writes its parameters: the unit's engine animator, or a recorder in tests.
class IAnimatorParameters {
 public:
  virtual ~IAnimatorParameters() = default;
  virtual void SetFloat(int hash, float v) = 0;
  virtual void SetInteger(int hash, int v) = 0;
  virtual void SetBool(int hash, bool v) = 0;
  virtual void SetTrigger(int hash) = 0;
  virtual void ResetTrigger(int hash) = 0;
  // The per-frame write of the controller's parameter row `row`, whose hash never changes.
  virtual void SetFloatRow(size_t /*row*/, int hash, float v) { SetFloat(hash, v); }
  virtual void SetIntegerRow(size_t /*row*/, int hash, int v) { SetInteger(hash, v); }
  virtual void SetBoolRow(size_t /*row*/, int hash, bool v) { SetBool(hash, v); }
};

class AnimatorController {
  // First: the block values below refer into it.
  StateTable states_;

 public:
  using ParameterKind = Engine::AnimatorControllerParameterType;
  using SpawnVariants = Core::Character::SpawnVariants;
  static constexpr int SmoothingLength = 4;

  explicit AnimatorController(Unit& unit);
  ~AnimatorController();
  AnimatorController(const AnimatorController&) = delete;
  AnimatorController& operator=(const AnimatorController&) = delete;

  /// The 56 parameters every character animator controller must have, in order.
  static std::vector<std::pair<std::string, ParameterKind>> AnimatorDefaultParameters();
  /// Every parameter the bridge writes each frame (the defaults plus seven more), in write order.
  static const std::vector<std::pair<std::string, ParameterKind>>& WrittenParameters();
  /// Which move feeds which button parameter.
  static const std::map<std::string, MoveType>& Inputs();

  // ---- state registry ---------------------------------------------------------------------
  bool AddState(std::shared_ptr<CharacterAnimationState> state, bool replace);
  CharacterAnimationState* GetActiveAnimationState() const;
  void ShuffleCurrentState(RunningAnimOptimize* record, int layer) { states_.ShuffleCurrentState(record, layer); }
  void OnSetCollider() { states_.SetCollider(); }
  void OnDestroy();
  StateTable& States() { return states_; }
  const StateTable& States() const { return states_; }

  // ---- per frame ----------------------------------------------------------------------------
  void Update();
  void LateUpdate() { states_.LateUpdate(); }
  void ParseAnimatorValues();

  // ---- hit and trigger operations -------------------------------------------------------
  void SetHit(const IAttackConfiguration* config, float minHitResetTime, bool sync, bool soft);
  void SetHit(int hitSelect, float minHitResetTime, bool sync, bool soft);
  void SetHitFall(bool sync);
  void ForceHitTriger(bool sync);
  void ResetHit(bool sync);
  void ResetHitSoft(bool sync);
  void ForceIdle(bool sync);
  void Reset(bool sync);
  void End();
  void ForceSpawnVariant(SpawnVariants v);
  void ShuffleEvent(std::function<void()> action) { syncEventsWithUpdate.push_back(std::move(action)); }
  void OnPauseResume() { afterPause = true; }

  bool HitTrigger() const;
  void SetHitTrigger(bool value);
  static bool SuperUsed();
  static void SetSuperUsed(bool value);
  bool CanSuper() const { return (!BlockSuper || Hp < 0.1f) && !SuperUsed(); }
  bool IsEnemyNearby(const std::vector<IUnit*>& enemies) const;
  void CheckNearestEnemy(const std::vector<IUnit*>& enemies);
  void SyncNormalizedTime(AnimatorController& other, int offsetInFrames);

  /// Replaces where parameters go (tests); none writes to the unit's animator again.
  void SetParameterSink(std::unique_ptr<IAnimatorParameters> sink);
  Engine::Animator* animator() const { return animator_; }
  size_t QueuedCount() const { return syncEventsWithUpdate.size(); }

  // ---- parameter values (read/write properties) -------------------------------------------
  float DistanceToTheGround = 0;
  bool GroundDetected = false;
  float VelocityX = 0, VelocityY = 0, VelocityZ = 0, Velocity = 0;
  float HitResetCooldown = 0;
  float MoveDirectionX = 0, MoveDirectionZ = 0;
  float AuraCharingTime = 0;
  float NormalizedTime = 0;
  float RealTime = 0;
  float Hp = 0;
  int HitSelect = -1;
  int LastHitSelectValue = -1;
  int GrabSelect = -1;
  bool IsHit = false;
  bool Grabbed = false, CanGrab = false, Grabbing = false;
  int GrabCount = 0, ComboGrabVariant = 0;
  bool ComboAttack = false, CanPerformSlideAttack = false, ComboAttackStarted = false;
  int ComboVariant = 0;
  bool CanPickWeapon = false, HasWeapon = false;
  bool APressed = false, AReleased = false, BPressed = false, JumpPressed = false, SuperPressed = false;
  bool TauntPressed = false;
  bool BotCombo1Pressed = false, BotCombo2Pressed = false, BotCombo3Pressed = false, BotCombo4Pressed = false;
  bool InGround = false;
  bool Dizzy = false;
  bool Running = false;
  bool LastAttackWasSuccesful() const { return states_.LastAttackWasSuccesful; }
  void SetLastAttackWasSuccesful(bool v) { states_.LastAttackWasSuccesful = v; }
  bool Win = false, Lose = false;
  bool NearbyEnemyInGround = false;
  bool IsControllerBlocked = false;
  bool ChaseMode = false, WackAMole = false, Bowling = false;
  SpawnVariants SpawnVariant = SpawnVariants::Default;
  float DistanceToBoundL = 0, DistanceToBoundR = 0, DistanceToNearestBound = 0;
  float SuperUseCooldown = 0;
  bool LooksLeft = false;
  bool PlayerCombo = false;
  bool isSuperActive = false;
  float JumpACooldown = 0;
  bool GrabbingItem = false;

  /// Added to every entered state's block value (kept by the state table, which sets
  /// `blockAnyState` at each entry).
  int& OutsideBlockAnyState;
  bool BlockSuper = false;
  bool afterPause = false;
  int& blockAnyState;
  int hitTriggerFrame = -1;
  Engine::Vector3 VelocityVector;
  /// The last positions with their times, oldest first: a ring inside the bridge, as it is
  /// read and moved on every frame. Holds one more than the smoothing length.
  class PositionWindow {
   public:
    using Entry = std::pair<Engine::Vector3, float>;
    static constexpr size_t Capacity = SmoothingLength + 1;
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const Entry& front() const { return items_[head_]; }
    const Entry& back() const { return items_[(head_ + count_ - 1) % Capacity]; }
    /// A full window drops its oldest entry first.
    void emplace_back(Engine::Vector3 p, float t) {
      if (count_ == Capacity) pop_front();
      items_[(head_ + count_) % Capacity] = {p, t};
      ++count_;
    }
    void pop_front() {
      head_ = (head_ + 1) % Capacity;
      --count_;
    }

   private:
    std::array<Entry, Capacity> items_{};
    size_t head_ = 0, count_ = 0;
  };
  PositionWindow LastPositions;
  std::deque<std::function<void()>> syncEventsWithUpdate;
  std::vector<ComboMove> _vavaA13ComboMoves;
  Unit& context;

 private:
  void Apply(bool sync, std::function<void()> action);
  void WriteParameters();
  void StageLoadedReset();
  bool IsPlayerUnit() const;

  Engine::Animator* animator_ = nullptr;
  std::unique_ptr<IAnimatorParameters> sink_;
  bool ownSink_ = false;  // sink_ is the animator's own, written a frame's rows at once
  bool registeredOnStageLoaded_ = false;
  bool previousSuperPressed_ = false;
};

}  // namespace Core::Character
