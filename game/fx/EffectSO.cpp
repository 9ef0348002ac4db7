/*
 * Gives the effect asset classes their registered names, visits their fields for serialization,
 * and carries out what a few of them do to a victim. The names serve lookups by string, while the
 * fields fill in the data that the effect manager reads when it spawns. StartEffect takes a
 * separate path: the combat interface is resolved to a unit, and the unit's burning or electric
 * view does the visible work. A unit that lacks the view is passed over silently, so an effect can
 * be started on any kind of target.
 */
#include "game/fx/EffectSO.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "game/character/CharacterSO.h"
#include "game/character/Unit.h"
#include "game/character/UnitAttachmentViews.h"
#include "game/combat/ICombatUnit.h"

namespace Core {

// The string is the class's public name, so changing it breaks whatever asks for the class by that
// name, even though the code still compiles. A new effect class needs its entry here as well as
// its declaration in the header.
ENGINE_REGISTER_CLASS(EffectSO, "Core.EffectSO");
ENGINE_REGISTER_CLASS(BloodEffect, "Core.BloodEffect");
ENGINE_REGISTER_CLASS(BurnEffect, "Core.BurnEffect");
ENGINE_REGISTER_CLASS(BlueBurnEffect, "Core.BlueBurnEffect");
ENGINE_REGISTER_CLASS(ElectricEffectSO, "Core.ElectricEffectSO");
ENGINE_REGISTER_CLASS(VavaElectricEffectSO, "Core.VavaElectricEffectSO");
ENGINE_REGISTER_CLASS(Vedade_A_130_ComboGrab, "Core.Vedade_A_130_ComboGrab");
// From here down to VomitSplashEffect the classes come from the header's one-line macro and
// inherit both VisitFields and StartEffect. Their type is their whole identity: turning one into
// an alias of another would merge their assets in lookups by class.
ENGINE_REGISTER_CLASS(AuraEffect, "Core.AuraEffect");
ENGINE_REGISTER_CLASS(A_111_DoubleAttack, "Core.A_111_DoubleAttack");
ENGINE_REGISTER_CLASS(A_112_ExplosionEffect, "Core.A_112_ExplosionEffect");
ENGINE_REGISTER_CLASS(Barrel2ExplosionEffect, "Core.Barrel2ExplosionEffect");
ENGINE_REGISTER_CLASS(BasicBlockImpact, "Core.BasicBlockImpact");
ENGINE_REGISTER_CLASS(BodyEffect, "Core.BodyEffect");
ENGINE_REGISTER_CLASS(CharacterBounceAndSmokeEffect, "Core.CharacterBounceAndSmokeEffect");
ENGINE_REGISTER_CLASS(CharacterBounceEffect, "Core.CharacterBounceEffect");
ENGINE_REGISTER_CLASS(ZezizCapeEffect, "Core.ZezizCapeEffect");
ENGINE_REGISTER_CLASS(ZezizCrossImpact, "Core.ZezizCrossImpact");
ENGINE_REGISTER_CLASS(ZezizSuperPowerStorm, "Core.ZezizSuperPowerStorm");
ENGINE_REGISTER_CLASS(Zeziz_A_30_Super, "Core.Zeziz_A_30_Super");
ENGINE_REGISTER_CLASS(Zeziz_A_30_Super_Freeze, "Core.Zeziz_A_30_Super_Freeze");
ENGINE_REGISTER_CLASS(Zeziz_A_31_Ground_Wind, "Core.Zeziz_A_31_Ground_Wind");
ENGINE_REGISTER_CLASS(Zeziz_A_31_Ground_WindUp, "Core.Zeziz_A_31_Ground_WindUp");
ENGINE_REGISTER_CLASS(Zeziz_A_31_Super, "Core.Zeziz_A_31_Super");
ENGINE_REGISTER_CLASS(Zeziz_A_32_Super, "Core.Zeziz_A_32_Super");
ENGINE_REGISTER_CLASS(ComboEffect, "Core.ComboEffect");
ENGINE_REGISTER_CLASS(CrushEffect, "Core.CrushEffect");
ENGINE_REGISTER_CLASS(DazeEffect, "Core.DazeEffect");
ENGINE_REGISTER_CLASS(Doctor_A_60_Impact, "Core.Doctor_A_60_Impact");
ENGINE_REGISTER_CLASS(DoorsDestroyEffect, "Core.DoorsDestroyEffect");
ENGINE_REGISTER_CLASS(DraculaProjectileImpact, "Core.DraculaProjectileImpact");
ENGINE_REGISTER_CLASS(Dracula_A_60_Impact, "Core.Dracula_A_60_Impact");
ENGINE_REGISTER_CLASS(DynamiteExplosion, "Core.DynamiteExplosion");
ENGINE_REGISTER_CLASS(ExplosionEffect, "Core.ExplosionEffect");
ENGINE_REGISTER_CLASS(Vedade_A_102_EnergyAttack_MantisStrike_Impact, "Core.Vedade_A_102_EnergyAttack_MantisStrike_Impact");
ENGINE_REGISTER_CLASS(Vedade_A_102_EnergyAttack_MantisStrike_Muzzle, "Core.Vedade_A_102_EnergyAttack_MantisStrike_Muzzle");
ENGINE_REGISTER_CLASS(Vedade_A_20_SpinKick, "Core.Vedade_A_20_SpinKick");
ENGINE_REGISTER_CLASS(Vedade_A_30_Super_MantisArise, "Core.Vedade_A_30_Super_MantisArise");
ENGINE_REGISTER_CLASS(Vedade_A_30_Super_MantisAriseNoGroundIndicator, "Core.Vedade_A_30_Super_MantisAriseNoGroundIndicator");
ENGINE_REGISTER_CLASS(Vedade_A_30_Super_MantisGroundBlast, "Core.Vedade_A_30_Super_MantisGroundBlast");
ENGINE_REGISTER_CLASS(Vedade_A_31_Kameha, "Core.Vedade_A_31_Kameha");
ENGINE_REGISTER_CLASS(FlameBlueProjectileImpact, "Core.FlameBlueProjectileImpact");
ENGINE_REGISTER_CLASS(FlameProjectileImpact, "Core.FlameProjectileImpact");
ENGINE_REGISTER_CLASS(FrankensteinElectricity, "Core.FrankensteinElectricity");
ENGINE_REGISTER_CLASS(FrankensteinElectricityTrapped, "Core.FrankensteinElectricityTrapped");
ENGINE_REGISTER_CLASS(GhostCopterImpact, "Core.GhostCopterImpact");
ENGINE_REGISTER_CLASS(GhostCopterMuzzle, "Core.GhostCopterMuzzle");
ENGINE_REGISTER_CLASS(VuzeDadCapeEffect, "Core.VuzeDadCapeEffect");
ENGINE_REGISTER_CLASS(VuzeDad_A_30_Super_Phoenix, "Core.VuzeDad_A_30_Super_Phoenix");
ENGINE_REGISTER_CLASS(VuzeDad_A_30_Super_PhoenixWall, "Core.VuzeDad_A_30_Super_PhoenixWall");
ENGINE_REGISTER_CLASS(VuzeDad_A_31_Super, "Core.VuzeDad_A_31_Super");
ENGINE_REGISTER_CLASS(VuzeDad_A_31_Super_Lightnings, "Core.VuzeDad_A_31_Super_Lightnings");
ENGINE_REGISTER_CLASS(VuzeDad_A_31_Super_Pillar, "Core.VuzeDad_A_31_Super_Pillar");
ENGINE_REGISTER_CLASS(HospitalBedDestroyEffect, "Core.HospitalBedDestroyEffect");
ENGINE_REGISTER_CLASS(ImpactOne, "Core.ImpactOne");
ENGINE_REGISTER_CLASS(ImpactThree, "Core.ImpactThree");
ENGINE_REGISTER_CLASS(ImpactTwo, "Core.ImpactTwo");
ENGINE_REGISTER_CLASS(InfectedExplodeAquamarine, "Core.InfectedExplodeAquamarine");
ENGINE_REGISTER_CLASS(InfectedExplodeBlue, "Core.InfectedExplodeBlue");
ENGINE_REGISTER_CLASS(InfectedExplodeGreen, "Core.InfectedExplodeGreen");
ENGINE_REGISTER_CLASS(VavaCapeEffect, "Core.VavaCapeEffect");
ENGINE_REGISTER_CLASS(VavaElectricImpactEffect, "Core.VavaElectricImpactEffect");
ENGINE_REGISTER_CLASS(Vava_A_30_Super, "Core.Vava_A_30_Super");
ENGINE_REGISTER_CLASS(Vava_A_30_SuperStones, "Core.Vava_A_30_SuperStones");
ENGINE_REGISTER_CLASS(Vava_A_31_Super, "Core.Vava_A_31_Super");
ENGINE_REGISTER_CLASS(KingDirido_BigHead, "Core.KingDirido_BigHead");
ENGINE_REGISTER_CLASS(SmashEffect, "Core.SmashEffect");
ENGINE_REGISTER_CLASS(StatueDestructionEffect, "Core.StatueDestructionEffect");
ENGINE_REGISTER_CLASS(TalismanVuzeDadBoomEffect, "Core.TalismanVuzeDadBoomEffect");
ENGINE_REGISTER_CLASS(TalismanVuzeDadEffect, "Core.TalismanVuzeDadEffect");
ENGINE_REGISTER_CLASS(TerminalExplosionEffect, "Core.TerminalExplosionEffect");
ENGINE_REGISTER_CLASS(TombstoneDestroy, "Core.TombstoneDestroy");
ENGINE_REGISTER_CLASS(TrappedEffect, "Core.TrappedEffect");
ENGINE_REGISTER_CLASS(VomitSplashEffect, "Core.VomitSplashEffect");
// The router and the list hold effects rather than being effects, so neither has a duration, a
// visual or a StartEffect of its own.
ENGINE_REGISTER_CLASS(EffectRouter, "Core.EffectRouter");
ENGINE_REGISTER_CLASS(EffectList, "Core.EffectList");

// Visits the inherited pool fields first, then its own. Each string is the key of a field and is
// independent of the member's name, so a member can be renamed freely while its key must stay.
void EffectSO::VisitFields(Engine::FieldVisitor& v) {
  PoolableSO::VisitFields(v);
  // May be left null: Accessor() then returns the asset itself, which makes it the head of its own
  // group.
  v.Field("accessor", accessor);
  v.Field("visual", visual);
  v.Field("numberOfEffects", numberOfEffects);
  v.Field("effectDuration", effectDuration);
  v.Field("customAudioClip", customAudioClip);
  v.Field("offset", offset);
  v.Field("allowFlipping", allowFlipping);
  v.Field("flipX", flipX);
  v.Field("usePrefabRotation", usePrefabRotation);
  // The key is capitalised and has no trailing underscore, unlike the private member it fills.
  v.Field("MoveWithGround", moveWithGround_);
  v.Field("isImpact", isImpact);
}

// Compares addresses, not contents: a second asset with identical data does not match. With a list
// of A and B, asking for B is true at the second entry and asking for C is false. A null character
// or an empty list gives false, so the blood is shown.
bool BloodEffect::Ignores(const Character::CharacterSO* character) const {
  return character && std::any_of(ignoredEnemies.begin(), ignoredEnemies.end(),
                                  [&](const auto& c) { return c.get() == character; });
}

void BloodEffect::VisitFields(Engine::FieldVisitor& v) {
  EffectSO::VisitFields(v);
  v.Field("ignoredEnemies", ignoredEnemies);
}

namespace {
// Goes from the combat interface to its component, then asks that for the Unit. Null at either
// step, or no Unit found, comes back as null, which the callers below must test. The pointer is
// borrowed, not owned.
Character::Unit* UnitOf(ICombatUnit* u) {
  Engine::Component* c = u ? u->UnitComponent() : nullptr;
  return c ? c->GetComponent<Character::Unit>() : nullptr;
}
}  // namespace

// The asset's effectDuration is not passed on, so editing it does not change this call.
void BurnEffect::StartEffect(ICombatUnit* affected) {
  if (auto* u = UnitOf(affected); u && u->BurningEffect()) u->BurningEffect()->SwapToRedBurningMaterial(false, 0);
}
// Same path and same arguments as the red burn; just the material swap differs.
void BlueBurnEffect::StartEffect(ICombatUnit* affected) {
  if (auto* u = UnitOf(affected); u && u->BurningEffect()) u->BurningEffect()->SwapToBlueBurningMaterial(false, 0);
}
void ElectricEffectSO::StartEffect(ICombatUnit* affected) {
  if (auto* u = UnitOf(affected); u && u->ElectricEffect()) u->ElectricEffect()->PlayElectricityOnCharacter();
}
// Its class derives straight from EffectSO, not from ElectricEffectSO, so a change to the plain
// electric effect does not carry over here.
void VavaElectricEffectSO::StartEffect(ICombatUnit* affected) {
  if (auto* u = UnitOf(affected); u && u->ElectricEffect()) u->ElectricEffect()->PlayVavaElectricityOnCharacter();
}

// Starts from DataAsset because a list is not an EffectSO; objs comes from the ObjList base and is
// visited here by hand.
void EffectList::VisitFields(Engine::FieldVisitor& v) {
  DataAsset::VisitFields(v);
  v.Field("objs", objs);
}

}  // namespace Core

// Stands outside the namespace because the class is declared globally, and its registered name
// accordingly has no "Core." prefix.
ENGINE_REGISTER_CLASS(VavaGrabAttackEffect, "VavaGrabAttackEffect");
