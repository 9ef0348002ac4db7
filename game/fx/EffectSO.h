#pragma once
// Effect assets: a pool key naming the effect's template, its pool size, how long an instance
// stays, its sound, offset and mirroring. The class of an asset means something: code asks the
// effect manager for "the landing dust" or "the corpse" by class, and a few classes act on the
// victim when an attack starts them. An asset's accessor stands for its group of variants.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/core/pools/IPoolable.h"
#include "game/core/types/ObjList.h"
#include "game/core/types/Router.h"
#include "game/fx/CustomAudioClip.h"

namespace Core::Character {
class CharacterSO;
}

namespace Core {

class ICombatUnit;

class EffectSO : public PoolableSO {
 public:
  /// The asset that stands for this asset's group of variants; none: the asset itself.
  std::shared_ptr<EffectSO> accessor;
  /// The template instantiated into the pool.
  Engine::Ref<Engine::GameObject> visual;
  int numberOfEffects = 8;
  /// Seconds an instance stays before it is turned off.
  float effectDuration = 1;
  Core::CustomAudioClip customAudioClip;
  /// Added to the spawn position; x negated when the effect looks left.
  Engine::Vector3 offset;
  bool allowFlipping = true;
  bool flipX = false;
  bool usePrefabRotation = false;
  bool isImpact = false;

  int NumberOfEffects() const { return numberOfEffects; }
  float EffectDuration() const { return effectDuration; }
  const Core::CustomAudioClip& CustomAudioClip() const { return customAudioClip; }
  Engine::Vector3 Offset() const { return offset; }
  /// The group's asset: the accessor, or this asset when it has none (as saved by the editor).
  EffectSO* Accessor() { return accessor ? accessor.get() : this; }
  bool AllowFlipping() const { return allowFlipping; }
  bool UsePrefabRotation() const { return usePrefabRotation; }
  bool FlipX() const { return flipX; }
  bool MoveWithGround() const { return moveWithGround_; }
  void SetMoveWithGround(bool value) { moveWithGround_ = value; }

  /// Run on the routed asset, with the victim, by the attack module that spawns effects.
  virtual void StartEffect(ICombatUnit* /*affected*/) {}

