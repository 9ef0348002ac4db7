/*
 * Keeps a short buffer of input moves, answers questions about it, and walks a unit to a target by
 * feeding directions through the same entry points as player input. New moves go to the back and
 * the oldest fall off the front once the cap is passed. Block owners gate the input: a blocked
 * controller drops typed moves unless the caller ignores the block. A walk takes such a block
 * under the controller's own address, and both ways of ending it release the block and tell the
 * completion callbacks how it went.
 */
#include "game/character/Controller.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/ClassRegistry.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/character/CharacterServices.h"
#include "game/character/InputController.h"
#include "game/character/PlayerCharacterStats.h"
#include "game/character/SideRunningDoubleTap.h"
#include "game/core/StageChangeRegistry.h"

namespace Core::Character {

ENGINE_REGISTER_CLASS(Controller, "Core.Character.Controller");

namespace {
float Now() { return Engine::Time::time(); }

// Ground-plane direction; lengths of 1e-5 or less count as zero.
Engine::Vector2 FlatDirection(Engine::Vector3 from, Engine::Vector3 to) {
  // World z becomes the second component and height is left out: from (0, 0, 0) to (3, 5, 4) the
  // result is (0.6, 0.8).
  Engine::Vector2 d{to.x - from.x, to.z - from.z};
  const float m = d.magnitude();
  return m > 1e-5f ? d / m : Engine::Vector2::zero();
}

float FlatDistance(Engine::Vector3 a, Engine::Vector3 b) { return Engine::Vector2{a.x - b.x, a.z - b.z}.magnitude(); }

Engine::Vector3 Grounded(Engine::Vector3 p) { return {p.x, 0, p.z}; }

// Callers may read `out` only after a true result.
bool BoolPayload(const MoveInstance& m, bool& out) { return m.moveObject && m.moveObject->TryGetBool(out); }
}  // namespace

// Hands over a function instead of a position, so the target can be read anew while the transform
// moves.
PositionTarget Follow(Engine::Transform* t) {
  return PositionTarget(t, [](Engine::Transform* x) { return x->position(); });
}

// One slot above the cap, because PushMove appends before it trims.
Controller::Controller() { moves.reserve(MaxMoves + 1); }

Controller::~Controller() = default;

InputController* Controller::PlayerController() const {
  return dynamic_cast<InputController*>(playerController_.Get());
}

void Controller::SetPlayerController(InputController* c) { playerController_ = c; }

// ---- lifecycle -----------------------------------------------------------------------------

void Controller::Awake() {
  if (auto* r = Core::StageChangeRegistry::Instance())
    r->RegisterOnStageStart(Engine::Callback<>(this, &Controller::ResetGoTo, "ResetGoTo"), 100);
}

void Controller::Start() { OnFirstFrame(); }

// The handler does not exist before the first frame, so its users test it for null.
void Controller::OnFirstFrame() { runningHandler = std::make_shared<SideRunningDoubleTap>(); }

void Controller::OnDestroy() {
  // A registry already gone has nothing to remove, and going away must not load managers.
  if (!Core::StageChangeRegistry::HasInstance()) return;
  // Uses the same method, label and 100 as the registration in Awake; change them together.
  if (auto* r = Core::StageChangeRegistry::Instance())
    r->RemoveFromOnStageStart(Engine::Callback<>(this, &Controller::ResetGoTo, "ResetGoTo"), 100, true);
}

// ---- buffering -----------------------------------------------------------------------------

void Controller::PushMove(MoveInstance&& record, bool raise) {
  // Appending keeps the buffer oldest first, which lets the backward searches stop at the first
  // move that is too old.
  moves.push_back(std::move(record));
  if (raise) {
    // Listeners get their own copy: they may add moves, which trims the buffer.
    MoveInstance copy = moves.back();
    OnControllerMoved.Invoke(copy);
  }
  while (moves.size() > MaxMoves) moves.erase(moves.begin());
}

void Controller::AddMove(MoveType move, bool value, bool ignoreBlock) {
  // Counted before the block test, so a stunned unit's inputs add up even while its controller is
  // blocked. The count ignores `value`: a press and a release are two inputs.
  if (std::find(stunReleaseInputs.begin(), stunReleaseInputs.end(), move) != stunReleaseInputs.end()) ++InputCount;
  if (ControllerBlocked() && !ignoreBlock) return;
  PushMove(MoveInstance(Now(), MakeMove(move, value)), true);
  if (move == MoveType::Run && runningHandler) runningHandler->SetRunning();
}

void Controller::AddVectorMove(MoveType move, Engine::Vector2 value, bool ignoreBlock) {
  if (std::find(stunReleaseInputs.begin(), stunReleaseInputs.end(), move) != stunReleaseInputs.end()) ++InputCount;
  if (ControllerBlocked() && !ignoreBlock) return;
  PushMove(MoveInstance(Now(), MakeMove(move, value)), true);
}

void Controller::AddDirection(Engine::Vector2 value, bool ignoreBlock) {
  if (ControllerBlocked() && !ignoreBlock) return;
  // At time scale zero the direction is still buffered but has no say in running.
  if (Engine::Time::timeScale() != 0 && runningHandler) runningHandler->DecideRunning(value);
  AddVectorMove(MoveType::Direction, value, ignoreBlock);
  // Set after the move is raised, so listeners called by AddVectorMove still see the previous
  // direction here.
  direction = value;
}

void Controller::AddDirectionWithControlOverController(Engine::Vector2 value, bool controllerBlock,
                                                       bool ignoreBlock) {
  // The block is held under this controller's own address, the one a walk uses too, so releasing
  // it here also releases a walk's block. Starting it clears the buffer before the new direction
  // arrives.
  SetControllerBlocked(this, controllerBlock ? BlockMode::StartBlock : BlockMode::StopBlock, true);
  if (Engine::Time::timeScale() != 0 && runningHandler) runningHandler->DecideRunning(value);
  AddVectorMove(MoveType::Direction, value, ignoreBlock);
  direction = value;
}

// Takes a finished record as it is: there is no block test, no input count and no call to
// listeners, unlike the typed adds.
void Controller::AddMove(const MoveInstance& move) {
  moves.push_back(move);
  while (moves.size() > MaxMoves) moves.erase(moves.begin());
}

// ---- queries -------------------------------------------------------------------------------

bool Controller::HasMove(MoveType moveType, bool value, int64_t frame, float inputTime) const {
  const float now = Now();
  for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
    // Going back from the newest, the first move outside the time window ends the search, as those
    // before it are older still.
    if (now - it->time > inputTime) return false;
    bool b;
    if (it->Type() == moveType && BoolPayload(*it, b) && b == value && it->frame >= frame) return true;
  }
  return false;
}

