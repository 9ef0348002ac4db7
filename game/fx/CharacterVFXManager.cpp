/*
 * Plays and stops the particle systems attached to one character. Awake gathers the serialized
 * fields into a table keyed by the enum, and later calls reach a system through SystemOf. PlayVFX
 * and StopVFX each start a routine on this component that waits and then looks the system up
 * again. FixedUpdate compares the unit's active logic state with enterState and ends the emission
 * of currentVfx when they differ.
 */
#include "game/fx/CharacterVFXManager.h"

#include "engine/core/ClassRegistry.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/AnimatorController.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Unit.h"

ENGINE_REGISTER_CLASS(CharacterVFXManager, "CharacterVFXManager");

// A new effect needs a line here and one in Awake, besides its enum value, name entry and field.
// Without the line in Awake SystemOf finds nothing and PlayVFX returns at once.
void CharacterVFXManager::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("JasonKnifeSpin", JasonKnifeSpin);
  v.Field("FrankensteinRush", FrankensteinRush);
  v.Field("VuzeDadSpinKick", VuzeDadSpinKick);
  v.Field("GolemAirChestGroundSmash", GolemAirChestGroundSmash);
  v.Field("KnightSwordDash", KnightSwordDash);
  v.Field("DiridoDash", DiridoDash);
  v.Field("GrimReaperSpin", GrimReaperSpin);
  v.Field("GrimReaperScythe", GrimReaperScythe);
  v.Field("PuppetBurn", PuppetBurn);
  v.Field("Vedade_A_111_GroundHit", Vedade_A_111_GroundHit);
  v.Field("Vava_A_102_GroundHit", Vava_A_102_GroundHit);
  v.Field("Vava_A_112_GroundHit", Vava_A_112_GroundHit);
  v.Field("Vava_A_102_AirLoop", Vava_A_102_AirLoop);
  v.Field("Duzo_A_130_Tripple", Duzo_A_130_Tripple);
  v.Field("Duzo_A_130_Quadra", Duzo_A_130_Quadra);
  v.Field("Dirido_A_12_Aura", Dirido_A_12_Aura);
  v.Field("PharaonDash", PharaonDash);
  v.Field("MontezumSpawn", MontezumSpawn);
  v.Field("Dirido_A_10_Muzzle", Dirido_A_10_Muzzle);
  v.Field("Zeziz_A_102_AirEnergy", Zeziz_A_102_AirEnergy);
  v.Field("Zeziz_A_100_SlideEnergy", Zeziz_A_100_SlideEnergy);
  v.Field("Duzo_A_103_FireSpin", Duzo_A_103_FireSpin);
  v.Field("Vedade_A_100_ButtAttack", Vedade_A_100_ButtAttack);
}

// Rebuilds the table from this object's own fields. A field left unset is still entered, as an
// empty Ref, so SystemOf gives null for it just as for a missing key.
void CharacterVFXManager::Awake() {
  unit = GetComponentInParent<Core::Character::Unit>(true);
  charactersVFX.clear();
  charactersVFX[CharactersVFX::JasonKnifeSpin] = JasonKnifeSpin;
  charactersVFX[CharactersVFX::FrankensteinRush] = FrankensteinRush;
  charactersVFX[CharactersVFX::VuzeDadSpinKick] = VuzeDadSpinKick;
  charactersVFX[CharactersVFX::GolemAirChestGroundSmash] = GolemAirChestGroundSmash;
  charactersVFX[CharactersVFX::KnightSwordDash] = KnightSwordDash;
  charactersVFX[CharactersVFX::DiridoDash] = DiridoDash;
  charactersVFX[CharactersVFX::GrimReaperSpin] = GrimReaperSpin;
  charactersVFX[CharactersVFX::GrimReaperScythe] = GrimReaperScythe;
  charactersVFX[CharactersVFX::PuppetBurn] = PuppetBurn;
  charactersVFX[CharactersVFX::Vedade_A_111_GroundHit] = Vedade_A_111_GroundHit;
  charactersVFX[CharactersVFX::Vava_A_102_GroundHit] = Vava_A_102_GroundHit;
  charactersVFX[CharactersVFX::Vava_A_112_GroundHit] = Vava_A_112_GroundHit;
  charactersVFX[CharactersVFX::Vava_A_102_AirLoop] = Vava_A_102_AirLoop;
  charactersVFX[CharactersVFX::Duzo_A_130_Tripple] = Duzo_A_130_Tripple;
  charactersVFX[CharactersVFX::Duzo_A_130_Quadra] = Duzo_A_130_Quadra;
  charactersVFX[CharactersVFX::Dirido_A_12_Aura] = Dirido_A_12_Aura;
  charactersVFX[CharactersVFX::PharaonDash] = PharaonDash;
  charactersVFX[CharactersVFX::MontezumSpawn] = MontezumSpawn;
  charactersVFX[CharactersVFX::Dirido_A_10_Muzzle] = Dirido_A_10_Muzzle;
  charactersVFX[CharactersVFX::Zeziz_A_102_AirEnergy] = Zeziz_A_102_AirEnergy;
  charactersVFX[CharactersVFX::Zeziz_A_100_SlideEnergy] = Zeziz_A_100_SlideEnergy;
  charactersVFX[CharactersVFX::Duzo_A_103_FireSpin] = Duzo_A_103_FireSpin;
  charactersVFX[CharactersVFX::Vedade_A_100_ButtAttack] = Vedade_A_100_ButtAttack;
}

