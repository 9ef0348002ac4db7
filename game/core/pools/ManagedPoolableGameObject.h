#pragma once
// A pool key whose template is streamed: the pool asks the template cache for it when it makes
// instances, and gives the reference back when the pool is decommissioned.
#include "game/core/pools/IPoolable.h"
#include "game/core/streaming/AddressableManager.h"

namespace Core {

class ManagedPoolableGameObject : public PoolableSO {
 public:
  AssetReferenceGameObject reference;

  /// The cached template (loaded at once when missing); none when the reference names nothing.
  Engine::GameObject* PoolableGameObject() override;
  bool Allowed() const override { return true; }
  /// Gives the template back to the cache; the pool of this key calls it when decommissioned.
  void Release();

  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Core
