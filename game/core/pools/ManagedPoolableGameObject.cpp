/*
 * Resolves the key's asset reference to a template through AddressableManager and hands the
 * reference back on release; an invalid runtime key gives null without asking the manager, so
 * callers must check the result.
 */
#include "game/core/pools/ManagedPoolableGameObject.h"

#include "engine/core/ClassRegistry.h"
#include "engine/serialization/FieldVisitor.h"

namespace Core {

ENGINE_REGISTER_CLASS(ManagedPoolableGameObject, "Core.ManagedPoolableGameObject");

Engine::GameObject* ManagedPoolableGameObject::PoolableGameObject() {
  if (!reference.RuntimeKeyIsValid()) return nullptr;
  return AddressableManager::GetObject(reference);
}

void ManagedPoolableGameObject::Release() { AddressableManager::Release(reference); }

void ManagedPoolableGameObject::VisitFields(Engine::FieldVisitor& v) {
  PoolableSO::VisitFields(v);
  v.Field("reference", reference);
}

}  // namespace Core
