#pragma once
// Sizes the attacker's hitbox and opens its window, at the clip's event, at the attack's start or
// at its end. Its window length also sets how long a victim ignores the same attack.
#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"
#include "game/combat/AttackConfigModule.h"

namespace Core::Attacks {

class SetCollider : public AttackConfigModule, public IOnSetCollider, public IOnAttackStart, public IOnAttackEnd {
 public:
  enum class Event { onStart = 0, onSetCollider = 1, onEnd = 2 };
  ENGINE_ENUM_NAMES_FRIEND(Event, {"onStart", 0}, {"onSetCollider", 1}, {"onEnd", 2})

  /// A box in the unit's space: centre and half sizes.
  struct Range {
    Engine::Vector3 center;
    Engine::Vector3 extents{0.5f, 0.5f, 0.5f};
    Engine::Bounds ToBounds() const { return Engine::Bounds(center, extents * 2.f); }
    void VisitFields(Engine::FieldVisitor& v) {
      v.Field("center", center);
      v.Field("extents", extents);
    }
  };

  Event ActivationEvent = Event::onSetCollider;
  Range range;
  /// Seconds the window stays open (never less than one physics step plus 0.01 s).
  float colliderDuration = 0;
  bool rawRange = false;

  void OnSetCollider(AttackDealer* attacker) override;
  void OnAttackStart(ICombatUnit* attacker) override;
  void OnAttackEnd(ICombatUnit* attacker) override;
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  void OpenOnOwnDealer(ICombatUnit* attacker) const;
};

/// No hooks: its presence lets the attack reach a unit stuck in the ground.
class InGroundHitter : public AttackConfigModule {};

}  // namespace Core::Attacks
