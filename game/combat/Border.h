#pragma once
// An arena edge: a child of the game camera that travels with it, and an object hitbox with its
// own attack. A unit knocked into it stops, rebounds, is dazed, or is "hit by the bounds":
// frozen a moment, shaken and struck by the border's attack, the knock-back's attacker staying
// the attacker of record. One pending reaction per unit: a new touch replaces the old one; and
// at most one bounds hit, push-out and daze per unit at a time.
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/routines/RoutineHandle.h"
#include "game/character/CharacterEnums.h"
#include "game/combat/ObjectAttackDealer.h"

namespace Engine {
class World;
}

namespace Core {

class ICombatUnit;

class Border : public ObjectAttackDealer {
 public:
  ENGINE_CLONEABLE(Border)
  /// The border faces right: it is the left edge.
  bool lookingRight = false;
  /// Read by interactive props: projectiles go at once instead of once off screen.
  bool destroyProjectilesImmidiate = false;

  bool LookingRight() const override { return lookingRight; }

  /// A unit's trigger touched the border (`fake` from a slid victim that slowed down near it).
  void HandleCollision(ICombatUnit* unit, bool fake);
  /// Pushes the unit out of the border's volume, 0.1 a frame, at most 9 times.
  void pushOutOFCollider(ICombatUnit* unit);
  /// The daze after a dazing knock-back, by the unit's character; nothing for others.
  static Engine::Routine DelayDizzyEffect(Engine::Ref<Engine::Component> unit);
  /// The delay of DelayDizzyEffect for `name`; negative: no daze.
  static float DizzyDelay(Character::CharacterName name);

  /// The first of the game camera's borders that faces against a motion to the right
  /// (`movingRight`) or to the left: the edge such a motion runs into; none when there is none.
  static Border* Facing(Engine::World& world, bool movingRight);

  /// A reaction to a touch of `unit` is pending or running.
  bool HasPendingReaction(const ICombatUnit* unit) const;
  size_t PendingReactions() const;

  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  Engine::Routine DelayedReaction(Engine::Ref<Engine::Component> unit, bool fake,
                                  std::shared_ptr<AttackInstance> previous);
  Engine::Routine BoundsHit(Engine::Ref<Engine::Component> unit, bool fake);
  Engine::Routine PushOut(Engine::Ref<Engine::Component> unit);
  /// The game camera's x: the parent's (the camera the border rides on), else the main camera's.
  bool CameraX(float& outX) const;

  using Steps = std::unordered_map<uint64_t, Engine::RoutineHandle>;
  /// Starts `step` for the unit of `key`, stopping the one of `steps` that still runs for it.
  void Restart(Steps& steps, uint64_t key, Engine::Routine step);

  Steps pending_;
  // The later steps, by unit: a running bounds hit refuses another, a push-out or a daze is
  // replaced by the next.
  Steps boundsHits_, pushOuts_, dazes_;
  // The record each unit had before its first pending touch, kept across replacements.
  std::unordered_map<uint64_t, std::shared_ptr<AttackInstance>> before_;
};

/// Makes a rigid-body projectile rebound from the hitboxes of the chosen teams.
class PhysicalProjectile : public Engine::Component {
 public:
  ENGINE_CLONEABLE(PhysicalProjectile)
  std::vector<int> affectedByTeams;
  Engine::Ref<Engine::Rigidbody> body;

  void OnTriggerEnter(Engine::Collider* other) override;
  void OnCollisionEnter(const Engine::Collision& c) override;
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  void React(Engine::GameObject* other);
};

}  // namespace Core
