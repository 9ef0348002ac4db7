#pragma once
// The common behaviour every character starts from: one object of each standard state,
// registered under its animator state names. Locomotion, attack and hit states act here (the
// hit states in GetHitState.cpp); grab, super, dying and spawn states only keep their settings.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "game/character/CharacterAnimationState.h"
#include "game/character/CharacterBehaviour.h"
#include "game/audio/AudioClipController.h"
#include "game/character/MoveType.h"
#include "game/combat/ConstantSpeedInstance.h"

namespace Engine {
class GameObject;
class Sprite;
}  // namespace Engine

namespace Core {
class AttackDealer;
class AttackInstance;
}

namespace Core::Character {

class Unit;
class AnimatorController;
class CharacterMovement;
class StunSource;
class UnitCombat;
class Controller;

/// Hits `victim` directly with `config` (grab attacks, supers, a boss's death blow): the victim
/// plays the hit and keeps the attack as its received record from `own`'s hitbox; with
/// `dealDamage` its stats take the blow from `damageFrom`. True when the blow was lethal.
bool HitUnitDirectly(Unit* victim, UnitCombat* own, Core::AttackDealer* damageFrom,
                     const std::shared_ptr<Core::AttackConfig>& config, float minHitDuration, bool dealDamage, bool sync);

class BasicCharacterBehaviour : public CharacterBehaviour {
 public:
  void Init(IUnit* unit) override;

  /// Common helpers of the set's states.
  class State : public CharacterAnimationState {
   public:
    State(IUnit* context, std::vector<std::string> names) : CharacterAnimationState(context, std::move(names)) {}
    Unit* unit() const;
    AnimatorController* bridge() const;
    CharacterMovement* movement() const;
    /// In chase mode the scrolling ground carries the character left.
    void ChaseDrift() const;
    /// A hero's string wrap starts swinging again (its ZureWrapCO(0.1, 1)); enemies have none.
    void RestartHerosStringWrap() const;
  };

  class MovementState : public State {
   public:
    using State::State;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
    void OnStateExit(bool isRepeating) override;
  };
  class IdleState : public State {
   public:
    using State::State;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
  };
  class JumpState : public State {
   public:
    JumpState(IUnit* c, std::vector<std::string> n, float jumpEffectOffset)
        : State(c, std::move(n)), jumpEffectOffset(jumpEffectOffset) {}
    float bounceEffectCooldown = 0;
    float jumpEffectOffset = 0;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
    void OnStateExit(bool isRepeating) override;
  };
  class ReverseJumpState : public JumpState {
   public:
    using JumpState::JumpState;
    void OnStateEnter(bool isRepeating) override;
  };
  class BlockState : public State {
   public:
    BlockState(IUnit* c, std::vector<std::string> n, float shake) : State(c, std::move(n)), shake(shake) {}
    /// The effect a guarded blow spawns at the unit.
    static constexpr const char* BlockImpactEffect = "BasicBlockImpact";
    float shake = 0.02f;
    bool success = false;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
    void OnStateExit(bool isRepeating) override;
  };

