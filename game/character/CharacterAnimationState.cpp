#include "game/character/CharacterAnimationState.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "game/character/IUnit.h"

namespace Core::Character {

int StringToHash(std::string_view name) {
  uint32_t h = 2166136261u;  // FNV-1a
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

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
  if (StateTable* t = context->States()) t->ShuffleCurrentState(this, layer);
  lastEnterTime = Engine::Time::time();
  normalizedTime = 0;
}

void RunningAnimOptimize::OnStateExit() { lastExitTime = Engine::Time::time(); }

bool RunningAnimOptimize::CanDoAction(MoveType move) const {
  return std::find(exits.begin(), exits.end(), move) != exits.end();
}

void RunningAnimOptimize::SetFakeNameAndHash(const std::string& name, bool forceNewName) {
  if (forceNewName || stateName.empty()) stateName = name;
  nameHash = StringToHash(stateName);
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
  if (!replace)
    for (auto& n : state->stateName)
      if (table.count(StringToHash(n))) {
        Engine::Log::Error("State \"{}\" is already registered on layer {}", n, layer);
        return false;
      }
  state->table_ = this;
  for (auto& n : state->stateName) table[StringToHash(n)] = state;
  return true;
}

CharacterAnimationState* StateTable::GetState(int layer, int nameHash) const {
  if (layer < 0 || layer >= LayerCount) return nullptr;
  auto it = tables_[layer].find(nameHash);
  return it == tables_[layer].end() ? nullptr : it->second.get();
}

void StateTable::ShuffleCurrentState(RunningAnimOptimize* record, int layer) {
  if (layer < 0 || layer >= LayerCount || !record) return;
  RunningAnimOptimize* old = current_[layer];
  const bool repeating = old && old->nameHash == record->nameHash;
  CharacterAnimationState* oldState = old ? GetState(layer, old->nameHash) : nullptr;
  CharacterAnimationState* newState = GetState(layer, record->nameHash);
  if (oldState) oldState->OnStateExit(repeating);
  current_[layer] = record;
  if (newState) newState->OnStateEnter(repeating);
}

const RunningAnimOptimize* StateTable::CurrentRecord(int layer) const {
  return layer >= 0 && layer < LayerCount ? current_[layer] : nullptr;
}

CharacterAnimationState* StateTable::CurrentState(int layer) const {
  const RunningAnimOptimize* r = CurrentRecord(layer);
  return r ? GetState(layer, r->nameHash) : nullptr;
}

void StateTable::BeforeParseParameters() {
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
