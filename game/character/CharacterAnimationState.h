#pragma once
// Logic states that act while given animator states play, the record designers put on every
// animator state, and the per-unit table that routes animator state entries to logic states.
#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/animation/StateMachineBehaviour.h"
#include "game/character/MoveType.h"

namespace Core {
class AttackConfig;
}

namespace Core::Character {

class IUnit;
class RunningAnimOptimize;
class StateTable;
class IAttackConfiguration;

/// Name hash of an animator state or parameter name (stable across runs).
int StringToHash(std::string_view name);

class CharacterAnimationState {
 public:
  CharacterAnimationState(IUnit* context, std::vector<std::string> stateName)
      : context(context), stateName(std::move(stateName)) {}
  virtual ~CharacterAnimationState() = default;

  IUnit* context;
  std::vector<std::string> stateName;

  /// Layer 0 to 2 on which the state is registered and looked up.
  virtual int AnimatorLayer() const { return 0; }
  /// A fresh entry (not `isRepeating`) clears the bridge's last-attack-successful flag.
  virtual void OnStateEnter(bool isRepeating);
  virtual void OnStateUpdate() {}
  virtual void OnStateLateUpdate() {}
  virtual void OnSetCollider() {}
  virtual void OnBeforeParseParametersToController() {}
  virtual void OnStateExit(bool /*isRepeating*/) {}
  virtual void OnDestroy() {}

  /// The record current on this state's layer.
  const RunningAnimOptimize* CurrentStateData() const;

 private:
  friend class StateTable;
  StateTable* table_ = nullptr;
};

/// The record on one animator state of one unit's animator; it reports entries to the unit.
class RunningAnimOptimize : public Engine::StateMachineBehaviour {
 public:
  IUnit* context = nullptr;
  std::string stateName;
  int nameHash = 0;
  std::shared_ptr<Core::AttackConfig> AttackConfig;
  std::string clip;
  std::vector<MoveType> exits;
  int BlockAnyState = -1;
  float lastEnterTime = 0;
  float lastExitTime = 0;
  float normalizedTime = 0;

  RunningAnimOptimize() = default;
  explicit RunningAnimOptimize(std::string name) : stateName(std::move(name)), nameHash(StringToHash(stateName)) {}
  RunningAnimOptimize(const RunningAnimOptimize&) = delete;
  RunningAnimOptimize& operator=(const RunningAnimOptimize&) = delete;
  /// Leaves the table it reported to: the animator may drop its records before the unit goes.
  ~RunningAnimOptimize() override;

  /// The animator entered this state; `unitOnAnimator` is the unit on the animator's object.
  void OnStateEnter(IUnit* unitOnAnimator, int layer);
  void OnStateUpdate(float stateNormalizedTime) { normalizedTime = stateNormalizedTime; }
  void OnStateExit();

  // The engine animator's calls: the unit is found on the animator's object or above it.
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnStateEnter(Engine::Animator& a, const Engine::AnimatorStateInfo& info, int layer) override;
  void OnStateUpdate(Engine::Animator&, const Engine::AnimatorStateInfo& info, int) override {
    normalizedTime = info.normalizedTime;
  }
  void OnStateExit(Engine::Animator&, const Engine::AnimatorStateInfo&, int) override { OnStateExit(); }
  bool CanDoAction(MoveType move) const;
  void SetFakeNameAndHash(const std::string& name, bool forceNewName);
  /// Designers edited the record.
  void OnValidate() {
    nameHash = StringToHash(stateName);
    Renamed();
  }

 private:
  friend class StateTable;
  // The table this record is current in keeps the logic state its hash names.
  void Renamed();
  StateTable* reportedTo_ = nullptr;
};

/// A behaviour registered a second state under a name without replacing the first.
class DuplicateStateName : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

/// Per-unit routing of animator states to logic states, three layers. The animator bridge owns
/// one and calls the hooks; behaviours register their states with AddState.
class StateTable {
 public:
  static constexpr int LayerCount = 3;
  StateTable() = default;
  StateTable(const StateTable&) = delete;
  StateTable& operator=(const StateTable&) = delete;
  ~StateTable();

  /// Registers `state` under the name hash of each of its names on its layer. A name already
  /// taken throws DuplicateStateName unless `replace`; nothing is registered then.
  bool AddState(std::shared_ptr<CharacterAnimationState> state, bool replace = false);
  CharacterAnimationState* GetState(int layer, int nameHash) const;
  /// The record's entry report: the old logic state's exit, then the new one's entry.
  void ShuffleCurrentState(RunningAnimOptimize* record, int layer);
  const RunningAnimOptimize* CurrentRecord(int layer) const;
  CharacterAnimationState* CurrentState(int layer) const;

  void BeforeParseParameters();
  void Update();
  void LateUpdate();
  void SetCollider();
  /// The unit is destroyed: the layer-0 state hears of it.
  void Destroy();

  bool LastAttackWasSuccesful = false;
  /// Added to every entered record's block value (game modifiers raise it for heroes).
  int OutsideBlockAnyState = 0;
  /// The entered record's block value (-1 counts as 0) plus `OutsideBlockAnyState`: how strongly
  /// the state now playing keeps transitions from any state out.
  int blockAnyState = 0;

 private:
  std::array<std::unordered_map<int, std::shared_ptr<CharacterAnimationState>>, LayerCount> tables_;
  std::array<RunningAnimOptimize*, LayerCount> current_{};
  // The logic state of each current record, kept from entry on: the per-frame passes would
  // otherwise read the record and the layer's map every pass. Found again whenever a record,
  // its hash or the maps change.
  std::array<CharacterAnimationState*, LayerCount> currentState_{};
  std::vector<RunningAnimOptimize*> reporters_;
  friend class RunningAnimOptimize;
  void Forget(RunningAnimOptimize* record);
  void FindCurrentStates();
};

}  // namespace Core::Character