// Applies the window and frame test of the typed HasMove in a single pass and sets one bit for
// each pair of type and value found, so a caller with several questions walks the buffer once.
uint32_t Controller::MovesSince(int64_t frame, float inputTime) const {
  const float now = Now();
  uint32_t found = 0;
  for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
    if (now - it->time > inputTime) break;
    bool b;
    if (BoolPayload(*it, b) && it->frame >= frame) found |= MoveBit(it->Type(), b);
  }
  return found;
}

bool Controller::HasMove(const MovePredicate& predicate, float time) const {
  const float now = Now();
  for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
    if (now - it->time > time) return false;
    if (predicate(*it)) return true;
  }
  return false;
}

bool Controller::HasMove(const MovePredicate& predicate, bool olderFirst, bool riseUsedFlag) {
  MoveInstance ignored;
  return TryGetMove(predicate, ignored, olderFirst, riseUsedFlag);
}

bool Controller::TryGetMove(const MovePredicate& predicate, MoveInstance& outResult, bool olderFirst,
                            bool riseUsedFlag) {
  const int n = static_cast<int>(moves.size());
  for (int k = 0; k < n; ++k) {
    // With 3 moves, newest first visits indexes 2, 1, 0 and older first 0, 1, 2.
    MoveInstance& m = moves[olderFirst ? k : n - 1 - k];
    if (!predicate(m)) continue;
    // Marked before the copy is made, so the caller's result shows the use as well as the buffer
    // entry.
    if (riseUsedFlag) m.UseUp();
    outResult = m;
    return true;
  }
  outResult = MoveInstance::NULL_();
  return false;
}

