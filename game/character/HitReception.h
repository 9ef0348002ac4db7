#pragma once
// Sits on the body hitbox and hands its trigger contacts to the unit, whose contact handling
// (UnitCombat::OnContact, in HitReception.cpp) decides what each contact is and what follows.
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Core::Character {

class UnitCombat;

class HitReception : public Engine::Component {
 public:
  ENGINE_CLONEABLE(HitReception)
  Engine::Ref<UnitCombat> owner;
  void OnTriggerEnter(Engine::Collider* other) override;
  void OnTriggerExit(Engine::Collider* other) override;
};

}  // namespace Core::Character
