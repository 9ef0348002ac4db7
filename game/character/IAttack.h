#pragma once
// Anything that deals damage, and what the stats read of the hitbox and the player slot behind
// a blow. Attack configurations, hitboxes and player slots implement these.
#include <string>

namespace Core::Character {

class BaseCharacterStats;
class BaseCharacterPlaystyleSO;
class IUnit;

class IAttack {
 public:
  virtual ~IAttack() = default;
  virtual float Damage() const = 0;
  /// Seconds before the hit points drop; 0 applies at once.
  virtual float DamageDelay() const = 0;
};

/// Damage that comes from no attack configuration.
class SimpleIAttack final : public IAttack {
 public:
  SimpleIAttack(float damage, float damageDelay) : damage_(damage), damageDelay_(damageDelay) {}
  float Damage() const override { return damage_; }
  float DamageDelay() const override { return damageDelay_; }

 private:
  float damage_;
  float damageDelay_;
};

/// What damage intake reads of an attack configuration.
class IAttackConfiguration : public IAttack {
 public:
  /// The core module's attack type is Normal (only those may land critical hits).
  virtual bool IsNormalAttackType() const = 0;
  virtual float criticalDamageMultiplier() const { return 1.5f; }
  virtual bool ignoreDifficultyMultipler() const { return false; }
  virtual std::string ConfigName() const { return {}; }
};

/// A player slot's points counter, as the stats credit it.
class IPointsCounter {
 public:
  virtual ~IPointsCounter() = default;
  virtual void AddPointsWithAdrenaline(const BaseCharacterStats& victim, float damage) = 0;
  virtual void AddMove(const IAttackConfiguration& move, float dmg) = 0;
};

/// The player slot behind a hitbox.
class IPlayerSlotCredit {
 public:
  virtual ~IPlayerSlotCredit() = default;
  virtual IPointsCounter* PointsCounter() = 0;
  virtual void TryAddBonusLife() = 0;
  /// Points added as they are, without the adrenaline factor (bonus games).
  virtual void AddPointsRaw(int /*points*/) {}
  /// The playstyle of the slot's character, the key of its statistics.
  virtual const BaseCharacterPlaystyleSO* CharacterPlaystyle() const = 0;
};

/// The hitbox that dealt a blow.
class IAttackDealer {
 public:
  virtual ~IAttackDealer() = default;
  virtual bool IsCriticalDamage() const = 0;
  /// The configuration of the attack now running; none outside an attack.
  virtual const IAttackConfiguration* CurrentConfig() const = 0;
  virtual void SetDidLastAttackHit(bool hit) = 0;
  virtual float AttackDMGMultiplier() const { return 1; }
  virtual IPlayerSlotCredit* MyPlayerSlot() const { return nullptr; }
  virtual IUnit* DealerUnit() const { return nullptr; }
};

}  // namespace Core::Character