int Controller::TryGetMoves(const MovePredicate& predicate, std::vector<MoveInstance>& outResults, bool olderFirst,
                            bool riseUsedFlag) {
  outResults.clear();
  const int n = static_cast<int>(moves.size());
  for (int k = 0; k < n; ++k) {
    MoveInstance& m = moves[olderFirst ? k : n - 1 - k];
    if (!predicate(m)) continue;
    if (riseUsedFlag) m.UseUp();
    outResults.push_back(m);
  }
  return static_cast<int>(outResults.size());
}

int Controller::CountMoves(const MovePredicate& predicate, bool riseUsedFlag) {
  int count = 0;
  for (auto& m : moves) {
    if (!predicate(m)) continue;
    if (riseUsedFlag) m.UseUp();
    ++count;
  }
  return count;
}

// Matches the combo from its last step back to its first. Moves that differ from the awaited step
// are skipped, so other inputs may lie between steps, and each step's limit is measured from now,
// not from its neighbour. Take steps A within 1 s and B within 0.5 s, and a buffer of A 0.8 s ago,
// X, then B 0.2 s ago: B matches, X is skipped, A matches, and the result is true.
bool Controller::DidCombo(const std::vector<ComboMove>& comboMoves, bool riseUsedFlag) {
  if (moves.empty() || comboMoves.empty()) return false;
  const float now = Now();
  int cursor = static_cast<int>(comboMoves.size()) - 1;
  int matched = 0;
  for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
    const ComboMove& want = comboMoves[cursor];
    if (!want.first || !it->moveObject || !it->moveObject->Equals(*want.first)) continue;
    if (now - it->time > want.second) return false;
    if (riseUsedFlag) it->UseUp();
    if (++matched == static_cast<int>(comboMoves.size())) return true;
    --cursor;
  }
  return false;
}

// The moves must lie side by side: A, B is not found in A, X, B. An empty subsequence is found at
// once.
bool Controller::ContainsMovesSubsequence(const std::vector<MoveInstance>& movesSequence,
                                          const std::vector<MoveInstance>& movesSubsequence) {
  // Must precede the subtraction below, which is unsigned and would wrap round to a huge limit.
  if (movesSubsequence.size() > movesSequence.size()) return false;
  const size_t last = movesSequence.size() - movesSubsequence.size();
  for (size_t start = 0; start <= last; ++start) {
    bool all = true;
    for (size_t i = 0; i < movesSubsequence.size() && all; ++i)
      all = movesSequence[start + i].Equals(movesSubsequence[i]);
    if (all) return true;
  }
  return false;
}

bool Controller::TestHasCombo(const std::vector<MoveInstance>& requirements, float /*time*/) const {
  return ContainsMovesSubsequence(moves, requirements);
}

MoveInstance Controller::LastMove(int offset, float& outTimePeriod) const {
  // Offset 0 is the newest move. With 5 moves, offset 4 is the oldest, and offset 5 gives -1 and
  // so the null move with a period of -1.
  const int i = static_cast<int>(moves.size()) - 1 - offset;
  if (offset < 0 || i < 0) {
    outTimePeriod = -1;
    return MoveInstance::NULL_();
  }
  outTimePeriod = moves[i].TimePeriod();
  return moves[i];
}

MoveInstance Controller::LastMoveInstance(int i) const {
  float ignored;
  return LastMove(i, ignored);
}

// Searches only the unbroken run of directions at the end of the buffer. After (1, 0), (0, 0) it
// returns (1, 0); with a button move between the two it returns the null move.
MoveInstance Controller::LastNonZeroDirection() const {
  for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
    if (it->Type() != MoveType::Direction) break;
    auto p = it->moveObject->value();
    auto* v = std::get_if<Engine::Vector2>(&p);
    if (v && (v->x != 0 || v->y != 0)) return *it;
  }
  return MoveInstance::NULL_();
}

bool Controller::IsRunning() const {
  // The limit is a squared length, so a direction shorter than 1e-5 counts as standing still
  // whatever the handler says.
  return runningHandler && runningHandler->IsRunning() && direction.sqrMagnitude() >= 1e-10f;
}

