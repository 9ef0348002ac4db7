/*
 * Drives two charging auras, each through routines started on enabling and stopped on disabling.
 * The first raises a shader edge value step by step, then shows its extra objects and flickers
 * between two colours. The second counts how long it has been enabled, alternates two sets of
 * tints once charged, and on disabling uses that time and the current tint set to choose a closing
 * burst. Both move every frame to an offset that depends on which way their unit looks.
 */
#include "game/fx/AuraEffectManager.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "game/character/CharacterVisual.h"
#include "game/character/Unit.h"

ENGINE_REGISTER_CLASS(AuraEffectManager, "AuraEffectManager");
ENGINE_REGISTER_CLASS(AuraManager, "AuraManager");

namespace {
// A missing unit or visual counts as looking right, so the aura still gets a valid offset.
bool UserLooksLeft(const Engine::Ref<Core::Character::Unit>& user) {
  Core::Character::Unit* u = user.Get();
  Core::Character::CharacterVisual* v = u ? u->MyCharacterVisual() : nullptr;
  return v && v->LooksLeft();
}
}  // namespace

// ---- AuraEffectManager ---------------------------------------------------------------------

void AuraEffectManager::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("mainAuraRenderer", mainAuraRenderer);
  v.Field("detailAuraRenderer", detailAuraRenderer);
  v.Field("detailAuraRenderer2", detailAuraRenderer2);
  v.Field("obToActivate", obToActivate);
  v.Field("psToActivate", psToActivate);
  v.Field("chargingTime", chargingTime);
  v.Field("LeftLookOffset", LeftLookOffset);
  v.Field("RightLookOffset", RightLookOffset);
  v.Field("NeutralColor", NeutralColor);
  v.Field("ChargedColor", ChargedColor);
}

// Only the offset choice in Update uses the unit, so an aura without one still charges.
void AuraEffectManager::Awake() { auraUser = GetComponentInParent<Core::Character::Unit>(true); }

// Gathers the renderers that are set under their common base type, with the particle renderer
// first. The list is rebuilt on each call, so callers need no null checks.
std::vector<Engine::Renderer*> AuraEffectManager::MainRenderers() const {
  std::vector<Engine::Renderer*> out;
  for (Engine::Renderer* r : {static_cast<Engine::Renderer*>(mainAuraRenderer.Get()),
                              static_cast<Engine::Renderer*>(detailAuraRenderer.Get()),
                              static_cast<Engine::Renderer*>(detailAuraRenderer2.Get())})
    if (r) out.push_back(r);
  return out;
}

void AuraEffectManager::SetEdge(float value) {
  for (Engine::Renderer* r : MainRenderers()) r->material()->SetFloat("_Edge", value);
}

float AuraEffectManager::Edge() const {
  auto rs = MainRenderers();
  // SetEdge writes the same value to every main renderer, so reading the first one is enough. With
  // none set the edge reads as 0.
  return rs.empty() ? 0.f : rs.front()->material()->GetFloat("_Edge");
}

// The resting look: extras hidden, neutral colour, edge at 0. It runs on enabling and on
// disabling, so each charge starts from the same state.
void AuraEffectManager::InitStats() {
  for (auto& o : obToActivate)
    if (o) o->SetActive(false);
  for (auto& p : psToActivate)
    if (p) p->gameObject()->SetActive(false);
  ChangeAuraColor(NeutralColor);
  SetEdge(0);
}

void AuraEffectManager::ChangeAuraColor(Engine::Color c) {
  // Objects without a mesh renderer keep their own colour; they are still shown and hidden with
  // the rest.
  for (auto& o : obToActivate)
    if (o)
      if (auto* mr = o->GetComponent<Engine::MeshRenderer>()) mr->material()->SetColor("_Color", c);
  for (auto& p : psToActivate)
    if (p) p->material()->SetColor("_Color", c);
  for (Engine::Renderer* r : MainRenderers()) r->material()->SetColor("_Color", c);
}

void AuraEffectManager::OnEnable() {
  InitStats();
  // The reset has to come first, because the routine only raises the edge and never hides the
  // extras.
  StartRoutine(ChargeAura(chargingTime));
}

void AuraEffectManager::OnDisable() {
  // Disabling the component alone leaves the object's routines running: the flicker must end.
  StopAllRoutines();
  InitStats();
}

