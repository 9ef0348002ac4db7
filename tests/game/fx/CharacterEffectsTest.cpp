// A character's own effects and its auras: an effect never outlives the state that started it,
// states stop or play effects on entering and leaving, the delayed play turns to the facing; the
// particle aura's dispel by how long it was held, the edge aura's charge, and both auras
// following the facing in the same frame; a renderer setter hiding its sprite.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <tuple>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/ParticleSystemRenderer.h"
#include "game/character/TestStage.h"
#include "game/combat/CharacterGOActivator.h"
#include "game/fx/AnimatorVFXManager.h"
#include "game/fx/AuraEffectManager.h"
#include "game/fx/CharacterVFXManager.h"
#include "game/fx/ItemMaterialSetter.h"
#include "tests/game/fx/FxFixtures.h"

using namespace FxTesting;
using Core::Character::Unit;

namespace {

// Creates the template at the given path as a child of the unit, so that the effect can follow the
// unit's facing. Returns null if the template does not load, which callers check before use.
Engine::GameObject* Under(FxWorld& w, Unit* u, const char* path) {
  Engine::GameObject* t = Engine::AssetDatabase::Of(w.tw.world()).LoadTemplate(path);
  return t ? w.tw->Instantiate(*t, u->transform()) : nullptr;
}

TEST(Auras, TheParticleAurasDispelFollowsHowLongItWasHeld) {
  // Expected bursts by time held: none at 0.25 s, the plain one from 0.5 to 2.5 s with both edges
  // included, none again at 3 s, and the charged one at 4.5 s.
  struct Case {
    double held;
    bool plain, charged;
  };
  // The edges themselves: at 64 frames a second the held time adds up exactly.
  for (const Case& c : {Case{0.25, false, false}, Case{0.5, true, false}, Case{2.5, true, false}, Case{3.0, false, false},
                        Case{4.5, false, true}}) {
    SCOPED_TRACE(c.held);
    FxWorld w;
    // 1/64 is a power of two and adds up without rounding, unlike 1/60, so ChargedTime can be
    // compared for equality and the edge cases fall exactly on their edges.
    w.tw.SetFrameDelta(1.0 / 64);
    Unit* u = w.Spawn("Vava", {0, 0, 2});
    Engine::GameObject* root = Under(w, u, "effects/templates/ChargeAura.template.json");
    ASSERT_TRUE(root);
    auto* aura = root->GetComponentInChildren<AuraManager>(true);
    aura->gameObject()->SetActive(true);
    // Each held time is a whole number of frames: 0.25 s is 16 steps, 4.5 s is 288.
    w.tw.Step(static_cast<int>(c.held * 64));
    ASSERT_EQ(aura->ChargedTime, static_cast<float>(c.held));
    // Read before the aura is switched off, because the colour expected of the burst depends on
    // what was showing at the release.
    const bool blueShown = aura->isBlue;
    // Switching the object off is the release. No step follows before the checks, so the burst has
    // to start during the deactivation itself.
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
    // Stores a value only when it differs from the last one, so the list holds the steps of the
    // charge and not one entry per frame.
    if (edges.empty() || edges.back() != edge->Edge()) edges.push_back(edge->Edge());
    // Notes the first time the details are on. The step has already run, hence i + 1: at i = 80
    // that is 81/60 = 1.35 s, inside the window checked below.
    if (detailsAt < 0 && glow->activeSelf()) detailsAt = (i + 1) / 60.0;
  }
  // Rising from 0 to 1 by tenths gives 11 values; the bounds allow two fewer or two more.
  EXPECT_GE(edges.size(), 9u) << "the edge rises in steps of about a tenth";
  EXPECT_LE(edges.size(), 13u);
  EXPECT_FLOAT_EQ(edges.back(), 1);
  EXPECT_GT(detailsAt, 1.25);
  EXPECT_LT(detailsAt, 1.45);

  u->MyCharacterMovement()->ForceFlipToLeft();
  // A single step is all the auras get to move to the offset of the new side.
  w.tw.Step();
  EXPECT_EQ(edgeGo->transform()->localPosition(), edge->LeftLookOffset);
  EXPECT_EQ(particles->transform()->localPosition(), particles->LeftLookOffset);
  u->MyCharacterMovement()->ForceFlipToRight();
  w.tw.Step();
  EXPECT_EQ(edgeGo->transform()->localPosition(), edge->RightLookOffset);
}

TEST(Auras, EachHerosChargeGroupHoldsItsAuraWhichChargesWhileOnAndReleasesWhenOff) {
  struct Case {
    const char* hero;
    bool edge;  // the edge aura, else the particle aura
  };
  for (const Case& c : {Case{"Vava", true}, Case{"Zeziz", true}, Case{"VuzeDad", false}, Case{"Vedade", false}}) {
    SCOPED_TRACE(c.hero);
    FxWorld w;
    Unit* u = w.Spawn(c.hero, {0, 0, 2});
    ASSERT_TRUE(u && u->MyGOActivator() && !u->Playstyle()->StunSources().empty());
    // The hero's first stun source is the key under which its charge group is switched on and off;
    // the assertion above makes sure there is one.
    const auto key = u->Playstyle()->StunSources().front();
    Engine::GameObject* group = u->MyGOActivator()->GetTargetOf(key);
    ASSERT_TRUE(group);
    // One of these two is expected to be null, depending on the hero. The assertion below checks
    // the one that the rest of the pass dereferences.
    auto* edge = group->GetComponent<AuraEffectManager>();
    auto* particles = group->GetComponent<AuraManager>();
    ASSERT_TRUE(c.edge ? edge != nullptr : particles != nullptr) << "the charge group is the aura";
    w.tw.Step(5);
    EXPECT_FALSE(group->activeInHierarchy()) << "off until the charge";
    u->MyGOActivator()->SetActive(key, true, false);
    // The previous test has the details on before 1.45 s, so after 1.5 s the edge aura is fully
    // charged. For the particle aura 1.5 s lies between 0.5 and 2.5 s, so its release gives the
    // plain burst.
    w.tw.StepSeconds(1.5);
    if (c.edge) {
      EXPECT_FLOAT_EQ(edge->Edge(), 1) << "charged";
      EXPECT_TRUE(edge->obToActivate[0]->activeSelf());
    } else {
      EXPECT_TRUE(particles->MainSystem->isPlaying());
      // A little under the 1.5 s stepped, to leave room for frames lost at the start.
      EXPECT_GT(particles->ChargedTime, 1.4f);
    }
    u->MyGOActivator()->SetActive(key, false, false);
    w.tw.Step();
    if (!c.edge) EXPECT_TRUE(particles->VFXDispelAura->isPlaying()) << "released with its burst, which stays on";
    else EXPECT_FLOAT_EQ(edge->Edge(), 0);
  }
}

TEST(Auras, TheEdgeAurasColoursStopSwitchingWhenOnlyTheComponentIsDisabled) {
  FxWorld w;
  Unit* u = w.Spawn("Vava", {0, 0, 2});
  Engine::GameObject* edgeGo = Under(w, u, "effects/templates/EdgeAura.template.json");
  ASSERT_TRUE(edgeGo);
  auto* edge = edgeGo->GetComponent<AuraEffectManager>();
  Engine::Renderer* main = edge->mainAuraRenderer.Get();
  ASSERT_TRUE(main);
  w.tw.StepSeconds(4);  // charged, and switching colours
  // Collects the distinct colours of 12 frames in a row. Exactly two must turn up, which proves
  // that the switching is running before it is stopped.
  std::set<std::tuple<float, float, float>> seen;
  for (int i = 0; i < 12; ++i) {
    w.tw.Step();
    const Engine::Color col = main->material()->GetColor("_Color");
    seen.insert({col.r, col.g, col.b});
  }
  ASSERT_EQ(seen.size(), 2u) << "flickering between its two colours";
  // Only the component is disabled and its object stays active, so the switching must be ended by
  // the component itself.
  edge->SetEnabled(false);
  // Read without a step in between: the neutral colour has to be set as part of disabling.
  const Engine::Color after = main->material()->GetColor("_Color");
  EXPECT_EQ(after, edge->NeutralColor);
  // Half a second is longer than the 12 frames that were enough to see both colours, so a routine
  // still running would very likely have changed the colour.
  w.tw.StepSeconds(0.5);
  EXPECT_EQ(main->material()->GetColor("_Color"), after) << "no routine goes on";
}

TEST(CharacterEffects, AnEffectWaitingToStartIsDroppedWhenItsStateIsLeft) {
  FxWorld w;
  auto& input = Engine::ScriptedInput::Of(w.tw.world());
  Engine::Keyboard* keys = input.AddKeyboard();
  // A hero without effects of its own, given one by hand.
  auto stage = Core::Character::TestStage::Build(w.tw.world(), "tests/fx/ZezizTestStage.json");
  ASSERT_TRUE(stage.hero);
  Unit* u = stage.hero;
  // Makes sure the stage's hero brings no effects manager, so the one attached below is the only
  // one at work.
  ASSERT_FALSE(u->myCharacterVFXManager.Get());
  Engine::GameObject* vfxGo = w.tw.Create("VFX", u->transform());
  auto* vfx = vfxGo->AddComponent<CharacterVFXManager>();
  Engine::GameObject* hitGo = w.tw.Create("GroundHit", vfxGo->transform());
  auto* hit = hitGo->AddComponent<Engine::ParticleSystem>();
  // Keeps the system from starting by itself, so if it plays, PlayVFX started it.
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
  // Pressed right after the play was requested, so the attack begins within the 0.3 s delay.
  input.Press(keys, "a");
  w.tw.Step(2);
  input.Release(keys, "a");
  w.tw.Step(4);  // 0.1 s
  // Without this change of state before the delay runs out, the checks below would prove nothing.
  ASSERT_NE(vfx->ActiveState(), vfx->enterState) << "the attack is another state";
  // Together with the 0.1 s already stepped this makes 0.5 s, well past the 0.3 s delay.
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

TEST(CharacterEffects, AHerosComboStateStartsItsGroundHitAfterItsDelayAndStopsItWhenLeft) {
  FxWorld w;
  auto& input = Engine::ScriptedInput::Of(w.tw.world());
  Engine::Keyboard* keys = input.AddKeyboard();
  auto stage = Core::Character::TestStage::Build(w.tw.world());
  ASSERT_TRUE(stage.hero);
  Unit* u = stage.hero;
  // The unit's field holds a more general type, so the cast also checks that the template built
  // this kind of manager.
  auto* vfx = dynamic_cast<CharacterVFXManager*>(u->myCharacterVFXManager.Get());
  ASSERT_TRUE(vfx) << "the hero's template builds its own effects";
  Engine::ParticleSystem* hit = vfx->SystemOf(CharacterVFXManager::CharactersVFX::Vava_A_102_GroundHit);
  ASSERT_TRUE(hit);
  Engine::GameObject* hitGo = hit->gameObject();
  w.tw.Step(40);
  ASSERT_FALSE(hitGo->activeSelf());
  // The first blow's animation state plays the ground hit 0.1 s after it is entered.
  input.Press(keys, "a");
  // Frame numbers of the two events, with -1 for not yet seen. The loop ends at the play or after
  // 30 frames.
  int enteredAt = -1, playedAt = -1;
  for (int i = 0; i < 30 && playedAt < 0; ++i) {
    if (i == 2) input.Release(keys, "a");
    w.tw.Step();
    // The blow's behaviour stores the logic state on entering, so the first frame with a state
    // stored counts as the entry.
    if (enteredAt < 0 && vfx->enterState) enteredAt = i;
    if (playedAt < 0 && hitGo->activeSelf() && hit->isPlaying()) playedAt = i;
  }
  ASSERT_GE(enteredAt, 0) << "the state's behaviour took the logic state";
  ASSERT_GE(playedAt, 0);
  // Six frames at 60 a second make 0.1 s. One and a half frames of tolerance cover a delay that
  // ends just before or after a frame.
  EXPECT_NEAR((playedAt - enteredAt) * w.tw.frameDelta(), 0.1, 1.5 * w.tw.frameDelta());
  EXPECT_EQ(vfx->currentVfx, CharacterVFXManager::CharactersVFX::Vava_A_102_GroundHit);
  EXPECT_NEAR(hitGo->transform()->localPosition().z, -0.05f, 1e-5);
  // Leaving the state stops it; its object goes 0.4 s later.
  ASSERT_TRUE(w.tw.StepUntil([&] { return CharacterTesting::StateOf(u) == "Idle"; }, 120));
  w.tw.Step(2);
  // Stopping ends the emission at once but leaves the object on, so particles already in the air
  // can fade out.
  EXPECT_FALSE(hit->isEmitting());
  EXPECT_TRUE(hitGo->activeSelf());
  // With the two steps above this passes the 0.4 s after which the object is switched off.
  w.tw.StepSeconds(0.45);
  EXPECT_FALSE(hitGo->activeSelf());
}

TEST(CharacterEffects, TheDelayedPlayTurnsTheEffectToTheFacingUnlessToldToIgnoreIt) {
  FxWorld w;
  auto stage = Core::Character::TestStage::Build(w.tw.world());
  ASSERT_TRUE(stage.hero);
  Unit* u = stage.hero;
  auto* vfx = dynamic_cast<CharacterVFXManager*>(u->myCharacterVFXManager.Get());
  ASSERT_TRUE(vfx);
  Engine::ParticleSystem* hit = vfx->SystemOf(CharacterVFXManager::CharactersVFX::Vava_A_102_GroundHit);
  ASSERT_TRUE(hit);
  w.tw.Step(40);
  // Looking left expects a yaw of 180 and looking right 0; with the rotation ignored, the facing
  // makes no difference.
  struct Case {
    bool lookLeft, ignoreRotation;
    float yaw;  // expected, in the world
  };
  // Ignored: the effect keeps the yaw of 90 it was given by hand.
  for (const Case& c : {Case{true, false, 180}, Case{false, false, 0}, Case{true, true, 90}, Case{false, true, 90}}) {
    SCOPED_TRACE(std::to_string(c.lookLeft) + std::to_string(c.ignoreRotation));
    if (c.lookLeft) u->MyCharacterMovement()->ForceFlipToLeft();
    else u->MyCharacterMovement()->ForceFlipToRight();
    // Set anew in each pass. Neither facing gives 90, so an effect left alone can be told from one
    // that was turned.
    hit->transform()->SetEulerAngles({0, 90, 0});
    // Turning around may not count as a new state, but the play is bound to the stored one, so it
    // is refreshed before each play.
    vfx->enterState = vfx->ActiveState();
    vfx->PlayVFX(CharacterVFXManager::CharactersVFX::Vava_A_102_GroundHit, 0, c.ignoreRotation);
    w.tw.Step(2);
    ASSERT_TRUE(hit->isPlaying());
    const Engine::Vector3 e = hit->transform()->eulerAngles();
    // The remainder brings the difference into the range from -180 to 180, so a yaw of 359.95
    // counts as 0.05 away from 0 and not as a full turn.
    EXPECT_NEAR(std::fabs(std::remainder(e.y - c.yaw, 360.f)), 0, 0.1f);
    EXPECT_NEAR(std::fabs(std::remainder(e.x, 360.f)) + std::fabs(std::remainder(e.z, 360.f)), 0, 0.1f);
    // Stops and clears the system, so that isPlaying in the next pass can only come from that
    // pass's own play.
    hit->Stop(true, Engine::ParticleSystemStopBehavior::StopEmittingAndClear);
  }
}

TEST(CharacterEffects, AStateThatStopsOnEnterAndPlaysOnExitDoesSoThroughTheHerosAnimator) {
  FxWorld w;
  auto& input = Engine::ScriptedInput::Of(w.tw.world());
  Engine::Keyboard* keys = input.AddKeyboard();
  auto stage = Core::Character::TestStage::Build(w.tw.world());
  ASSERT_TRUE(stage.hero);
  Unit* u = stage.hero;
  auto* vfx = dynamic_cast<CharacterVFXManager*>(u->myCharacterVFXManager.Get());
  ASSERT_TRUE(vfx);
  const auto groundHit = CharacterVFXManager::CharactersVFX::Vava_A_102_GroundHit;
  Engine::ParticleSystem* hit = vfx->SystemOf(groundHit);
  ASSERT_TRUE(hit);
  Engine::GameObject* hitGo = hit->gameObject();
  auto* animator = u->GetComponentInChildren<Engine::Animator>();
  ASSERT_TRUE(animator);
  // The first blow's state the other way round: it stops the ground hit when entered and plays it
  // when left; the idle state after it takes the logic state, as a state with effects does.
  auto controller = std::make_shared<Engine::AnimatorController>(*animator->runtimeAnimatorController());
  int changed = 0;
  for (auto& s : controller->layers[0].states) {
    for (auto& b : s.behaviours) {
      auto* a = dynamic_cast<AnimatorVFXManager*>(b.prototype.get());
      if (!a || a->PlayVFX != groundHit) continue;
      // The copied controller still points at the same behaviour objects as the original. The
      // behaviour is therefore copied before it is changed, and the original controller keeps its
      // own.
      auto turned = std::make_shared<AnimatorVFXManager>(*a);
      turned->PlayOnEnter = turned->StopOnExit = false;
      turned->StopOnEnter = turned->PlayOnExit = true;
      // Both delays are 0.05 s, three frames at 60 a second, which keeps them well inside the
      // waits used below.
      turned->delayAction = 0.05f;
      turned->delayToDisableVFX = 0.05f;
      b.prototype = turned;
      ++changed;
    }
    // Without a behaviour here the stored state would still be the blow's when the delayed play
    // comes due in idle, and the play would be dropped.
    if (s.name == "Idle") s.behaviours.push_back({"AnimatorVFXManager", std::make_shared<AnimatorVFXManager>()});
  }
  // If no state played the ground hit, the controller would be unchanged and the rest would test
  // nothing.
  ASSERT_GT(changed, 0);
  // The new controller goes in before the 40 steps, so the hero settles into idle under it.
  animator->SetController(controller);
  w.tw.Step(40);
  ASSERT_EQ(CharacterTesting::StateOf(u), "Idle");

  // Playing in the idle state; the blow's state stops it and switches it off after its delay.
  vfx->enterState = vfx->ActiveState();
  vfx->PlayVFX(groundHit, 0, false);
  w.tw.Step(2);
  ASSERT_TRUE(hitGo->activeSelf() && hit->isEmitting());
  input.Press(keys, "a");
  w.tw.Step(2);
  input.Release(keys, "a");
  ASSERT_TRUE(w.tw.StepUntil([&] { return !hit->isEmitting(); }, 10)) << "stopped on entering";
  ASSERT_NE(CharacterTesting::StateOf(u), "Idle");
  w.tw.StepSeconds(0.1);
  EXPECT_FALSE(hitGo->activeSelf()) << "switched off after the state's delay";
  // The hero has not left the blow yet, so it was entering the state that switched the effect off,
  // not leaving it.
  ASSERT_NE(CharacterTesting::StateOf(u), "Idle") << "still in the blow";
  // Leaving it plays the ground hit after the state's delay.
  ASSERT_TRUE(w.tw.StepUntil([&] { return CharacterTesting::StateOf(u) == "Idle"; }, 120));
  // Ten frames are enough for the 0.05 s delay before the play.
  EXPECT_TRUE(w.tw.StepUntil([&] { return hitGo->activeSelf() && hit->isEmitting(); }, 10)) << "played on leaving";
  EXPECT_EQ(vfx->currentVfx, groundHit);
}

TEST(CharacterEffects, DisablingASettersRendererHidesItAndClearsItsSpriteAndMaterial) {
  FxWorld w;
  Engine::GameObject* t = Engine::AssetDatabase::Of(w.tw.world()).LoadTemplate("items/Bullet.template.json");
  ASSERT_TRUE(t);
  Engine::GameObject* bullet = w.tw->Instantiate(*t);
  w.tw.Step();
  auto* setter = bullet->GetComponentInChildren<Core::ItemMaterialSetter>(true);
  ASSERT_TRUE(setter && setter->material);
  // Called without an item. The assertion after it requires a renderer that is on, with sprite and
  // material, since otherwise the checks for their removal would pass without any work done.
  setter->Setup(nullptr);
  Engine::SpriteRenderer* r = setter->spriteRenderer.Get();
  ASSERT_TRUE(r && r->IsEnabled() && r->sprite() && r->sharedMaterial());
  setter->DisableSpriteRenderer();
  EXPECT_FALSE(r->gameObject()->activeSelf());
  EXPECT_FALSE(r->IsEnabled());
  EXPECT_FALSE(r->sprite());
  EXPECT_FALSE(r->sharedMaterial());
  EXPECT_FALSE(setter->isSetUp) << "set up again when next shown";
}

}  // namespace