Engine::ParticleSystem* CharacterVFXManager::SystemOf(CharactersVFX vfx) const {
  auto it = charactersVFX.find(vfx);
  return it == charactersVFX.end() ? nullptr : it->second.Get();
}

// Null when the unit, its animator or an active state is missing; FixedUpdate then leaves the
// effect as it is.
const Core::Character::CharacterAnimationState* CharacterVFXManager::ActiveState() const {
  Core::Character::Unit* u = unit.Get();
  Core::Character::AnimatorController* a = u ? u->Animator() : nullptr;
  return a ? a->GetActiveAnimationState() : nullptr;
}

// Here delayToDisable is the wait before the effect starts. The handle is kept so that FixedUpdate
// can cancel a play that is still waiting.
void CharacterVFXManager::PlayVFX(CharactersVFX vfx, float delayToDisable, bool ignoreRotation) {
  if (!SystemOf(vfx) || !gameObject()->activeInHierarchy()) return;
  delayedPlay_ = StartRoutine(DelayPlayVFX(vfx, delayToDisable, ignoreRotation));
}

void CharacterVFXManager::StopVFX(CharactersVFX vfx, float delayToDisable) {
  if (!SystemOf(vfx) || !gameObject()->activeInHierarchy()) return;
  StartRoutine(DelayBetweenStopAndDisableVFXO(vfx, delayToDisable));
}

Engine::Routine CharacterVFXManager::DelayPlayVFX(CharactersVFX vfx, float delay, bool ignoreRotation) {
  co_await Engine::WaitForSeconds(delay);
  // Looked up after the wait, because the system may have been destroyed in the meantime.
  Engine::ParticleSystem* ps = SystemOf(vfx);
  if (!ps) co_return;
  Engine::Transform* t = ps->transform();
  if (!ignoreRotation) {
    Core::Character::Unit* u = unit.Get();
    auto* m = u ? u->MyCharacterMovement() : nullptr;
    // Yaw is 180 for a unit that looks left and 0 otherwise, also when no unit or movement is
    // found; x and z are reset to 0.
    t->SetEulerAngles({0, m && m->LooksLeft() ? 180.f : 0.f, 0});
  }
  Engine::Vector3 p = t->localPosition();
  // Only the depth is forced: a local position of (1, 2, 0.3) becomes (1, 2, -0.05).
  t->SetLocalPosition({p.x, p.y, -0.05f});
  // The object goes on before Play because the routine of StopVFX leaves it inactive.
  ps->gameObject()->SetActive(true);
  // Set only when the effect really starts, so during the delay FixedUpdate still watches the
  // previous one.
  currentVfx = vfx;
  ps->Play(true);
}

// Ending the emission first lets living particles fade during the delay. With a delay of 0.5 a
// particle with 0.3 seconds left finishes, while one with 0.8 left vanishes with the object.
Engine::Routine CharacterVFXManager::DelayBetweenStopAndDisableVFXO(CharactersVFX vfx, float delay) {
  if (Engine::ParticleSystem* ps = SystemOf(vfx)) ps->Stop(true, Engine::ParticleSystemStopBehavior::StopEmitting);
  co_await Engine::WaitForSeconds(delay);
  if (Engine::ParticleSystem* ps = SystemOf(vfx)) ps->gameObject()->SetActive(false);
}

void CharacterVFXManager::FixedUpdate() {
  Engine::ParticleSystem* ps = SystemOf(currentVfx);
  if (!ps) return;
  const auto* state = ActiveState();
  if (!state || state == enterState) return;
  // A play still waiting belongs to the state that has ended, and would otherwise start under the
  // new one.
  if (delayedPlay_.IsRunning()) StopRoutine(delayedPlay_);
  // Only emission ends here; the object stays active until a StopVFX routine switches it off.
  ps->Stop(true, Engine::ParticleSystemStopBehavior::StopEmitting);
}

// Drops waiting plays and switch-offs alike, so a switch-off still in its delay does not happen.
void CharacterVFXManager::OnDisable() { StopAllRoutines(); }