  // ---- states whose acts come with combat ----------------------------------------------------
  class AttackState : public State {
   public:
    using State::State;
    /// The attack in progress; none between attacks.
    std::shared_ptr<Core::AttackConfig> AttackConfig;
    std::string animation;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
    void OnStateExit(bool isRepeating) override;
    UnitCombat* combat() const;
    /// Hits `victim` directly with `config` from `attacker` (grab attacks, supers): the victim
    /// plays the hit and keeps the attack as its received record from this unit's hitbox; with
    /// `dealDamage` the victim's stats take the blow. True when the blow was lethal.
    bool HitTheUnit(Unit* victim, Core::AttackDealer* attacker, const std::shared_ptr<Core::AttackConfig>& config,
                    float minHitDuration, bool dealDamage, bool sync);
    /// The same with the attack's own minimum hit duration.
    bool HitTheUnit(Unit* victim, Core::AttackDealer* attacker, const std::shared_ptr<Core::AttackConfig>& config,
                    bool dealDamage, bool sync);
  };
  class JumpAttackState : public AttackState {
   public:
    using AttackState::AttackState;
    void OnStateUpdate() override;
  };
  class ChaseAttack : public AttackState {
   public:
    using AttackState::AttackState;
    void OnStateEnter(bool isRepeating) override;
  };
  class UseWeaponState : public AttackState {
   public:
    UseWeaponState(IUnit* c, std::vector<std::string> n, MoveType m) : AttackState(c, std::move(n)), moveType(m) {}
    MoveType moveType;
    void OnStateEnter(bool isRepeating) override;
    void OnStateExit(bool isRepeating) override;
  };
  class UseWeaponStateWithProjectileEvent : public State {
   public:
    UseWeaponStateWithProjectileEvent(IUnit* c, std::vector<std::string> n, MoveType m, std::function<void()> onStop)
        : State(c, std::move(n)), moveType(m), onProjectileStop(std::move(onStop)) {}
    MoveType moveType = MoveType::A;
    /// Called when a projectile shot in this state is switched off.
    std::function<void()> onProjectileStop;
    void OnStateEnter(bool isRepeating) override;
    void OnStateExit(bool isRepeating) override;
  };
  class PickItemState : public State {
   public:
    using State::State;
    bool doOnce = false;
    void OnStateEnter(bool isRepeating) override;
    void OnSetCollider() override;
    void OnStateExit(bool isRepeating) override;

   private:
    void PickUp();
  };
  class GetHitState : public State {
   public:
    GetHitState(IUnit* c, std::vector<std::string> n, bool shake, bool immune)
        : State(c, std::move(n)), shake(shake), immune(immune) {}
    static constexpr float GROUND_BOUNCE_COOLDOWN = 0.5f;
    /// The received attack of this hit; none when the hit had no attacker.
    std::shared_ptr<Core::AttackConfig> AttackConfig;
    float hitCounter[5] = {};
    int lastHitPointer = 0;
    float bounceEffectCooldown = 0;
    Engine::Vector3 shakeVector{0.02f, 0, 0};
    bool shake;
    bool immune;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
    void OnBeforeParseParametersToController() override;
    void OnStateExit(bool isRepeating) override;
    UnitCombat* combat() const;