IUnit* Controller::Unit() const {
  // Asked many times a frame: a live handle is the unit found, without casting it again.
  if (unitFound_ && Engine::Object::Resolve(unit.Id())) return unitFound_;
  if (!gameObject()) return nullptr;
  IUnit* found = gameObject()->GetComponent<IUnit>();
  // The unit may sit on the parent object instead; nothing higher is searched.
  if (!found)
    if (Engine::Transform* p = transform()->parent()) found = p->gameObject()->GetComponent<IUnit>();
  // Only a hit is remembered. After a miss the next call searches again, so a unit added later is
  // found.
  if (found) {
    unit = found;
    unitFound_ = unit.Get();
  }
  return found;
}

std::string Controller::PrintLastMoves(int lastMoves, bool printTime) const {
  std::string s = "Moves: ";
  const int count = static_cast<int>(moves.size());
  for (int i = std::max(0, count - lastMoves - 1); i < count; ++i) {
    const std::string v = moves[i].moveObject ? moves[i].moveObject->ToString() : std::string("none");
    s += printTime ? fmt::format("[{}, {}], ", v, moves[i].time) : fmt::format("[{}], ", v);
  }
  s += fmt::format("from {} moves", count);
  return s;
}

// At least one frame long, so a slow frame cannot outlast the window: a tapTime of 0.02 with a
// frame of 0.05 gives 0.05.
float Controller::TapTime() const { return std::max(tapTime, Engine::Time::deltaTime()); }

// ---- clearing ------------------------------------------------------------------------------

void Controller::ClearMoves() {
  direction = Engine::Vector2::zero();
  if (runningHandler) runningHandler->ResetRunning();
  moves.clear();
}

// Leaves `direction` and the running state alone, unlike the full clear.
void Controller::ClearMoves(MoveType move) {
  std::erase_if(moves, [&](const MoveInstance& m) { return m.Type() == move; });
}

void Controller::ClearMoves(float timePeriod) {
  const float limit = Now() - timePeriod;
  // A move exactly at the limit stays: at time 10 with a period of 2, those before 8 go.
  auto firstKept = std::find_if(moves.begin(), moves.end(), [&](const MoveInstance& m) { return !(m.time < limit); });
  moves.erase(moves.begin(), firstKept);
}

void Controller::ClearLastMove(int number) {
  // Clamping keeps the erase inside the buffer for negative or oversized numbers.
  const int n = std::clamp(number, 0, static_cast<int>(moves.size()));
  moves.erase(moves.end() - n, moves.end());
}

// `number` is how many of the newest entries are examined, not how many matches are removed: with
// 10 moves and 3, indexes 9, 8 and 7 are tested. Going downwards keeps the indexes still to come
// valid after an erase.
void Controller::ClearLastMoveOfType(const MovePredicate& predicate, int number) {
  const int count = static_cast<int>(moves.size());
  const int stop = std::max(0, count - number);
  for (int i = count - 1; i >= stop; --i)
    if (predicate(moves[i])) moves.erase(moves.begin() + i);
}

int Controller::ClearUsedMoves() {
  return static_cast<int>(std::erase_if(moves, [](const MoveInstance& m) { return m.used; }));
}

void Controller::ResetRunning() {
  if (runningHandler) runningHandler->ResetRunning();
}

// ---- blocking ------------------------------------------------------------------------------

void Controller::SetControllerBlocked(const void* owner, BlockMode blockMode, bool clearMoves) {
  switch (blockMode) {
    case BlockMode::StartBlock:
      if (IUnit* u = Unit()) u->DeactivateCharacterObjects();
      // An owner is listed once however often it starts a block, so a single stop releases it.
      // Blocks of other owners stay in force.
      if (std::find(controllerBlocked.begin(), controllerBlocked.end(), owner) == controllerBlocked.end())
        controllerBlocked.push_back(owner);
      if (clearMoves) ClearMoves();
      break;
    case BlockMode::StopBlock:
      // Releasing does not touch the buffer; `clearMoves` counts only when a block starts.
      std::erase(controllerBlocked, owner);
      break;
    case BlockMode::RemoveAllBlocks:
      controllerBlocked.clear();
      break;
  }
}

// ---- going to a position -------------------------------------------------------------------

std::vector<Engine::Vector3> Controller::QueryPath(const PositionTarget& target) const {
  auto* paths = Engine::ServiceRegistry::Find<IPathService>(this);
  // Without a path service the path is empty, which ends a walk before its first step.
  if (!paths) return {};
  return paths->GetPath(transform()->position(), Grounded(target.Value()), true);
}

