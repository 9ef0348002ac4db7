#pragma once
// Attack modules beyond damage and motion: a delayed sub-attack, a chosen hit reaction for a
// held enemy, the victim's animation synchronised with the attacker's, parts of the attacker
// shown for the attack, an hp cost, and the charged-hit count. Their per-use state is kept per
// attacking unit, never in the shared asset.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/assets/DataAsset.h"
#include "engine/routines/Routine.h"
#include "game/combat/AttackConfigModule.h"
#include "game/combat/HitTrigger.h"

namespace Core {

class AttackConfig;

/// Syncs the victim's animation time with the attacker's (by default only for a victim being
/// grabbed).
class SyncAnimationNormalizedTime : public AttackConfigModule, public IOnAttackHit {
 public:
  int frameOffset = 0;
  bool onlyIfGrabbed = true;
  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

/// The attack costs its user hit points once per attack, never below 1.
class ReduceHpOnHit : public AttackConfigModule, public IOnAttackHit, public IOnAttackEnd {
 public:
  float amountToReduce = 11;
  /// Initial values of each user's latch.
  bool isHit = false;
  bool isReduced = false;
  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override;
  void OnAttackEnd(ICombatUnit* attacker) override;
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  struct Latch {
    bool isHit = false, isReduced = false;
  };
  Latch& LatchOf(ICombatUnit* unit);
  std::unordered_map<uint64_t, Latch> latches_;
};

namespace Attacks {

/// Runs another attack `delay` s after each hook of this one.
class DelayedSubAttack : public AttackConfigModule,
                         public IOnAttackStart,
                         public IOnAttackHit,
                         public IOnAttackEnd,
                         public IOnSetCollider {
 public:
  std::shared_ptr<Core::AttackConfig> SubAttack;
  float delay = 0;
  void OnAttackStart(ICombatUnit* attacker) override;
  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override;
  void OnAttackEnd(ICombatUnit* attacker) override;
  void OnSetCollider(AttackDealer* attacker) override;
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  bool Usable();
  bool reported_ = false;
};

/// The held enemy plays a chosen hit reaction when the attack starts.
class HitSelectOnStart : public AttackConfigModule, public IOnAttackStart {
 public:
  bool syncFrames = true;
  Core::HitTrigger trigger;
  void OnAttackStart(ICombatUnit* attacker) override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

/// Shows a group of the attacker's objects for the attack.
class ActivateGO : public AttackConfigModule, public IOnAttackStart, public IOnAttackEnd {
 public:
  std::shared_ptr<Engine::DataAsset> GOActivationKey;
  void OnAttackStart(ICombatUnit* attacker) override;
  void OnAttackEnd(ICombatUnit* attacker) override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

/// Counts an attack that landed as a charged hit for the achievements.
class ChargeCounter : public AttackConfigModule, public IOnAttackHit, public IOnAttackEnd {
 public:
  /// Initial value of each user's landed flag.
  bool didHit = false;
  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override;
  void OnAttackEnd(ICombatUnit* attacker) override;
  void VisitFields(Engine::FieldVisitor& v) override;
  /// Whether `attacker`'s current use has landed.
  bool DidHit(const ICombatUnit* attacker) const;

 private:
  std::unordered_map<uint64_t, bool> didHit_;
};

}  // namespace Attacks
}  // namespace Core
