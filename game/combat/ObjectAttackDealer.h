#pragma once
// Hitboxes that belong to no character: harmful props, traps and stage objects answer the
// hitbox's questions (facing, team, player slot) from their own fields. Enemy-side objects
// that must hit players use the enemy variant, which is always team 2 on layer 10.
#include <memory>

#include "game/character/Team.h"
#include "game/combat/AttackDealer.h"
#include "game/core/scenes/SceneEvent.h"

namespace Core {

class ObjectAttackDealer : public AttackDealer {
 public:
  ENGINE_CLONEABLE(ObjectAttackDealer)
  /// Raised after a hit of this dealer has been processed.
  SceneEvent onHit;
  /// Enabling the object fires the attack's start hooks.
  bool startAttackOnEnable = false;

  void SetTeam(std::shared_ptr<Character::Team> team) { myTeam = std::move(team); }
  /// Hit reception calls it once it has dealt with a blow of this dealer.
  void Triggered() { onHit.Invoke(); }

  bool LookingRight() const override { return true; }
  IGrappleHandler* GrappledEnemy() const override { return nullptr; }
  bool IsGrappling() const override { return false; }
  Character::IPlayerSlotCredit* MyPlayerSlot() const override;
  const AttackInstance* EnemyAttackInstance() const override { return nullptr; }
  Character::Team* MyTeam() const override { return myTeam.get(); }

  /// Keeps its volume as placed (a character's hitbox starts off; a prop's or border's may not).
  void Awake() override;
  void OnEnable() override;
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  std::shared_ptr<Character::Team> myTeam;
};

class EnemyObjectAttackDealer : public AttackDealer {
 public:
  ENGINE_CLONEABLE(EnemyObjectAttackDealer)
  EnemyObjectAttackDealer() : myTeam(std::make_shared<Character::Team>(2, nullptr)) {}
  EnemyObjectAttackDealer(const EnemyObjectAttackDealer& o)
      : AttackDealer(o), lookRight(o.lookRight), myTeam(std::make_shared<Character::Team>(2, nullptr)) {}

  bool lookRight = true;

  bool LookingRight() const override { return lookRight; }
  IGrappleHandler* GrappledEnemy() const override { return nullptr; }
  bool IsGrappling() const override { return false; }
  Character::IPlayerSlotCredit* MyPlayerSlot() const override { return nullptr; }
  const AttackInstance* EnemyAttackInstance() const override { return nullptr; }
  Character::Team* MyTeam() const override { return myTeam.get(); }
  int MyUnitLayer() const override { return 10; }

  /// Keeps its volume as placed, as a prop's does: a trap has no attack to switch it on.
  void Awake() override;
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  std::shared_ptr<Character::Team> myTeam;
};

}  // namespace Core
