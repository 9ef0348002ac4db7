#pragma once
// Auras around a character charging a special attack. AuraEffectManager fades an edge in over
// the charging time, then shows its details and flickers between two colours. AuraManager plays
// its particles, alternates blue and orange looks once charged, and when released bursts into a
// dispel whose kind depends on how long the aura was held. Their "materials" are the tints the
// particle renderers take.
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class GameObject;
class MeshRenderer;
class ParticleSystem;
class ParticleSystemRenderer;
class Renderer;
}  // namespace Engine

namespace Core::Character {
class Unit;
}

class AuraEffectManager : public Engine::Component {
 public:
  ENGINE_CLONEABLE(AuraEffectManager)
  Engine::Ref<Engine::ParticleSystemRenderer> mainAuraRenderer;
  Engine::Ref<Engine::MeshRenderer> detailAuraRenderer;
  Engine::Ref<Engine::MeshRenderer> detailAuraRenderer2;
  std::vector<Engine::Ref<Engine::GameObject>> obToActivate;
  std::vector<Engine::Ref<Engine::ParticleSystemRenderer>> psToActivate;
  float chargingTime = 1;
  Engine::Ref<Core::Character::Unit> auraUser;
  Engine::Vector3 LeftLookOffset{0.23f, 2.85f, 0};
  Engine::Vector3 RightLookOffset{-0.23f, 2.85f, 0};
  Engine::Color NeutralColor = Engine::Color::white();
  Engine::Color ChargedColor = Engine::Color::white();

  void InitStats();
  void ChangeAuraColor(Engine::Color c);
  /// The edge value of the three main renderers now.
  float Edge() const;

  void VisitFields(Engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  Engine::Routine ChargeAura(float timeToChange);
  Engine::Routine StartSwitchingColors();
  void SetEdge(float value);
  std::vector<Engine::Renderer*> MainRenderers() const;
};

class AuraManager : public Engine::Component {
 public:
  ENGINE_CLONEABLE(AuraManager)
  Engine::Ref<Core::Character::Unit> auraUser;
  Engine::Ref<Engine::ParticleSystem> MainSystem;
  float TimeToCharge = 1;
  Engine::Color SpikesBlueCharge, SpikesOrangeCharge, MiddleBlueCharge, MiddleOrangeCharge, OuterBlueCharge,
      OuterOrangeCharge;
  Engine::Color AuraDispelMiddleBlueCharge, AuraDispelMiddleOuterBlueCharge, AuraDispelOuterBlueCharge,
      AuraDispelMiddleOrangeCharge, AuraDispelMiddleOuterOrangeCharge, AuraDispelOuterOrangeCharge,
      AuraDispelSpikesBlueCharge, AuraDispelSpikesOrangeCharge, AuraDispelWaveBlueCharge, AuraDispelWaveOrangeCharge;
  Engine::Ref<Engine::ParticleSystem> AuraSpikeElementsToSwitchMaterial;
  std::vector<Engine::Ref<Engine::ParticleSystem>> AuraOuterElementsToSwitchMaterial;
  std::vector<Engine::Ref<Engine::ParticleSystem>> AuraMiddleElementsToSwitchMaterial;
  Engine::Ref<Engine::ParticleSystem> VFXDispelAura, VFXDispelChargedAura, VFXDispelChargedAura_Spikes,
      VFXDispelChargedAura_Spikes2, VFXDispelChargedAura_Middle, VFXDispelChargedAura_Center, VFXDispelChargedAura_Outer,
      VFXDispelChargedAura_WaveMiddle, VFXDispelChargedAura_WaveUp;
  Engine::Vector3 LeftLookOffset{0.25f, 0, 0.1f};
  Engine::Vector3 RightLookOffset{-0.25f, 0, 0.1f};
  float ChargedTime = 0;
  bool isBlue = true;

  void InitializeMaterials();
  /// The tint a system's renderer shows.
  static Engine::Color TintOf(const Engine::ParticleSystem* ps);
  static void SetTint(Engine::ParticleSystem* ps, Engine::Color c);

  void VisitFields(Engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  Engine::Routine ChargeAura(float timeToChange);
  Engine::Routine SwitchingChargeColor();
  void SetLook(bool blue);
};