void Controller::GoToPosition(PositionTarget position, bool /*simpleDirections*/, bool /*prefereSideways*/,
                              float timeWhileWalking, float speedMultipler, bool stopOnEnd,
                              float refreshDirectionInterval, std::vector<CompleteCallback> OnComplete) {
  // Has to come before the new callbacks are stored, because it empties onComplete after telling
  // an unfinished walk's callbacks that they failed.
  ResetGoTo();
  onComplete = std::move(OnComplete);
  goToRoutine = StartRoutine(
      GoToRoutine(std::move(position), timeWhileWalking, speedMultipler, stopOnEnd, refreshDirectionInterval));
}

// Cuts a running walk short: its callbacks hear false, where FinishGoTo tells them true.
void Controller::ResetGoTo() {
  if (goToRoutine.IsRunning() && gameObject()) {
    auto callbacks = std::move(onComplete);
    onComplete.clear();
    StopRoutine(goToRoutine);
    SetControllerBlocked(this, BlockMode::StopBlock, true);
    for (auto& cb : callbacks)
      if (cb) cb(false);
  }
  goToRoutine = {};
  onComplete.clear();
}

Engine::Routine Controller::GoToRoutine(PositionTarget target, float timeWhileWalking, float speedMultipler,
                                        bool stopOnEnd, float refreshDirectionInterval) {
  SetControllerBlocked(this, BlockMode::StartBlock, true);
  if (IUnit* u = Unit(); u && dynamic_cast<PlayerCharacterStats*>(u->Stats())) u->StopGrapple(false);
  const float start = Now();
  // Both start values lie far below real ones, so the first pass finds the path check due.
  float lastCheck = -111111.f;
  float lastCorner = -11111.f;
  std::vector<Engine::Vector3> path = QueryPath(target);

  for (;;) {
    const Engine::Vector3 here = transform()->position();
    if (path.size() <= 1 || FlatDistance(here, path.back()) <= 0.3f || Now() - start >= timeWhileWalking) break;
    // With two points left, the distance is taken to the target as it stands now, which may have
    // moved since the path was queried.
    const Engine::Vector3 corner = path.size() == 2 ? Grounded(target.Value()) : path[1];
    const float h = FlatDistance(here, corner);
    const float since = Now() - lastCheck;
    // A new path is due after the full interval, or after half of it once the corner is within 0.2
    // or no longer getting nearer. With an interval of 0.4 and 0.25 passed, a unit 0.1 from its
    // corner asks again, while one still closing in from 2 away waits.
    const bool due = ((h < 0.2f || !(h < lastCorner)) && since > refreshDirectionInterval * 0.5f) ||
                     since > refreshDirectionInterval;
    if (due) {
      lastCheck = Now();
      path = QueryPath(target);
      if (path.size() < 2) break;
      // A lone block is taken to be the walk's own and is ignored; as soon as a second owner
      // blocks too, the direction is dropped like any other input.
      AddDirection(FlatDirection(here, path[1]) * speedMultipler, controllerBlocked.size() == 1);
      // AddDirection lets the handler judge the steering as if a player had made it, so its
      // verdict is reset to keep the walk from becoming a run.
      if (runningHandler) runningHandler->ResetRunning();
    }
    if (path.size() == 2) {
      IUnit* u = Unit();
      AddDirection(FlatDirection(u ? u->UnitPosition() : here, target.Value()) * speedMultipler, false);
    }
    lastCorner = h;
    co_await Engine::NextFrame();
  }
  // Running out of time stops the unit even when the caller did not ask for a stop at the end.
  FinishGoTo(stopOnEnd || Now() - start >= timeWhileWalking);
}

void Controller::FinishGoTo(bool stopWalking) {
  // The walk is over before anyone hears of it, so a completion callback may start the next one.
  auto callbacks = std::move(onComplete);
  onComplete.clear();
  // Released before the stop below, which does not ignore blocks and would be dropped by the
  // walk's own.
  SetControllerBlocked(this, BlockMode::StopBlock, true);
  if (stopWalking) AddDirection(Engine::Vector2::zero(), false);
  // Cleared ahead of the callbacks, since one that starts another walk stores its new handle here.
  goToRoutine = {};
  for (auto& cb : callbacks)
    if (cb) cb(true);
}

}  // namespace Core::Character
