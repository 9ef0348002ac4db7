#pragma once
// Base of every attack module and the hooks modules implement. A configuration fires each hook
// on its modules in array order; one module instance serves every user of its configuration.
#include "engine/core/Reflected.h"
#include "engine/serialization/FieldVisitor.h"

namespace Core {

class AttackDealer;
class ICombatUnit;

class IOnAttackStart {
 public:
  virtual ~IOnAttackStart() = default;
  virtual void OnAttackStart(ICombatUnit* attacker) = 0;
};
class IOnSetCollider {
 public:
  virtual ~IOnSetCollider() = default;
  virtual void OnSetCollider(AttackDealer* attacker) = 0;
};
class IOnAttackHit {
 public:
  virtual ~IOnAttackHit() = default;
  virtual void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) = 0;
};
class IOnAttackEnd {
 public:
  virtual ~IOnAttackEnd() = default;
  virtual void OnAttackEnd(ICombatUnit* attacker) = 0;
};
class IOnBounce {
 public:
  virtual ~IOnBounce() = default;
  virtual void OnBounce(AttackDealer* attacker, ICombatUnit* victim, int currentBounce) = 0;
};
class IOnDizzyAttackHit {
 public:
  virtual ~IOnDizzyAttackHit() = default;
  virtual void OnDizzyAttackHit(ICombatUnit* victim) = 0;
};
class IOnImmuneHit {
 public:
  virtual ~IOnImmuneHit() = default;
  virtual void OnImmuneHit(AttackDealer* attacker, ICombatUnit* victim) = 0;
};

class AttackConfigModule : public Engine::Reflected {
 public:
  using IOnAttackStart = Core::IOnAttackStart;
  using IOnSetCollider = Core::IOnSetCollider;
  using IOnAttackHit = Core::IOnAttackHit;
  using IOnAttackEnd = Core::IOnAttackEnd;
  using IOnBounce = Core::IOnBounce;
  using IOnDizzyAttackHit = Core::IOnDizzyAttackHit;
  using IOnImmuneHit = Core::IOnImmuneHit;

  /// Edited by designers; hooks never follow it.
  int sortOrder = 0;
  virtual bool AllowMultipleComponnents() const { return false; }
  void VisitFields(Engine::FieldVisitor& v) override { v.Field("sortOrder", sortOrder); }
};

}  // namespace Core
