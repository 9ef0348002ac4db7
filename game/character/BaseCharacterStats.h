#pragma once
// A character's stats: the playstyle asset holds the template, every unit works on its own
// clone. DealDamage is where a blow turns into lost hit points.
#include <memory>

#include "engine/core/Multicast.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/IAttack.h"
#include "game/character/IUnit.h"

namespace Core::Character {

class BaseCharacterPlaystyleSO;

/// Parameters of a constant-speed knock-back motion, for the movement to run.
struct ConstantSpeedSettings {
  Engine::Vector3 velocity;
  Engine::Vector3 startPosition;
  float gravity = 1;
  float stopTime = 0;
  float bounce = 0;
  float speedLimit = -1;  // none
  float minimalBounceSpeed = 0.1f;
  int maxBounces = 100;
  bool hurricane = false;
  bool instantStopOnGround = false;
};

class BaseCharacterStats {
 public:
  struct ThrowbackFromAirHit {
    Engine::Vector3 throwback{10, 10, 0};
    float duration = 8;
    float bounce = 0.2f;
    float gravity = 1;
    /// Knock-back away from the attacker: x turns negative when the attacker stands to the right.
    ConstantSpeedSettings GetSpeedInstance(const IUnit* attacker, const IUnit& defender) const;
    void VisitFields(Engine::FieldVisitor& v) {
      v.Field("throwback", throwback);
      v.Field("duration", duration);
      v.Field("bounce", bounce);
      v.Field("gravity", gravity);
    }
  };

  BaseCharacterStats() = default;
  virtual ~BaseCharacterStats();
  BaseCharacterStats(const BaseCharacterStats&) = delete;
  BaseCharacterStats& operator=(const BaseCharacterStats&) = delete;

  float hp = 100;
  float speed = 5;
  float verticalSpeed = 5;
  float sprintSpeed = 5;
  float jumpDistance = 12;
  float jumpDuration = 0.3f;
  Engine::Vector2 jumpForwardDistance{8, 14};
  float jumpForwardDuration = 0.35f;
  int grappleLimit = 3;
  int grappledByEnemyLimit = 1;
  float grappleDefaultTime = 2;
  float grappleFallBackLimit = 0.35f;
  bool useInputToRelease = false;
  int inputCountToRelease = 110;
  bool isImmortal = false;
  float inGroundYHitBoxOffset = -2;
  float inGroundTime = 2;
  bool hpShouldBeReduced = false;
  bool CanLeaveBody = true;
  bool NoPoints = false;
  ThrowbackFromAirHit throwbackFromAirHit;
  // Neutral until a difficulty level sets them, so a copy made without a difficulty manager
  // still takes and deals damage.
  float DmgCharacterMultipler = 1;
  float DmgEnemyMultipler = 1;
  float HpReduceMultipler = 1;
  float PredictedHp = 0;
  Engine::Multicast<BaseCharacterStats*> OnChange;
  Engine::Multicast<const BaseCharacterPlaystyleSO*> LastAttackExecuted;
  const BaseCharacterStats* Original = nullptr;
  Engine::Ref<IUnit> UnitReferenced;
  int _damageCoroutines = 0;

  /// A fresh copy of this template for `owner`, reset from it.
  virtual std::unique_ptr<BaseCharacterStats> Clone(IUnit* owner) const = 0;
  virtual void SetHP(float value, bool force, bool overlapOrignalHP);
  virtual void ChangeSpeed(float value);
  virtual void SetDefaultSpeed();
  virtual void SetImmortal(bool immortal) { isImmortal = immortal; }
  /// Applies a blow; true when it is lethal (PredictedHp at 0 or below). `attacker` may be none,
  /// then nobody is credited and no attacker factor applies.
  virtual bool DealDamage(const IAttack& attack, IAttackDealer* attacker);
  virtual void ResetValues();
  virtual void ApplyDifficultyParameters();
  virtual void ApplyCoopDifficiltyParameters(int playerCount);
  /// With the game manager's player count, when one exists.
  void ApplyCoopDifficiltyParameters();
  /// The shared co-op step: true when a co-op entry was applied, false when the single-player
  /// factors were set (one player, no manager, no entry).
  bool ApplyCoopDifficiltyParametersBase(int playerCount);

  void Damage(float dmg);
  /// hp over the template's hp.
  float HealthFraction() const;
  /// The template (this object when it is one).
  const BaseCharacterStats& Template() const { return Original ? *Original : *this; }
  virtual bool IsEnemyStats() const { return false; }
  /// The template's tunable fields as designers write them.
  virtual void VisitFields(Engine::FieldVisitor& v);
  /// Checks a template after loading: bad values get one log line and a safe value.
  virtual void Validate(const std::string& owner);

 protected:
  /// Copies the defaults-of-a-new-object state and hooks a clone to its template and owner.
  void InitClone(const BaseCharacterStats& from, IUnit* owner);

 private:
  enum class Branch { Normal, Critical };
  void Credit(IAttackDealer* attacker, const IAttack& attack, float damage, Branch branch);
  void StartDelayedDamage(float delay, float damage);
  // Guards delayed-damage routines, which run on another object and may outlive these stats.
  std::shared_ptr<BaseCharacterStats*> self_;
};

}  // namespace Core::Character