   private:
    /// The blow whose entry ran last: an animation sync that re-enters the hit replays nothing.
    std::weak_ptr<Core::AttackInstance> entered_;
    /// The frame of the hit trigger that brought the unit into this state.
    int enteredOnTrigger_ = -1;
  };
  class SlideHit : public GetHitState {
   public:
    using GetHitState::GetHitState;
    bool doOnce = false;
    float lastVX = -1, lastVZ = -1, enterTime = -1;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
    void OnStateExit(bool isRepeating) override;
  };
  class FreezeHit : public GetHitState {
   public:
    using GetHitState::GetHitState;
    std::shared_ptr<Engine::Sprite> freezePos;
    bool turnOff = false;
    void OnStateEnter(bool isRepeating) override;
    void OnStateLateUpdate() override;
    void OnStateExit(bool isRepeating) override;
    /// World extents of the frozen sprite: top, bottom, left, right (all 1 without a sprite).
    void FindSpriteSize(float& top, float& bottom, float& left, float& right) const;
  };
  class FreezeHitState : public GetHitState {
   public:
    FreezeHitState(IUnit* c, std::vector<std::string> n) : GetHitState(c, std::move(n), true, true) {}
    float freezeTimer = 0;
    float timeToUnfreeze = 3;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
    void OnStateExit(bool isRepeating) override;
  };
  class GetContinousHitState : public GetHitState {
   public:
    GetContinousHitState(IUnit* c, std::vector<std::string> n, bool shake) : GetHitState(c, std::move(n), shake, true) {}
    void OnStateEnter(bool isRepeating) override;
    void OnBeforeParseParametersToController() override;
    void OnStateExit(bool isRepeating) override;
  };
  class HurricaneGetHit : public GetHitState {
   public:
    HurricaneGetHit(IUnit* c, std::vector<std::string> n, bool shake) : GetHitState(c, std::move(n), shake, true) {}
    Engine::Vector3 lastVelocity;
    float randomStartDelay = 0;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
    void OnStateExit(bool isRepeating) override;
  };
  class StandupState : public State {
   public:
    StandupState(IUnit* c, std::vector<std::string> n, bool immune) : State(c, std::move(n)), immune(immune) {}
    bool immune;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
    void OnBeforeParseParametersToController() override;
    void OnStateExit(bool isRepeating) override;
  };
  class DizzyState : public State {
   public:
    DizzyState(IUnit* c, std::vector<std::string> n, std::shared_ptr<StunSource> key, float inputMultipler)
        : State(c, std::move(n)), GOActivatorKey(std::move(key)), inputMultipler(inputMultipler) {}
    std::shared_ptr<StunSource> GOActivatorKey;
    float activeTime = 0;
    float inputMultipler = 0.5f;
    Engine::Ref<Engine::GameObject> effectGO;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
    void OnStateExit(bool isRepeating) override;
  };
  class GrabState : public State {
   public:
    GrabState(IUnit* c, std::vector<std::string> n, float time) : State(c, std::move(n)), time(time) {}
    /// The hold time handed to the grab handler (seconds).
    float time;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
    void OnBeforeParseParametersToController() override;
    void OnStateExit(bool isRepeating) override;
  };
  class GrabAttackState : public AttackState {
   public:
    GrabAttackState(IUnit* c, std::vector<std::string> n, bool flip) : AttackState(c, std::move(n)), flipDirections(flip) {}
    bool flipDirections;
    void OnStateEnter(bool isRepeating) override;
    void OnSetCollider() override;

   private:
    /// A toss that does not wait for its hit strikes the held victim at once and renews the hold.
    void TossAtOnce(Unit* victim);
  };
  class BonusLvlThrow : public GrabAttackState {
   public:
    using GrabAttackState::GrabAttackState;
    void OnStateEnter(bool isRepeating) override;
  };
  class GrabAttackHoldState : public AttackState {
   public:
    using AttackState::AttackState;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
  };
  class InGroundState : public State {
   public:
    using State::State;
    /// Seconds left in the ground.
    float timer = 0;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
    void OnStateExit(bool isRepeating) override;
  };
  class TrappedHitState : public GetHitState {
   public:
    using GetHitState::GetHitState;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
    void OnStateExit(bool isRepeating) override;
  };
  class StandUpFromTrap : public State {
   public:
    using State::State;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
    void OnStateExit(bool isRepeating) override;
  };
  class TrappedDespawn : public State {
   public:
    using State::State;
    void OnStateEnter(bool isRepeating) override;
  };
  /// Every sprite of `unit` shows only outside sprite masks (`enable`), or ignores them.
  static void SetInteractionWithMask(Unit& unit, bool enable);
  class SuperAttackState : public AttackState {
   public:
    SuperAttackState(IUnit* c, std::vector<std::string> n, float obstacleLead)
        : AttackState(c, std::move(n)), obstacleLead(obstacleLead), obstaclesDestroyDelay(obstacleLead) {}
    ~SuperAttackState() override;
    float obstacleLead;
    /// Game time of the fresh entry.
    float startTime = 0;
    /// Seconds after the start at which obstacles take damage.
    float obstaclesDestroyDelay;
    bool hitSomething = false;
    std::vector<Engine::Ref<IUnit>> alreadyHit;
    /// A super attack is running somewhere.
    static inline bool IsActive = false;
    /// How many supers run now: the flag stays up until the last of overlapping supers ends.
    static int Running() { return running_; }
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
    void OnStateExit(bool isRepeating) override;
    void OnDestroy() override;

