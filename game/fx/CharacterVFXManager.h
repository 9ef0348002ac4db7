/*
 * Declares the component that ties an enum of effects to particle systems assigned in data. One
 * effect name appears in the enum, the name list, a Ref field and, after Awake, the table, and
 * these have to agree. Callers start and end effects with PlayVFX and StopVFX, whose delayed parts
 * are the private routines. Awake must run first, since the table is empty before it.
 */
#pragma once
// A character's own particle effects (a knife spin, a dash trail, a ground hit), played and
// stopped by name from its animation states. An effect never outlives the logic state that
// started it: each fixed step stops it once another state is active.
#include <map>

#include "engine/render/ParticleSystem.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/EnumNames.h"
#include "game/character/UnitAttachmentViews.h"

namespace Core::Character {
class CharacterAnimationState;
class Unit;
}  // namespace Core::Character

// Watches one effect at a time: currentVfx names the last one started, and FixedUpdate acts on
// that one alone. Others end through StopVFX.
class CharacterVFXManager : public Engine::Component, public Core::Character::ICharacterVFXManager {
 public:
  ENGINE_CLONEABLE(CharacterVFXManager)
  enum class CharactersVFX {
    // Values run from 0 to 22 without a gap. Each number is repeated by hand in the name list
    // below, so change both together.
    JasonKnifeSpin = 0,
    FrankensteinRush = 1,
    VuzeDadSpinKick = 2,
    GolemAirChestGroundSmash = 3,
    KnightSwordDash = 4,
    DiridoDash = 5,
    GrimReaperSpin = 6,
    GrimReaperScythe = 7,
    PuppetBurn = 8,
    Vedade_A_111_GroundHit = 9,
    Vava_A_102_GroundHit = 10,
    Vava_A_112_GroundHit = 11,
    Vava_A_102_AirLoop = 12,
    Duzo_A_130_Tripple = 13,
    Duzo_A_130_Quadra = 14,
    Dirido_A_12_Aura = 15,
    PharaonDash = 16,
    MontezumSpawn = 17,
    Dirido_A_10_Muzzle = 18,
    Zeziz_A_102_AirEnergy = 19,
    Zeziz_A_100_SlideEnergy = 20,
    Duzo_A_103_FireSpin = 21,
    Vedade_A_100_ButtAttack = 22
  };
  // Pairs each enumerator's name with its number, for example PharaonDash with 16. A number that
  // differs from the enum would tie the name to another effect.
  ENGINE_ENUM_NAMES_FRIEND(CharactersVFX, {"JasonKnifeSpin", 0}, {"FrankensteinRush", 1}, {"VuzeDadSpinKick", 2}, {"GolemAirChestGroundSmash", 3}, {"KnightSwordDash", 4}, {"DiridoDash", 5}, {"GrimReaperSpin", 6}, {"GrimReaperScythe", 7}, {"PuppetBurn", 8}, {"Vedade_A_111_GroundHit", 9}, {"Vava_A_102_GroundHit", 10}, {"Vava_A_112_GroundHit", 11}, {"Vava_A_102_AirLoop", 12}, {"Duzo_A_130_Tripple", 13}, {"Duzo_A_130_Quadra", 14}, {"Dirido_A_12_Aura", 15}, {"PharaonDash", 16}, {"MontezumSpawn", 17}, {"Dirido_A_10_Muzzle", 18}, {"Zeziz_A_102_AirEnergy", 19}, {"Zeziz_A_100_SlideEnergy", 20}, {"Duzo_A_103_FireSpin", 21}, {"Vedade_A_100_ButtAttack", 22})

  Engine::Ref<Engine::ParticleSystem> JasonKnifeSpin;
  Engine::Ref<Engine::ParticleSystem> FrankensteinRush;
  Engine::Ref<Engine::ParticleSystem> VuzeDadSpinKick;
  Engine::Ref<Engine::ParticleSystem> GolemAirChestGroundSmash;
  Engine::Ref<Engine::ParticleSystem> KnightSwordDash;
  Engine::Ref<Engine::ParticleSystem> DiridoDash;
  Engine::Ref<Engine::ParticleSystem> GrimReaperSpin;
  Engine::Ref<Engine::ParticleSystem> GrimReaperScythe;
  Engine::Ref<Engine::ParticleSystem> PuppetBurn;
  Engine::Ref<Engine::ParticleSystem> Vedade_A_111_GroundHit;
  Engine::Ref<Engine::ParticleSystem> Vava_A_102_GroundHit;
  Engine::Ref<Engine::ParticleSystem> Vava_A_112_GroundHit;
  Engine::Ref<Engine::ParticleSystem> Vava_A_102_AirLoop;
  Engine::Ref<Engine::ParticleSystem> Duzo_A_130_Tripple;
  Engine::Ref<Engine::ParticleSystem> Duzo_A_130_Quadra;
  Engine::Ref<Engine::ParticleSystem> Dirido_A_12_Aura;
  Engine::Ref<Engine::ParticleSystem> PharaonDash;
  Engine::Ref<Engine::ParticleSystem> MontezumSpawn;
  Engine::Ref<Engine::ParticleSystem> Dirido_A_10_Muzzle;
  Engine::Ref<Engine::ParticleSystem> Zeziz_A_102_AirEnergy;
  Engine::Ref<Engine::ParticleSystem> Zeziz_A_100_SlideEnergy;
  Engine::Ref<Engine::ParticleSystem> Duzo_A_103_FireSpin;
  Engine::Ref<Engine::ParticleSystem> Vedade_A_100_ButtAttack;

  // Holds copies of the Refs above, taken in Awake; assigning a field later does not change what
  // SystemOf returns.
  std::map<CharactersVFX, Engine::Ref<Engine::ParticleSystem>> charactersVFX;
  /// The logic state active when a state last started an effect (compared by identity only).
  const Core::Character::CharacterAnimationState* enterState = nullptr;
  // Starts at value 0, as there is no value for no effect. On a character without that system
  // SystemOf gives null and FixedUpdate does nothing.
  CharactersVFX currentVfx = CharactersVFX::JasonKnifeSpin;
  // Found in Awake among the parents and possibly empty, so its readers check it.
  Engine::Ref<Core::Character::Unit> unit;

  // With ignoreRotation true the system keeps the rotation it has instead of being turned to the
  // unit's facing.
  void PlayVFX(CharactersVFX vfx, float delayToDisable, bool ignoreRotation);
  // Here delayToDisable runs from the end of emission to the switching off of the object.
  void StopVFX(CharactersVFX vfx, float delayToDisable);
  Engine::ParticleSystem* SystemOf(CharactersVFX vfx) const;
  /// The base layer's active logic state of the unit, or none.
  const Core::Character::CharacterAnimationState* ActiveState() const;

  void VisitFields(Engine::FieldVisitor& v) override;
  void Awake() override;
  void FixedUpdate() override;
  void OnDisable() override;

 private:
  // Both routines take the enum value, not a system pointer, so that nothing stale is held across
  // the wait.
  Engine::Routine DelayPlayVFX(CharactersVFX vfx, float delay, bool ignoreRotation);
  Engine::Routine DelayBetweenStopAndDisableVFXO(CharactersVFX vfx, float delay);
  // The latest play only; the routines of StopVFX are not tracked and end by themselves or in
  // OnDisable.
  Engine::RoutineHandle delayedPlay_;
};
