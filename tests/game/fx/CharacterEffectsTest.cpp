// A character's own effects and its auras: an effect never outlives the state that started it,
// the particle aura's dispel by how long it was held, the edge aura's charge, and both auras
// following the facing in the same frame.
#include <gtest/gtest.h>

#include "engine/input/ScriptedInput.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "game/character/TestStage.h"
#include "game/fx/AuraEffectManager.h"
#include "game/fx/CharacterVFXManager.h"
#include "tests/game/fx/FxFixtures.h"

using namespace FxTesting;
using Core::Character::Unit;

namespace {

Engine::GameObject* Under(FxWorld& w, Unit* u, const char* path) {
  Engine::GameObject* t = Engine::AssetDatabase::Of(w.tw.world()).LoadTemplate(path);
  return t ? w.tw->Instantiate(*t, u->transform()) : nullptr;
}

TEST(Auras, TheParticleAurasDispelFollowsHowLongItWasHeld) {
  struct Case {
    double held;
    bool plain, charged;
  };
  for (const Case& c : {Case{0.3, false, false}, Case{2.4, true, false}, Case{3.0, false, false}, Case{4.6, false, true}}) {
    SCOPED_TRACE(c.held);
    FxWorld w;
    Unit* u = w.Spawn("Vava", {0, 0, 2});
    Engine::GameObject* root = Under(w, u, "effects/templates/ChargeAura.template.json");
    ASSERT_TRUE(root);
    auto* aura = root->GetComponentInChildren<AuraManager>(true);
    aura->gameObject()->SetActive(true);
    w.tw.StepSeconds(c.held);
    const bool blueShown = aura->isBlue;
    aura->gameObject()->SetActive(false);
    EXPECT_EQ(aura->VFXDispelAura->isPlaying(), c.plain);
    EXPECT_EQ(aura->VFXDispelChargedAura->isPlaying(), c.charged);
    if (c.charged) {
      // The burst takes the colour that was not showing.
      const Engine::Color want = blueShown ? aura->AuraDispelWaveOrangeCharge : aura->AuraDispelWaveBlueCharge;
      EXPECT_EQ(AuraManager::TintOf(aura->VFXDispelChargedAura_WaveUp.Get()), want);
      EXPECT_TRUE(aura->VFXDispelChargedAura_Spikes->isPlaying()) << "its parts burst with it";
    }
  }
}

TEST(Auras, TheEdgeAuraChargesInStepsThenShowsItsDetailsAndBothFollowTheFacing) {
  FxWorld w;
  Unit* u = w.Spawn("Vava", {0, 0, 2});
  Engine::GameObject* edgeGo = Under(w, u, "effects/templates/EdgeAura.template.json");
  Engine::GameObject* chargeRoot = Under(w, u, "effects/templates/ChargeAura.template.json");
  ASSERT_TRUE(edgeGo && chargeRoot);
  auto* edge = edgeGo->GetComponent<AuraEffectManager>();
  auto* particles = chargeRoot->GetComponentInChildren<AuraManager>(true);
  particles->gameObject()->SetActive(true);
  edgeGo->SetActive(false);
  edgeGo->SetActive(true);  // charging starts from zero when enabled
  std::vector<float> edges;
  Engine::GameObject* glow = edge->obToActivate[0].Get();
  double detailsAt = -1;
  for (int i = 0; i < 120; ++i) {
    w.tw.Step();
    if (edges.empty() || edges.back() != edge->Edge()) edges.push_back(edge->Edge());
    if (detailsAt < 0 && glow->activeSelf()) detailsAt = (i + 1) / 60.0;
  }
  EXPECT_GE(edges.size(), 9u) << "the edge rises in steps of about a tenth";
  EXPECT_LE(edges.size(), 13u);
  EXPECT_FLOAT_EQ(edges.back(), 1);
  EXPECT_GT(detailsAt, 1.25);
  EXPECT_LT(detailsAt, 1.45);

  u->MyCharacterMovement()->ForceFlipToLeft();
  w.tw.Step();
  EXPECT_EQ(edgeGo->transform()->localPosition(), edge->LeftLookOffset);
  EXPECT_EQ(particles->transform()->localPosition(), particles->LeftLookOffset);
  u->MyCharacterMovement()->ForceFlipToRight();
  w.tw.Step();
  EXPECT_EQ(edgeGo->transform()->localPosition(), edge->RightLookOffset);
}

TEST(CharacterEffects, AnEffectWaitingToStartIsDroppedWhenItsStateIsLeft) {
  FxWorld w;
  auto& input = Engine::ScriptedInput::Of(w.tw.world());
  Engine::Keyboard* keys = input.AddKeyboard();
  auto stage = Core::Character::TestStage::Build(w.tw.world());
  ASSERT_TRUE(stage.hero);
  Unit* u = stage.hero;
  Engine::GameObject* vfxGo = w.tw.Create("VFX", u->transform());
  auto* vfx = vfxGo->AddComponent<CharacterVFXManager>();
  Engine::GameObject* hitGo = w.tw.Create("GroundHit", vfxGo->transform());
  auto* hit = hitGo->AddComponent<Engine::ParticleSystem>();
  hit->playOnAwake = false;
  hitGo->SetActive(false);
  vfx->Vava_A_102_GroundHit = hit;
  vfx->Awake();  // the fields were set after it woke: the table is made again
  u->myCharacterVFXManager = vfx;
  w.tw.Step(40);
  ASSERT_TRUE(vfx->ActiveState());

  // Started by the idle state with a delay, then the hero attacks before it plays.
  vfx->enterState = vfx->ActiveState();
  vfx->currentVfx = CharacterVFXManager::CharactersVFX::Vava_A_102_GroundHit;
  vfx->PlayVFX(CharacterVFXManager::CharactersVFX::Vava_A_102_GroundHit, 0.3f, false);
  input.Press(keys, "a");
  w.tw.Step(2);
  input.Release(keys, "a");
  w.tw.Step(4);  // 0.1 s
  ASSERT_NE(vfx->ActiveState(), vfx->enterState) << "the attack is another state";
  w.tw.StepSeconds(0.4);
  EXPECT_FALSE(hitGo->activeSelf());
  EXPECT_FALSE(hit->isPlaying()) << "never started";

  // Started in the current state, it plays.
  vfx->enterState = vfx->ActiveState();
  vfx->PlayVFX(CharacterVFXManager::CharactersVFX::Vava_A_102_GroundHit, 0, false);
  w.tw.Step(2);
  EXPECT_TRUE(hitGo->activeSelf());
  EXPECT_NEAR(hitGo->transform()->localPosition().z, -0.05f, 1e-5);
}

}  // namespace