   private:
    void Count(bool running);
    void ReleaseEnemies();
    static inline int running_ = 0;
    bool counted_ = false;
    /// The controllers this super froze, released even when their units left the team since.
    std::vector<Engine::Ref<Controller>> frozen_;
  };
  class AuraManagement : public State {
   public:
    /// The stun source's object starts off on the unit's activator.
    AuraManagement(IUnit* c, std::vector<std::string> n, std::shared_ptr<StunSource> key);
    int AnimatorLayer() const override { return 1; }
    std::shared_ptr<StunSource> GOActivatorKey;
    /// The aura's sound: none, the charging clip, or the ready clip once charged.
    enum class SoundState { off, onNotCharged, charged };
    float activeTime = 0;
    /// The aura clip playing now, if any.
    Core::Audio::SoundHandle auraSoundRef;
    SoundState currentState = SoundState::off;
    bool auraSoundPlaying = false;  // kept with the others; nothing reads it
    void OnStateUpdate() override;
    void OnStateExit(bool isRepeating) override;
    void ManageSound(SoundState newState);

   private:
    void StopSound();
  };
  /// A boss leaps towards the roomier side of the arena, immune while in the air.
  class BossJump : public State {
   public:
    using State::State;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
    void OnStateExit(bool isRepeating) override;
    /// The leap's motion from the unit's position with `velocity`.
    static Core::ConstantSpeedInstance Leap(Engine::Vector3 from, Engine::Vector3 velocity);
  };
  /// A boss calls its minions in, standing still and immune.
  class SpawnMinions : public State {
   public:
    using State::State;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
  };
  class DyingState : public GetHitState {
   public:
    DyingState(IUnit* c, std::vector<std::string> n, float delay)
        : GetHitState(c, std::move(n), false, true), delay(delay) {}
    /// The final Die() call is still due in this entry.
    bool doOnce = false;
    /// Seconds the death animation must have run before Die().
    float delay;
    /// Allies already hit by a boss's death blow.
    std::vector<Engine::Ref<IUnit>> minionsHit;
    /// Game time of the entry that set up the death blow.
    float entryTime = 0;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
    void OnStateExit(bool isRepeating) override;
    void OnDestroy() override;
    /// The boss's death blow reaches its allies, and freezes those that are not immune.
    void KillMinions();
    /// Hits `victim` with `config` from this unit's hitbox; true when the blow was lethal.
    bool HitTheUnit(Unit* victim, const std::shared_ptr<Core::AttackConfig>& config, float minHitDuration,
                    bool dealDamage, bool sync);

   private:
    /// Lifts the blocks KillMinions put on allies' controllers.
    void ReleaseMinions();
    std::vector<Engine::Ref<Controller>> frozen_;
  };
  class TrappedDyingState : public DyingState {
   public:
    using DyingState::DyingState;
    void OnStateEnter(bool isRepeating) override;
  };
  class SpawnState : public State {
   public:
    using State::State;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
  };
  class SpawnFromGround : public SpawnState {
   public:
    using SpawnState::SpawnState;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
  };
  class WinLoseState : public State {
   public:
    using State::State;
    void OnStateEnter(bool isRepeating) override;
    void OnStateUpdate() override;
  };

  /// The trapped effect's point beside a unit stuck in the ground (`rightSideOption`: the
  /// playstyle's own right-side offset applies).
  static Engine::Vector3 InGroundPoint(const Unit& unit, bool rightSideOption);
  /// Spawns the trapped effect at `unit`'s in-ground point; it ends once `endWhen` holds.
  static void SpawnTrappedEffect(Unit& unit, bool rightSideOption, std::function<bool()> endWhen);
};

}  // namespace Core::Character