Engine::Routine AuraEffectManager::ChargeAura(float timeToChange) {
  co_await Engine::WaitForSeconds(0.25);
  float counter = 0;
  while (true) {
    if (counter > timeToChange) {
      SetEdge(1);
      for (auto& o : obToActivate)
        if (o) o->SetActive(true);
      for (auto& p : psToActivate)
        if (p) p->gameObject()->SetActive(true);
      // The flicker runs as a routine of its own, which StopAllRoutines in OnDisable also ends.
      StartRoutine(StartSwitchingColors());
      co_return;
    }
    // A charging time of 0 skips the division and shows a full edge at once, but the extras still
    // wait for the next step, since the counter must exceed the time.
    SetEdge(std::clamp(timeToChange > 0 ? counter / timeToChange : 1.f, 0.f, 1.f));
    // 0.1 s passes frame by frame, the counter taking each frame's time.
    for (float waited = 0; waited < 0.1f;) {
      co_await Engine::NextFrame();
      waited += Engine::Time::deltaTime();
      counter += Engine::Time::deltaTime();
    }
  }
}

// After a hold of 2 s, one colour cycle takes about 0.1 s. The loop has no exit of its own and
// runs until the routines are stopped.
Engine::Routine AuraEffectManager::StartSwitchingColors() {
  co_await Engine::WaitForSeconds(2);
  while (true) {
    ChangeAuraColor(ChargedColor);
    co_await Engine::WaitForSeconds(0.05);
    ChangeAuraColor(NeutralColor);
    co_await Engine::WaitForSeconds(0.05);
  }
}

void AuraEffectManager::Update() {
  // Set every frame so that the aura changes sides as soon as the unit turns.
  transform()->SetLocalPosition(UserLooksLeft(auraUser) ? LeftLookOffset : RightLookOffset);
}

// ---- AuraManager ---------------------------------------------------------------------------

void AuraManager::VisitFields(Engine::FieldVisitor& v) {
  // The unit, the main system, the held time and the current tint set are left out: they are found
  // or reset at run time.
  Component::VisitFields(v);
  v.Field("TimeToCharge", TimeToCharge);
  v.Field("SpikesBlueCharge", SpikesBlueCharge);
  v.Field("SpikesOrangeCharge", SpikesOrangeCharge);
  v.Field("MiddleBlueCharge", MiddleBlueCharge);
  v.Field("MiddleOrangeCharge", MiddleOrangeCharge);
  v.Field("OuterBlueCharge", OuterBlueCharge);
  v.Field("OuterOrangeCharge", OuterOrangeCharge);
  v.Field("AuraDispelMiddleBlueCharge", AuraDispelMiddleBlueCharge);
  v.Field("AuraDispelMiddleOuterBlueCharge", AuraDispelMiddleOuterBlueCharge);
  v.Field("AuraDispelOuterBlueCharge", AuraDispelOuterBlueCharge);
  v.Field("AuraDispelMiddleOrangeCharge", AuraDispelMiddleOrangeCharge);
  v.Field("AuraDispelMiddleOuterOrangeCharge", AuraDispelMiddleOuterOrangeCharge);
  v.Field("AuraDispelOuterOrangeCharge", AuraDispelOuterOrangeCharge);
  v.Field("AuraDispelSpikesBlueCharge", AuraDispelSpikesBlueCharge);
  v.Field("AuraDispelSpikesOrangeCharge", AuraDispelSpikesOrangeCharge);
  v.Field("AuraDispelWaveBlueCharge", AuraDispelWaveBlueCharge);
  v.Field("AuraDispelWaveOrangeCharge", AuraDispelWaveOrangeCharge);
  v.Field("AuraSpikeElementsToSwitchMaterial", AuraSpikeElementsToSwitchMaterial);
  v.Field("AuraOuterElementsToSwitchMaterial", AuraOuterElementsToSwitchMaterial);
  v.Field("AuraMiddleElementsToSwitchMaterial", AuraMiddleElementsToSwitchMaterial);
  v.Field("VFXDispelAura", VFXDispelAura);
  v.Field("VFXDispelChargedAura", VFXDispelChargedAura);
  v.Field("VFXDispelChargedAura_Spikes", VFXDispelChargedAura_Spikes);
  v.Field("VFXDispelChargedAura_Spikes2", VFXDispelChargedAura_Spikes2);
  v.Field("VFXDispelChargedAura_Middle", VFXDispelChargedAura_Middle);
  v.Field("VFXDispelChargedAura_Center", VFXDispelChargedAura_Center);
  v.Field("VFXDispelChargedAura_Outer", VFXDispelChargedAura_Outer);
  v.Field("VFXDispelChargedAura_WaveMiddle", VFXDispelChargedAura_WaveMiddle);
  v.Field("VFXDispelChargedAura_WaveUp", VFXDispelChargedAura_WaveUp);
  v.Field("LeftLookOffset", LeftLookOffset);
  v.Field("RightLookOffset", RightLookOffset);
}

void AuraManager::Awake() {
  auraUser = GetComponentInParent<Core::Character::Unit>(true);
  // The main system is looked up on this same object and may be missing; ChargeAura checks before
  // playing it.
  MainSystem = GetComponent<Engine::ParticleSystem>();
}

