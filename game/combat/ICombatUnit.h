#pragma once
// The fighter as combat sees it: what hitboxes, hit reception and motion modules read of and
// ask of a unit. The unit component implements it; test doubles implement it too.
#include <cstdint>
#include <memory>

#include "engine/math/Bounds.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Ref.h"
#include "game/character/CharacterEnums.h"
#include "game/character/IUnit.h"
#include "game/combat/HitTrigger.h"

namespace Engine {
class Component;
class Gamepad;
}
namespace Core::Character {
class Team;
class IPlayerSlotCredit;
class CharacterSO;
}  // namespace Core::Character

namespace Core {

class AttackConfig;
class AttackDealer;
class AttackInstance;
struct ConstantSpeedInstance;
class EffectSO;
class IGrappleHandler;

class ICombatUnit : public Character::IUnit {
 public:
  /// The component that hosts the unit's routines and owns its lifetime.
  virtual Engine::Component* UnitComponent() = 0;
  /// Visual facing along x: > 0 right, < 0 left.
  virtual float VisualDirectionX() const { return 1; }
  bool LooksLeft() const { return VisualDirectionX() < 0; }
  /// The unit is showing a hit reaction.
  virtual bool ShowsHit() const { return false; }
  virtual bool Grabbed() const { return false; }
  virtual bool IsSoftImmune() const { return false; }
  /// Its current logic state is an attack state.
  virtual bool InAttackState() const { return false; }
  /// Its current logic state is the boss jump.
  virtual bool InBossJumpState() const { return false; }
  virtual bool InStandUpState() const { return false; }
  /// Height above the ground (animator bridge).
  virtual float DistanceToGround() const { return 0; }
  /// Current velocity (animator bridge).
  virtual Engine::Vector3 VelocityVector() const { return {}; }
  /// Hands a motion to the movement.
  virtual void StartConstantSpeed(const ConstantSpeedInstance& motion, bool startImmediately) = 0;
  virtual void SetCurrentBoundsInteraction(BoundsInteraction) {}
  /// Frees the unit from any grab holding it.
  virtual void BreakFreeOfGrab() {}
  /// Moves the character controller when it is enabled and active; false when it is not.
  virtual bool MoveController(Engine::Vector3 delta) = 0;
  /// The last attack this unit received, while it shows a hit.
  virtual const AttackInstance* EnemyAttackInstance() const { return nullptr; }
  virtual AttackDealer* MyAttackDealer() const { return nullptr; }
  virtual Character::Team* UnitTeam() const { return nullptr; }
  virtual Character::IPlayerSlotCredit* UnitPlayerSlot() const { return nullptr; }
  virtual bool IsPlayer() const { return false; }
  /// Its grab handler's view: someone is about to hold it / it holds someone (Core::IGrappleStatus).
  virtual bool IsPredictedTobeGrappled() const { return false; }
  virtual bool IsGrappling() const { return false; }

  // ---- a thrown unit's flight ----------------------------------------------------------------
  /// Immune for `time` seconds from now (a running longer immunity is kept).
  virtual void SetImmune(float /*time*/) {}
  /// Keeps the running motion going and moves the unit by it this frame; with `treeWillUpdate`
  /// the ground is checked first, as a frame of the unit's own logic does.
  virtual void SustainMotion(bool /*treeWillUpdate*/ = false) {}
  /// Its hitbox has just landed a blow, or its hit trigger fired.
  virtual bool LastAttackLanded() const { return false; }
  /// Stores `record` as the last attack received.
  virtual void ReceiveAttack(std::shared_ptr<AttackInstance> /*record*/) {}
  /// Plays the hit of `config` through the animator bridge.
  virtual void SetHit(const AttackConfig* /*config*/, float /*minHitResetTime*/, bool /*sync*/, bool /*soft*/) {}