  Engine::GameObject* PoolableGameObject() override { return visual.Get(); }
  bool Allowed() const override { return true; }
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  bool moveWithGround_ = false;
};

/// Blood, not shown on the characters listed.
class BloodEffect : public EffectSO {
 public:
  std::vector<std::shared_ptr<Character::CharacterSO>> ignoredEnemies;
  bool Ignores(const Character::CharacterSO* character) const;
  void VisitFields(Engine::FieldVisitor& v) override;
};

/// Switches the victim's burning look to the red burn.
class BurnEffect : public EffectSO {
 public:
  void StartEffect(ICombatUnit* affected) override;
};
/// Switches the victim's burning look to the blue burn.
class BlueBurnEffect : public EffectSO {
 public:
  void StartEffect(ICombatUnit* affected) override;
};
/// Plays the electricity on the victim.
class ElectricEffectSO : public EffectSO {
 public:
  void StartEffect(ICombatUnit* affected) override;
};
/// Plays Vava's electricity on the victim.
class VavaElectricEffectSO : public EffectSO {
 public:
  void StartEffect(ICombatUnit* affected) override;
};
class Vedade_A_130_ComboGrab : public EffectSO {
 public:
  void StartEffect(ICombatUnit*) override {}
};

// The kinds that differ only by class (their assets hold the data).
#define CORE_EFFECT_KIND(Name) \
  class Name : public EffectSO {};
CORE_EFFECT_KIND(AuraEffect)
CORE_EFFECT_KIND(A_111_DoubleAttack)
CORE_EFFECT_KIND(A_112_ExplosionEffect)
CORE_EFFECT_KIND(Barrel2ExplosionEffect)
CORE_EFFECT_KIND(BasicBlockImpact)
CORE_EFFECT_KIND(BodyEffect)
CORE_EFFECT_KIND(CharacterBounceAndSmokeEffect)
CORE_EFFECT_KIND(CharacterBounceEffect)
CORE_EFFECT_KIND(ZezizCapeEffect)
CORE_EFFECT_KIND(ZezizCrossImpact)
CORE_EFFECT_KIND(ZezizSuperPowerStorm)
CORE_EFFECT_KIND(Zeziz_A_30_Super)
CORE_EFFECT_KIND(Zeziz_A_30_Super_Freeze)
CORE_EFFECT_KIND(Zeziz_A_31_Ground_Wind)
CORE_EFFECT_KIND(Zeziz_A_31_Ground_WindUp)
CORE_EFFECT_KIND(Zeziz_A_31_Super)
CORE_EFFECT_KIND(Zeziz_A_32_Super)
CORE_EFFECT_KIND(ComboEffect)
CORE_EFFECT_KIND(CrushEffect)
CORE_EFFECT_KIND(DazeEffect)
CORE_EFFECT_KIND(Doctor_A_60_Impact)
CORE_EFFECT_KIND(DoorsDestroyEffect)
CORE_EFFECT_KIND(DraculaProjectileImpact)
CORE_EFFECT_KIND(Dracula_A_60_Impact)
CORE_EFFECT_KIND(DynamiteExplosion)
CORE_EFFECT_KIND(ExplosionEffect)
CORE_EFFECT_KIND(Vedade_A_102_EnergyAttack_MantisStrike_Impact)
CORE_EFFECT_KIND(Vedade_A_102_EnergyAttack_MantisStrike_Muzzle)
CORE_EFFECT_KIND(Vedade_A_20_SpinKick)
CORE_EFFECT_KIND(Vedade_A_30_Super_MantisArise)
CORE_EFFECT_KIND(Vedade_A_30_Super_MantisAriseNoGroundIndicator)
CORE_EFFECT_KIND(Vedade_A_30_Super_MantisGroundBlast)
CORE_EFFECT_KIND(Vedade_A_31_Kameha)
CORE_EFFECT_KIND(FlameBlueProjectileImpact)
CORE_EFFECT_KIND(FlameProjectileImpact)
CORE_EFFECT_KIND(FrankensteinElectricity)
CORE_EFFECT_KIND(FrankensteinElectricityTrapped)
CORE_EFFECT_KIND(GhostCopterImpact)
CORE_EFFECT_KIND(GhostCopterMuzzle)
CORE_EFFECT_KIND(VuzeDadCapeEffect)
CORE_EFFECT_KIND(VuzeDad_A_30_Super_Phoenix)
CORE_EFFECT_KIND(VuzeDad_A_30_Super_PhoenixWall)
CORE_EFFECT_KIND(VuzeDad_A_31_Super)
CORE_EFFECT_KIND(VuzeDad_A_31_Super_Lightnings)
CORE_EFFECT_KIND(VuzeDad_A_31_Super_Pillar)
CORE_EFFECT_KIND(HospitalBedDestroyEffect)
CORE_EFFECT_KIND(ImpactOne)
CORE_EFFECT_KIND(ImpactThree)
CORE_EFFECT_KIND(ImpactTwo)
CORE_EFFECT_KIND(InfectedExplodeAquamarine)
CORE_EFFECT_KIND(InfectedExplodeBlue)
CORE_EFFECT_KIND(InfectedExplodeGreen)
CORE_EFFECT_KIND(VavaCapeEffect)
CORE_EFFECT_KIND(VavaElectricImpactEffect)
CORE_EFFECT_KIND(Vava_A_30_Super)
CORE_EFFECT_KIND(Vava_A_30_SuperStones)
CORE_EFFECT_KIND(Vava_A_31_Super)
CORE_EFFECT_KIND(KingDirido_BigHead)
CORE_EFFECT_KIND(SmashEffect)
CORE_EFFECT_KIND(StatueDestructionEffect)
CORE_EFFECT_KIND(TalismanVuzeDadBoomEffect)
CORE_EFFECT_KIND(TalismanVuzeDadEffect)
CORE_EFFECT_KIND(TerminalExplosionEffect)
CORE_EFFECT_KIND(TombstoneDestroy)
CORE_EFFECT_KIND(TrappedEffect)
CORE_EFFECT_KIND(VomitSplashEffect)
#undef CORE_EFFECT_KIND

/// Routes from effect assets to replacements; a unit may hold one.
class EffectRouter : public Router<std::shared_ptr<EffectSO>> {
 public:
  void TestQuality() override { Router::TestQuality(); }
  void TestComparePerformance() override { Router::TestComparePerformance(); }
};

/// A list of effect assets for the developer spawner tools.
class EffectList : public Engine::DataAsset, public ObjList<std::shared_ptr<EffectSO>> {
 public:
  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Core

/// A distinct class for one hero's grab-attack effect; no behaviour of its own.
class VavaGrabAttackEffect : public Core::EffectSO {};
