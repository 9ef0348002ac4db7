#pragma once
// Pool key of an item lying on the stage (food, power-ups).
#include "engine/scene/Ref.h"
#include "game/core/pools/IPoolable.h"

namespace Core {

class ItemSO : public PoolableSO {
 public:
  Engine::Ref<Engine::GameObject> obj;
  /// Handed out even while the no-items game modifier is on.
  bool allowOnNoItems = false;

  Engine::GameObject* PoolableGameObject() override;
  bool Allowed() const override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Core