// Gives the clear colour when there is no system or no renderer, so clear can also mean that
// nothing was there to read.
Engine::Color AuraManager::TintOf(const Engine::ParticleSystem* ps) {
  auto* r = ps ? ps->GetComponent<Engine::ParticleSystemRenderer>() : nullptr;
  return r ? r->material()->GetColor("_Color") : Engine::Color::clear();
}

// Null systems and systems without a renderer are skipped, which lets callers pass unset
// references straight in.
void AuraManager::SetTint(Engine::ParticleSystem* ps, Engine::Color c) {
  if (auto* r = ps ? ps->GetComponent<Engine::ParticleSystemRenderer>() : nullptr) r->material()->SetColor("_Color", c);
}

void AuraManager::SetLook(bool blue) {
  for (auto& ps : AuraOuterElementsToSwitchMaterial) SetTint(ps.Get(), blue ? OuterBlueCharge : OuterOrangeCharge);
  for (auto& ps : AuraMiddleElementsToSwitchMaterial) SetTint(ps.Get(), blue ? MiddleBlueCharge : MiddleOrangeCharge);
  SetTint(AuraSpikeElementsToSwitchMaterial.Get(), blue ? SpikesBlueCharge : SpikesOrangeCharge);
  // Remembered because OnDisable picks the burst's tints by the set showing at that moment.
  isBlue = blue;
}

void AuraManager::InitializeMaterials() { SetLook(true); }

void AuraManager::OnEnable() {
  // Update adds to this while the aura is enabled, so it must restart at zero or the last hold
  // would count towards this one.
  ChargedTime = 0;
  InitializeMaterials();
  StartRoutine(ChargeAura(TimeToCharge));
}

// Particles start after 0.5 s and the alternation after the charging time plus a further 1.5 s.
// With the default time of 1, the first orange look comes about 3 s after enabling.
Engine::Routine AuraManager::ChargeAura(float timeToChange) {
  co_await Engine::WaitForSeconds(0.5);
  if (MainSystem) MainSystem->Play(true);
  co_await Engine::WaitForSeconds(timeToChange);
  StartRoutine(SwitchingChargeColor());
}

Engine::Routine AuraManager::SwitchingChargeColor() {
  co_await Engine::WaitForSeconds(1.5);
  while (true) {
    // Orange comes first because OnEnable has already set the blue look.
    SetLook(false);
    co_await Engine::WaitForSeconds(0.1);
    SetLook(true);
    co_await Engine::WaitForSeconds(0.1);
  }
}

void AuraManager::Update() {
  ChargedTime += Engine::Time::deltaTime();
  const Engine::Vector3 p = UserLooksLeft(auraUser) ? LeftLookOffset : RightLookOffset;
  transform()->SetLocalPosition(p);
  // The burst systems follow the same offset while the aura is held, so they are already in place
  // when OnDisable plays one.
  if (VFXDispelAura) VFXDispelAura->transform()->SetLocalPosition(p);
  if (VFXDispelChargedAura) VFXDispelChargedAura->transform()->SetLocalPosition(p);
}

void AuraManager::OnDisable() {
  // Released: a short hold dispels plainly, a long one with the colour not showing now.
  if (ChargedTime >= 0.5f && ChargedTime <= 2.5f) {
    if (VFXDispelAura) VFXDispelAura->Play(true);
  } else if (ChargedTime >= 4.5f) {
    const bool b = isBlue;
    // The tints are set before Play, so the burst starts in its final colours. While blue is
    // showing, b is true and the orange tints are used.
    SetTint(VFXDispelChargedAura_Middle.Get(), b ? AuraDispelMiddleOrangeCharge : AuraDispelMiddleBlueCharge);
    SetTint(VFXDispelChargedAura_Center.Get(), b ? AuraDispelOuterOrangeCharge : AuraDispelMiddleOuterBlueCharge);
    SetTint(VFXDispelChargedAura_Outer.Get(), b ? AuraDispelMiddleOuterOrangeCharge : AuraDispelOuterBlueCharge);
    for (auto* s : {VFXDispelChargedAura_Spikes.Get(), VFXDispelChargedAura_Spikes2.Get()})
      SetTint(s, b ? AuraDispelSpikesOrangeCharge : AuraDispelSpikesBlueCharge);
    for (auto* s : {VFXDispelChargedAura_WaveUp.Get(), VFXDispelChargedAura_WaveMiddle.Get()})
      SetTint(s, b ? AuraDispelWaveOrangeCharge : AuraDispelWaveBlueCharge);
    if (VFXDispelChargedAura) VFXDispelChargedAura->Play(true);
  }
  // Also ends a charge still in its waits, which would otherwise start the particles or the
  // alternation after release.
  StopAllRoutines();
}
