#pragma once
// Sits on the body hitbox (and the attack hitbox) and hands their trigger contacts to the unit,
// whose contact handling (UnitCombat::OnContact, in HitReception.cpp) decides what each contact
// is and what follows. Blows land on the body only; the attack hitbox meets partners' hitboxes.
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Core::Character {

class UnitCombat;

class HitReception : public Engine::Component {
 public:
  ENGINE_CLONEABLE(HitReception)
  Engine::Ref<UnitCombat> owner;
  /// On the attack hitbox: only two allied hitboxes meeting (the co-op double attack) count.
  bool attackHitbox = false;
  void OnTriggerEnter(Engine::Collider* other) override;
  void OnTriggerExit(Engine::Collider* other) override;
};

}  // namespace Core::Character
