#pragma once
// The one door through which players, AI, scripts and set pieces drive a character: a buffer
// of the last 10 moves, the stick direction, owner-keyed blocking, a running handler, a count
// of stun-release inputs and a go-to-position walk.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "game/core/types/Pointer.h"
#include "game/character/IRunningHandler.h"
#include "game/character/IUnit.h"
#include "game/character/MoveInstance.h"

namespace Core::Character {

class InputController;

/// A walk target: follows a transform while it exists, else a fixed position.
using PositionTarget = Core::Pointer<Engine::Transform, Engine::Vector3>;
/// A target that follows `t`.
PositionTarget Follow(Engine::Transform* t);

class Controller : public Engine::Component {
 public:
  enum class BlockMode { StartBlock = 0, StopBlock = 1, RemoveAllBlocks = 2 };
  using MovePredicate = std::function<bool(const MoveInstance&)>;
  using CompleteCallback = std::function<void(bool)>;
  static constexpr size_t MaxMoves = 10;

  Controller();
  ~Controller() override;

  // ---- state -----------------------------------------------------------------------------
  Engine::Vector2 direction;
  int InputCount = 0;
  /// Set instead of buffering A while the bowling bonus game runs; the game reads and clears it.
  bool APressed = false;
  /// Raised with every move buffered by AddMove(type, ...) or AddVectorMove, before the trim.
  Engine::Multicast<const MoveInstance&> OnControllerMoved;
  std::array<MoveType, 4> stunReleaseInputs{MoveType::A, MoveType::Block, MoveType::Direction, MoveType::Jump};
  float tapTime = 0.1f;

  InputController* PlayerController() const;
  void SetPlayerController(InputController* c);

  // ---- buffering -------------------------------------------------------------------------
  void AddMove(MoveType move, bool value, bool ignoreBlock = false);
  void AddDirection(Engine::Vector2 value, bool ignoreBlock = false);
  void AddVectorMove(MoveType move, Engine::Vector2 value, bool ignoreBlock = false);
  void AddDirectionWithControlOverController(Engine::Vector2 value, bool controllerBlock, bool ignoreBlock);
  /// Appends that very record; no event, no block test, no count.
  void AddMove(const MoveInstance& move);

  // ---- queries (index 0 is the oldest) ---------------------------------------------------
  bool HasMove(MoveType moveType, bool value, int64_t frame, float inputTime) const;
  /// HasMove(type, value, frame, inputTime) for every type and value at once, one bit each
  /// (see MoveBit), for a reader that asks about every button each frame.
  uint32_t MovesSince(int64_t frame, float inputTime) const;
  static constexpr uint32_t MoveBit(MoveType moveType, bool value) {
    const auto t = static_cast<uint32_t>(moveType);
    return t < 16 ? uint32_t(1) << (2 * t + (value ? 1 : 0)) : 0;
  }
  bool HasMove(const MovePredicate& predicate, float time) const;
  bool HasMove(const MovePredicate& predicate, bool olderFirst, bool riseUsedFlag);
  bool TryGetMove(const MovePredicate& predicate, MoveInstance& outResult, bool olderFirst, bool riseUsedFlag);
  int TryGetMoves(const MovePredicate& predicate, std::vector<MoveInstance>& outResults, bool olderFirst,
                  bool riseUsedFlag);
  int CountMoves(const MovePredicate& predicate, bool riseUsedFlag);
  /// The combo's moves in order, each within its own age limit; other moves may lie between.
  bool DidCombo(const std::vector<ComboMove>& comboMoves, bool riseUsedFlag);
  /// Whether `movesSubsequence` occurs as a contiguous run of equal records in `movesSequence`.
  static bool ContainsMovesSubsequence(const std::vector<MoveInstance>& movesSequence,
                                       const std::vector<MoveInstance>& movesSubsequence);
  /// Whether the requirements occur, in a row, in the buffer.
  bool TestHasCombo(const std::vector<MoveInstance>& requirements, float time) const;
  MoveInstance LastMove(int offset, float& outTimePeriod) const;
  MoveInstance LastMoveInstance(int i) const;
  MoveInstance LastNonZeroDirection() const;
  bool IsRunning() const;
  bool ControllerBlocked() const { return !controllerBlocked.empty(); }
  /// The unit on this object, else on its parent; cached once found.
  IUnit* Unit() const;
  std::string PrintLastMoves(int lastMoves, bool printTime) const;
  const std::vector<MoveInstance>& Moves() const { return moves; }
  float TapTime() const;

  // ---- clearing --------------------------------------------------------------------------
  void ClearMoves();
  void ClearMoves(MoveType move);
  void ClearMoves(float timePeriod);
  void ClearLastMove(int number);
  void ClearLastMoveOfType(const MovePredicate& predicate, int number);
  int ClearUsedMoves();
  void ResetRunning();

  // ---- blocking --------------------------------------------------------------------------
  /// `owner` is any object identity; each owner blocks at most once and lifts only its own block.
  void SetControllerBlocked(const void* owner, BlockMode blockMode, bool clearMoves = true);
  size_t BlockerCount() const { return controllerBlocked.size(); }

  // ---- running ---------------------------------------------------------------------------
  void SetRunningHandler(std::shared_ptr<IRunningHandler> handler) { runningHandler = std::move(handler); }
  IRunningHandler* Running() const { return runningHandler.get(); }

  // ---- going to a position ---------------------------------------------------------------
  void GoToPosition(PositionTarget position, bool simpleDirections, bool prefereSideways, float timeWhileWalking,
                    float speedMultipler, bool stopOnEnd, float refreshDirectionInterval,
                    std::vector<CompleteCallback> OnComplete = {});
  void ResetGoTo();
  bool IsGoToActive() const { return goToRoutine.IsRunning(); }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  /// First frame: installs the running handler; AI controllers install their own.
  virtual void OnFirstFrame();

 private:
  Engine::Routine GoToRoutine(PositionTarget target, float timeWhileWalking, float speedMultipler, bool stopOnEnd,
                              float refreshDirectionInterval);
  void PushMove(MoveInstance&& record, bool raise);
  void FinishGoTo(bool success);
  std::vector<Engine::Vector3> QueryPath(const PositionTarget& target) const;

  std::shared_ptr<IRunningHandler> runningHandler;
  std::vector<const void*> controllerBlocked;
  std::vector<MoveInstance> moves;
  mutable Engine::Ref<IUnit> unit;
  mutable IUnit* unitFound_ = nullptr;  // `unit` as found; it stays that unit while the handle lives
  Engine::Ref<Engine::Component> playerController_;
  Engine::RoutineHandle goToRoutine;
  std::vector<CompleteCallback> onComplete;
};

}  // namespace Core::Character
