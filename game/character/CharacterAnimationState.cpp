/*
 * Passes animator state entries on to logic states, with one current record and logic state per
 * layer. An entered record finds its unit, then that unit's table runs the old logic state's exit,
 * makes the new record current and runs the new state's entry. The per-frame passes then call
 * hooks on the cached logic states. Records and tables hold raw pointers to each other, so both
 * destructors cut the link, and a changed hash or map must be followed by FindCurrentStates.
 */
#include "game/character/CharacterAnimationState.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/StringHash.h"
#include <fmt/format.h>
#include "engine/scene/GameObject.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "game/character/IUnit.h"
#include "game/combat/AttackConfig.h"

namespace Core::Character {

int StringToHash(std::string_view name) { return Engine::StringToHash(name); }

// ---- CharacterAnimationState ---------------------------------------------------------------

void CharacterAnimationState::OnStateEnter(bool isRepeating) {
  if (!isRepeating && table_) table_->LastAttackWasSuccesful = false;
}

const RunningAnimOptimize* CharacterAnimationState::CurrentStateData() const {
  return table_ ? table_->CurrentRecord(AnimatorLayer()) : nullptr;
}

// ---- RunningAnimOptimize -------------------------------------------------------------------

void RunningAnimOptimize::OnStateEnter(IUnit* unitOnAnimator, int layer) {
  if (!context) context = unitOnAnimator;
  if (!context) return;
  // The exit and entry hooks run inside this call, before the two values below are written, so
  // they still see this record's previous lastEnterTime and normalizedTime.
  if (StateTable* t = context->States()) t->ShuffleCurrentState(this, layer);
  lastEnterTime = Engine::Time::time();
  normalizedTime = 0;
}

ENGINE_REGISTER_CLASS(RunningAnimOptimize, "Core.Character.RunningAnimOptimize");

void RunningAnimOptimize::VisitFields(Engine::FieldVisitor& v) {
  v.Field("stateName", stateName);
  v.Field("BlockAnyState", BlockAnyState);
  v.Field("clip", clip);
  v.Field("AttackConfig", AttackConfig);
  v.Field("exits", exits);
  // A record without a name keeps its hash, so one that is still 0 can take the animator's hash on
  // entry.
  if (!stateName.empty()) nameHash = StringToHash(stateName);
  Renamed();
}

void RunningAnimOptimize::Renamed() {
  if (reportedTo_) reportedTo_->FindCurrentStates();
}

void RunningAnimOptimize::OnStateEnter(Engine::Animator& a, const Engine::AnimatorStateInfo& info, int layer) {
  if (nameHash == 0 && stateName.empty()) {
    nameHash = info.nameHash;
    Renamed();
  }
  IUnit* unit = context;
  if (!unit && a.gameObject()) unit = a.gameObject()->GetComponentInParent<IUnit>(true);
  OnStateEnter(unit, layer);
}

void RunningAnimOptimize::OnStateExit() { lastExitTime = Engine::Time::time(); }

bool RunningAnimOptimize::CanDoAction(MoveType move) const {
  return std::find(exits.begin(), exits.end(), move) != exits.end();
}

void RunningAnimOptimize::SetFakeNameAndHash(const std::string& name, bool forceNewName) {
  // Without forceNewName an existing name wins: a record named "Idle" that is given "Walk" keeps
  // "Idle" and its hash.
  if (forceNewName || stateName.empty()) stateName = name;
  nameHash = StringToHash(stateName);
  Renamed();
}

// ---- StateTable ----------------------------------------------------------------------------

bool StateTable::AddState(std::shared_ptr<CharacterAnimationState> state, bool replace) {
  if (!state) return false;
  const int layer = state->AnimatorLayer();
  if (layer < 0 || layer >= LayerCount) {
    Engine::Log::Error("State on animator layer {} refused: layers are 0 to {}", layer, LayerCount - 1);
    return false;
  }
  auto& table = tables_[layer];
  // The names are checked before the first one is inserted, so a throw leaves the map as it was.
  if (!replace)
    for (auto& n : state->stateName)
      if (table.count(StringToHash(n)))
        throw DuplicateStateName(fmt::format("An item with the same key has already been added. Key: {} (\"{}\", layer {})",
                                             StringToHash(n), n, layer));
  state->table_ = this;
  for (auto& n : state->stateName) table[StringToHash(n)] = state;
  // Replacing can free a state that is still cached as current, so the cache is looked up again. A
  // state added while its animator state already plays becomes current here without an
  // OnStateEnter call.
  FindCurrentStates();
  return true;
}

CharacterAnimationState* StateTable::GetState(int layer, int nameHash) const {
  if (layer < 0 || layer >= LayerCount) return nullptr;
  auto it = tables_[layer].find(nameHash);
  return it == tables_[layer].end() ? nullptr : it->second.get();
}

RunningAnimOptimize::~RunningAnimOptimize() {
  if (reportedTo_) reportedTo_->Forget(this);
}

StateTable::~StateTable() {
  for (auto* r : reporters_) r->reportedTo_ = nullptr;
}

void StateTable::Forget(RunningAnimOptimize* record) {
  // The record may be current on several layers. It must be gone from here before
  // FindCurrentStates, which reads the hash of each current record. No OnStateExit is called.
  for (auto& c : current_)
    if (c == record) c = nullptr;
  reporters_.erase(std::remove(reporters_.begin(), reporters_.end(), record), reporters_.end());
  FindCurrentStates();
}

void StateTable::FindCurrentStates() {
  for (int l = 0; l < LayerCount; ++l) currentState_[l] = current_[l] ? GetState(l, current_[l]->nameHash) : nullptr;
}

void StateTable::ShuffleCurrentState(RunningAnimOptimize* record, int layer) {
  if (layer < 0 || layer >= LayerCount || !record) return;
  if (record->reportedTo_ != this) {
    if (record->reportedTo_) record->reportedTo_->Forget(record);
    record->reportedTo_ = this;
    reporters_.push_back(record);
  }
  RunningAnimOptimize* old = current_[layer];
  // Compared by hash, so two different records with the same hash count as a repeat.
  const bool repeating = old && old->nameHash == record->nameHash;
  CharacterAnimationState* oldState = old ? GetState(layer, old->nameHash) : nullptr;
  CharacterAnimationState* newState = GetState(layer, record->nameHash);
  // The exit hook still sees the old record as current; the entry hook sees the new one and the
  // new block value.
  if (oldState) oldState->OnStateExit(repeating);
  current_[layer] = record;
  currentState_[layer] = GetState(layer, record->nameHash);
  // One value serves the three layers, and the latest entry sets it. With OutsideBlockAnyState at
  // 2, a record's -1 gives 0 + 2 = 2 and a 3 gives 5.
  blockAnyState = std::max(record->BlockAnyState, 0) + OutsideBlockAnyState;
  if (newState) newState->OnStateEnter(repeating);
}

const RunningAnimOptimize* StateTable::CurrentRecord(int layer) const {
  return layer >= 0 && layer < LayerCount ? current_[layer] : nullptr;
}

CharacterAnimationState* StateTable::CurrentState(int layer) const {
  return layer >= 0 && layer < LayerCount ? currentState_[layer] : nullptr;
}

void StateTable::BeforeParseParameters() {
  // The current state is read anew for each layer, so a change made by a hook on layer 0 already
  // counts for layers 1 and 2.
  for (int l = 0; l < LayerCount; ++l)
    if (auto* s = CurrentState(l)) s->OnBeforeParseParametersToController();
}

void StateTable::Update() {
  for (int l = 0; l < LayerCount; ++l)
    if (auto* s = CurrentState(l)) s->OnStateUpdate();
}

void StateTable::LateUpdate() {
  for (int l = 0; l < LayerCount; ++l)
    if (auto* s = CurrentState(l)) s->OnStateLateUpdate();
}

void StateTable::SetCollider() {
  for (int l = 0; l < LayerCount; ++l)
    if (auto* s = CurrentState(l)) s->OnSetCollider();
}

void StateTable::Destroy() {
  if (auto* s = CurrentState(0)) s->OnDestroy();
}

}  // namespace Core::Character
