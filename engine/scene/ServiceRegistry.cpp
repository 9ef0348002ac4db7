/*
 * Gives every service interface one slot number for the whole process, and keeps for each world
 * what fills that slot. The header's templates reduce an interface to its number and its provider
 * to a component, then land in SetSlot, ClearSlot or Resolve. Resolve checks the stored id before
 * it touches the component pointer, since that pointer may outlive its target.
 */
#include "engine/scene/ServiceRegistry.h"

#include <atomic>

#include "engine/core/Assert.h"
#include "engine/scene/World.h"

namespace Engine {

size_t ServiceRegistry::NextSlot() {
  static std::atomic<size_t> next{0};
  return next++;
}

ServiceRegistry* ServiceRegistry::Of(const Component* c) {
  World* w = c ? c->world() : nullptr;
  if (!w) w = World::Current();
  return w ? &w->services() : nullptr;
}

void ServiceRegistry::SetSlot(size_t slot, const Component* component, void* service) {
  // Slot numbers count interfaces used in any world, so this world's list grows only when one of
  // its own components provides.
  if (slots_.size() <= slot) slots_.resize(slot + 1);
  if (!component) {
    ENGINE_ASSERT(!service, "a service provider must be a component");
    slots_[slot] = {};
    return;
  }
  ENGINE_ASSERT(!component->world() || &component->world()->services() == this,
                "a service is provided in the provider's own world");
  slots_[slot] = Slot{component->GetId(), component, service};
}

void ServiceRegistry::ClearSlot(size_t slot, const Component* component) {
  if (slot < slots_.size() && component && slots_[slot].id == component->GetId()) slots_[slot] = {};
}

void ServiceRegistry::WithdrawAll(const Component* provider) {
  if (!provider) return;
  for (auto& s : slots_)
    if (s.id == provider->GetId()) s = {};
}

void* ServiceRegistry::Resolve(size_t slot) const {
  if (slot >= slots_.size()) return nullptr;
  const Slot& s = slots_[slot];
  // Alive, and not past its OnDestroy (a tree being destroyed runs every OnDestroy first).
  if (!Object::Resolve(s.id) || !s.component->IsAwake()) return nullptr;
  return s.service;
}

}  // namespace Engine