  // ---- what attack modules and arena borders ask ----------------------------------------------
  /// The last attack record received, whether or not a hit shows.
  virtual std::shared_ptr<AttackInstance> ReceivedAttack() const { return nullptr; }
  /// The unit's grab handler, when it has one.
  virtual IGrappleHandler* GrappleHandler() const { return nullptr; }
  /// The movement's acceptance of external forces (knock-backs and pushes).
  virtual bool CanUseExternalForce() const { return true; }
  virtual void SetCanUseExternalForce(bool /*value*/) {}
  /// Faces right for x > 0, left for x < 0; 0 keeps the facing.
  virtual void ForceFlip(Engine::Vector3 /*direction*/) {}
  /// The running motion and the movement's own velocity become zero; the motion stays active.
  virtual void StopConstantSpeedInstance() {}
  /// Ends the running motion.
  virtual void StopConstantSpeed() {}
  virtual bool HasActiveConstantSpeed() const { return false; }
  /// Reverses the running motion's x speed.
  virtual void BounceX() {}
  /// The movement's velocity.
  virtual Engine::Vector3 MovementVelocity() const { return {}; }
  virtual void SetCollisionVector(Engine::Vector3 /*v*/) {}
  virtual BoundsInteraction CurrentBoundsInteraction() const { return BoundsInteraction::none; }
  /// Put at `position` at once.
  virtual void TeleportNow(Engine::Vector3 /*position*/) {}
  /// The animator bridge's dizzy flag.
  virtual void SetDizzy() {}
  /// Plays the hit reaction `trigger` (a hit-trigger value).
  virtual void SetHitTrigger(int /*trigger*/, float /*minHitResetTime*/, bool /*sync*/, bool /*soft*/) {}
  /// The bridge's animation time follows `other`'s, `frameOffset` frames on.
  virtual void SyncNormalizedTime(ICombatUnit& /*other*/, int /*frameOffset*/) {}
  /// Stood on the ground in this frame or the one before.
  virtual bool OnGroundNowOrLastFrame() const { return true; }
  virtual void SetGrabImmune(float /*time*/) {}
  /// Its hitbox's last blow landed (the bridge's flag).
  virtual bool AttackWasSuccessful() const { return false; }
  /// Clears the bridge's grabbed flag (a thrown unit).
  virtual void ClearGrabbed() {}
  /// Replays the current layer-0 animation at its current time, so the pose holds still.
  virtual void HoldPose() {}
  /// The unit's replacement for an attack effect (its effect router); none hides the effect.
  virtual std::shared_ptr<EffectSO> RouteEffect(const std::shared_ptr<EffectSO>& effect) const { return effect; }
  /// The playstyle's attack height for `pos`.
  virtual float AttackHeight(Core::AttackPos /*pos*/) const { return 0; }
  virtual const Character::CharacterSO* CharacterAsset() const { return nullptr; }
  virtual Character::CharacterName CharacterName() const { return Character::CharacterName::None; }
  /// It has a move controller (feedback plays only for such units).
  virtual bool HasMoveController() const { return false; }
  /// The gamepad of its player's input controller, if any.
  virtual Engine::Gamepad* Gamepad() const { return nullptr; }
  /// Its current logic state is the hurricane hit.
  virtual bool InHurricaneHit() const { return false; }
  /// The world box of its body hitbox; false without one.
  virtual bool HitBoxBounds(Engine::Bounds& /*out*/) const { return false; }
  /// A held prop thrown: the weapon in use becomes the one for A, and it is used.
  virtual void UseHeldWeapon() {}
  /// Its behaviour is one of the armoured roster characters (metal hit sounds).
  virtual bool HasArmouredBehaviour() const { return false; }
  /// The stage is a bonus level.
  virtual bool OnBonusLevel() const { return false; }
};

/// The unit behind a component reference; none when it is gone or is no unit.
ICombatUnit* AsUnit(const Engine::Ref<Engine::Component>& ref);
/// A unit's key for per-unit state that shared modules keep; 0 for none.
uint64_t KeyOf(const ICombatUnit* unit);
/// The unit of `key` still exists.
bool IsLiveKey(uint64_t key);
/// Drops the entries of a map by unit key whose unit is gone: shared modules outlive their users.
template <class Map>
void DropGoneUnits(Map& byUnit) {
  std::erase_if(byUnit, [](const auto& e) { return !IsLiveKey(e.first); });
}

}  // namespace Core
