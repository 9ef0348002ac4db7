#pragma once
// The unit as combat sees it: sits on the unit's root, gives the attack hitbox its dealer and
// the body hitbox its receiver. Its contact handling (the hit filter) is in HitReception.cpp.
#include <memory>

#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/ICombatUnit.h"

namespace Core::Character {

class Unit;

class UnitCombat : public Engine::Component, public Core::ICombatUnit {
 public:
  ENGINE_CLONEABLE(UnitCombat)

  Unit* MyUnit() const;
  /// The unit's last received attack record (kept only with an attack).
  std::shared_ptr<Core::AttackInstance> enemyAttackInstance;
  /// The hit states play the attack's on-hit modules at their entry; set this for a unit set-up
  /// without hit states, so reception runs them with the hit itself.
  static inline bool HitModulesOnReception = false;

  /// Contact of the body hitbox with `other` begins: dying, surfaces, ally volumes, then the
  /// tries in order (co-op combo, attack).
  void OnContact(Engine::Collider* other);
  /// Contact ends: a surface left.
  void OnContactEnd(Engine::Collider* other);
  /// Two allied players' attack hitboxes meet while each plays its pairing's attack: both start
  /// the double attack. True when they did.
  bool HandleComboAttack(Engine::Collider* other);
  /// The attack path; true when the contact was taken up (with or without effect).
  bool HandleAttack(Engine::Collider* other);
  /// A grab volume touching the body: this unit becomes that handler's grab candidate when its
  /// own handler allows the grab. True when `other` is a grab volume and this unit is unarmed.
  bool HandleGrapple(Engine::Collider* other);
  /// A pick-up's trigger: in reach on contact begin (`value`), out of reach on contact end.
  bool HandlePickup(Engine::Collider* other, bool value);

  // ICombatUnit
  std::string UnitName() const override;
  Engine::Vector3 UnitPosition() const override;
  Engine::Component* UnitComponent() override { return this; }
  float VisualDirectionX() const override;
  bool ShowsHit() const override;
  bool IsSoftImmune() const override;
  bool Grabbed() const override;
  bool InAttackState() const override;
  bool InBossJumpState() const override;
  bool InStandUpState() const override;
  void SetCurrentBoundsInteraction(Core::BoundsInteraction b) override;
  void BreakFreeOfGrab() override;
  float DistanceToGround() const override;
  Engine::Vector3 VelocityVector() const override;
  void StartConstantSpeed(const Core::ConstantSpeedInstance& motion, bool startImmediately) override;
  bool MoveController(Engine::Vector3 delta) override;
  const Core::AttackInstance* EnemyAttackInstance() const override;
  Core::AttackDealer* MyAttackDealer() const override { return dealer_.Get(); }
  Team* UnitTeam() const override;
  bool IsPlayer() const override;
  Character::IPlayerSlotCredit* UnitPlayerSlot() const override;
  BaseCharacterStats* Stats() const override;
  bool IsPredictedTobeGrappled() const override;
  bool IsGrappling() const override;
  void SetImmune(float time) override;
  void SustainMotion(bool treeWillUpdate = false) override;
  bool LastAttackLanded() const override;
  void ReceiveAttack(std::shared_ptr<Core::AttackInstance> record) override;
  void SetHit(const Core::AttackConfig* config, float minHitResetTime, bool sync, bool soft) override;
  // what attack modules and arena borders ask (UnitCombatHooks.cpp)
  std::shared_ptr<Core::AttackInstance> ReceivedAttack() const override { return enemyAttackInstance; }
  Core::IGrappleHandler* GrappleHandler() const override;
  bool CanUseExternalForce() const override;
  void SetCanUseExternalForce(bool value) override;
  void ForceFlip(Engine::Vector3 direction) override;
  void StopConstantSpeedInstance() override;
  void StopConstantSpeed() override;
  bool HasActiveConstantSpeed() const override;
  void BounceX() override;
  Engine::Vector3 MovementVelocity() const override;
  void SetCollisionVector(Engine::Vector3 v) override;
  Core::BoundsInteraction CurrentBoundsInteraction() const override;
  void TeleportNow(Engine::Vector3 position) override;
  void SetDizzy() override;
  void SetHitTrigger(int trigger, float minHitResetTime, bool sync, bool soft) override;
  void SyncNormalizedTime(Core::ICombatUnit& other, int frameOffset) override;
  bool OnGroundNowOrLastFrame() const override;
  void SetGrabImmune(float time) override;
  bool AttackWasSuccessful() const override;
  void ClearGrabbed() override;
  void HoldPose() override;
  float AttackHeight(AttackPos pos) const override;
  const CharacterSO* CharacterAsset() const override;
  std::shared_ptr<EffectSO> RouteEffect(const std::shared_ptr<EffectSO>& effect) const override;
  Core::Character::CharacterName CharacterName() const override;
  bool HasMoveController() const override;
  Engine::Gamepad* Gamepad() const override;
  bool InHurricaneHit() const override;
  bool HitBoxBounds(Engine::Bounds& out) const override;
  void UseHeldWeapon() override;
  bool HasArmouredBehaviour() const override;
  bool OnBonusLevel() const override;

  /// The clips' event that opens the hit window: the hitbox runs the attack's set-collider hooks.
  void SetAttackCollider();
  /// Closes the hit window once its minimum has passed.
  void DisableAttackCollider();

  void Awake() override;
  void Update() override;

 private:
  float sustainUntil_ = -1;
  Engine::Ref<Unit> unit_;
  Engine::Ref<Core::AttackDealer> dealer_;
};

}  // namespace Core::Character
