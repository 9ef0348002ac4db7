/*
 * Switches an entry's object by the name of its key asset, at once or late in the frame. Awake
 * builds the name-to-index map that Find reads, so keys resolve only after it has run, and entries
 * added to switchables later stay unknown. A delayed SetActive queues the entry's index and wanted
 * value for LateUpdate to play back. Whether an entry is on is read from the object itself, not
 * stored.
 */
#include "game/combat/CharacterGOActivator.h"

#include "engine/assets/DataAsset.h"
#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"

namespace Core {

ENGINE_REGISTER_CLASS(CharacterGOActivator, "Core.CharacterGOActivator");

void CharacterGOActivator::Activable::VisitFields(Engine::FieldVisitor& v) {
  v.Field("gameObject", gameObject);
  v.Field("activator", activator);
}

bool CharacterGOActivator::Activable::activated() const {
  const Engine::GameObject* go = gameObject.Get();
  return go && go->activeSelf();
}

void CharacterGOActivator::Activable::Activate() {
  // Leaving early for an object already on keeps the time of its switch-on: asked at 2 s and again
  // at 5 s, it reports 4 s at 6 s.
  if (activated()) return;
  activationTime = Engine::Time::time();
  if (Engine::GameObject* go = gameObject.Get()) go->SetActive(true);
}

void CharacterGOActivator::Activable::Deactivate() {
  if (Engine::GameObject* go = gameObject.Get(); go && go->activeSelf()) go->SetActive(false);
}

float CharacterGOActivator::Activable::GetActiveDuration() const {
  return activated() ? Engine::Time::time() - activationTime : -1.f;
}

void CharacterGOActivator::VisitFields(Engine::FieldVisitor& v) {
  Engine::Component::VisitFields(v);
  v.Field("switchables", switchables);
}

void CharacterGOActivator::Awake() {
  switchablesDictionary.clear();
  // Of two entries with the same key name the later wins, as its index overwrites the earlier. An
  // entry without an activator can't be found by key, though DeactivateAll still reaches it.
  for (size_t i = 0; i < switchables.size(); ++i)
    if (switchables[i].activator) switchablesDictionary[switchables[i].activator->name()] = i;
}

CharacterGOActivator::Activable* CharacterGOActivator::Find(const std::shared_ptr<Engine::DataAsset>& key) const {
  if (!key) return nullptr;
  auto it = switchablesDictionary.find(key->name());
  return it == switchablesDictionary.end() ? nullptr : const_cast<Activable*>(&switchables[it->second]);
}

void CharacterGOActivator::SetActive(const std::shared_ptr<Engine::DataAsset>& key, bool value, bool waitUntilEndOfFrame) {
  Activable* entry = Find(key);
  if (!entry) return;
  if (!waitUntilEndOfFrame) {
    entry->SetActive(value);
    return;
  }
  objectsToSwitch.emplace_back(size_t(entry - switchables.data()), value);
  lateSwich = true;
}

bool CharacterGOActivator::IsActive(const std::shared_ptr<Engine::DataAsset>& key) const {
  const Activable* entry = Find(key);
  return entry && entry->activated();
}

bool CharacterGOActivator::IsActive(const std::shared_ptr<Engine::DataAsset>& key, float& outDuration) const {
  const Activable* entry = Find(key);
  outDuration = entry ? entry->GetActiveDuration() : -1.f;
  return entry && entry->activated();
}

Engine::GameObject* CharacterGOActivator::GetTargetOf(const std::shared_ptr<Engine::DataAsset>& key) const {
  const Activable* entry = Find(key);
  return entry ? entry->gameObject.Get() : nullptr;
}

void CharacterGOActivator::DeactivateAll() {
  for (auto& s : switchables) s.Deactivate();
}

void CharacterGOActivator::LateUpdate() {
  if (!lateSwich) return;
  // Swapped out first: a switch asked for while applying waits for the next frame.
  auto queued = std::move(objectsToSwitch);
  objectsToSwitch = {};
  // Cleared before the loop: clearing it afterwards would drop the flag of a switch queued
  // meanwhile, leaving that one unapplied until another request set it.
  lateSwich = false;
  for (auto& [index, value] : queued)
    if (index < switchables.size()) switchables[index].SetActive(value);
}

}  // namespace Core
