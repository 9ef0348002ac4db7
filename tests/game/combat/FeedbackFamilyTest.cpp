// Feedback modules on real fighters: where effects spawn, blood a character never shows, the
// feedback registry (once per kind, dealer and frame), bounce feedback, sounds, the shake, the
// daze, the critical pop-up that clears its flag, and each module on its own hook of a real attack.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "engine/assets/AssetDatabase.h"
#include "engine/input/InputDevice.h"
#include "engine/input/PlayerInput.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/Transform.h"

#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterSO.h"
#include "game/character/CharacterTemplate.h"
#include "game/character/Controller.h"
#include "game/character/TestStage.h"
#include "game/combat/FeedbackModules.h"
#include "game/combat/MotionModules.h"
#include "game/combat/RandomCritical.h"
#include "game/combat/Toss.h"
#include "game/fx/FeelManager.h"
#include "tests/game/combat/ArenaFixtures.h"

using namespace CombatTesting;
using Core::FeedbackType;
using Core::FeedbackTypeVariant;
using Core::Attacks::SpawnVFX;

namespace {

// Spawn records are compared by name, so the string given here is what a test later looks for, as
// in s.effect == "Spark".
std::shared_ptr<Core::EffectSO> Effect(const std::string& name) { return Engine::CreateAsset<Core::EffectSO>(name); }

// Sweeps the two reference settings with one offset of (1, 2). The x sign follows whoever flip
// names: a victim looking left turns 1 into -1, a hero looking right leaves it at 1, and World
// turns nothing. The y is 2 above the attack height in all four rows, as both fighters stand on
// the same floor.
TEST(FeedbackFamilyTest, EffectPositionsFollowTheirReferences) {
  using R = SpawnVFX::RelativeTo;
  struct Case {
    R relativeToY, flip;
    bool victimLooksLeft;  // it turns to face the hero who hits it
    float dx, dy;          // from the victim's x, and above the floor, without the attack height
  };
  for (const Case& c : {Case{R::World, R::Affected, true, -1, 2}, Case{R::World, R::Affected, false, 1, 2},
                        Case{R::Affected, R::User, true, 1, 2}, Case{R::User, R::World, true, 1, 2}}) {
    // Packs both enum values into one number that names the failing row, the tens for relativeToY
    // and the units for flip.
    SCOPED_TRACE(static_cast<int>(c.relativeToY) * 10 + static_cast<int>(c.flip));
    // A victim facing right is hit by the hero from its right.
    Arena a(c.victimLooksLeft ? 0.8f : -0.8f);
    // The victim now stands on the hero's left, so the hero has to turn round before its collider
    // can reach it.
    if (!c.victimLooksLeft) a.hero->MyCharacterMovement()->ForceFlipToLeft();
    auto fx = Module<Core::Attacks::EffectOnHit>();
    fx->effect = Effect("Spark");
    fx->offset = {1, 2, 0};
    fx->relativeToY = c.relativeToY;
    fx->flipOffsetRelativeTo = c.flip;
    fx->delay = 0.1f;
    a.heroCombat->MyAttackDealer()->SetAttackConfig(Arena::Attack(0.1f, fx));
    a.heroCombat->MyAttackDealer()->EnableAttackCollider(0.05f);
    // Stops in the step that records the spawn, before the blow has pushed the victim along. That
    // is why x can be held to 0.001 here, while the facing test further down, which steps on after
    // the hit, allows 0.05.
    ASSERT_TRUE(a.w.tw.StepUntil([&] { return !a.services.spawns.empty(); }, 6));
    ASSERT_EQ(a.services.spawns.size(), 1u);
    // The expected dx depends on which way the victim looks, so this confirms that it really
    // turned to the hero, or stayed as it was, before the position is judged.
    EXPECT_EQ(a.enemyCombat->LooksLeft(), c.victimLooksLeft);
    const auto& s = a.services.spawns[0];
    // The height belongs to the victim's playstyle and the module's attackPos, so it is asked for
    // rather than written as a number; the offset's 2 is added on top.
    const float h = a.enemy->MyCharacterPlaystyle()->GetAttackHeight(fx->attackPos);
    EXPECT_NEAR(s.position.x, a.EnemyX() + c.dx, 1e-3f);
    EXPECT_NEAR(s.position.y, h + c.dy, 1e-3f);
    EXPECT_EQ(s.effect, "Spark");
    EXPECT_FLOAT_EQ(s.delay, 0.1f);
  }
}

/// What one attack's modules asked of the services by each step of the attack: its start, the
/// clip's set-collider event, the hit, a while later, and its end (running totals).
struct Timeline {
  enum Kind { Spawns, Feels, Sounds, Shakes };
  // Reads the size of a list that is not cleared during a run, so a caller gets a total since the
  // arena was built and not the count of one step.
  static int CountOf(const Arena& a, Kind k) {
    switch (k) {
      case Spawns: return int(a.services.spawns.size());
      case Feels: return int(a.services.feels.size());
      case Sounds: return int(a.services.sounds.size());
      case Shakes: return int(a.services.shakes.size());
    }
    // The switch handles the four kinds and returns from each; this line gives a result for a
    // value outside the enum and stands out as an impossible count.
    return -1;
  }
  // Drives one attack through its hooks in order and notes the total after each step. A module
  // that acts once, on the hit, gives {0, 0, 1, 1, 1}; if it acted again at the end, the last
  // number would be 2.
  static std::vector<int> Run(Arena& a, const std::shared_ptr<Core::AttackConfig>& cfg, Kind k) {
    std::vector<int> seen;
    a.Begin(a.hero, cfg);
    seen.push_back(CountOf(a, k));
    a.ClipEvent(a.hero, 2);
    seen.push_back(CountOf(a, k));
    a.Swing(a.heroCombat, cfg, 3);
    seen.push_back(CountOf(a, k));
    // Longer than the 0.2 s delay the delayed modules are given, and placed before the end, so a
    // feedback that is still pending shows up in the fourth total and not in the fifth.
    a.w.tw.StepSeconds(0.3);
    seen.push_back(CountOf(a, k));
    a.End(a.hero);
    // One step between the end and the last reading leaves room for whatever the end hook sets
    // going.
    a.w.tw.Step(1);
    seen.push_back(CountOf(a, k));
    return seen;
  }
};

template <class M>
std::shared_ptr<M> Feel(float delay = 0) {
  auto m = Module<M>();
  // A single entry means that one play adds exactly one record, so record counts can be read as
  // play counts.
  m->feedbackTypeObjs = {{FeedbackType::Shake, FeedbackTypeVariant::Default}};
  // Assigned only if the module type has a delay member. For other types the statement is dropped
  // at compile time, so the helper serves both, and a delay passed for such a type has no effect.
  if constexpr (requires { m->delay; }) m->delay = delay;
  return m;
}
template <class M>
std::shared_ptr<M> Vfx() {
  auto m = Module<M>();
  m->effect = Effect("Spark");
  return m;
}
template <class M>
std::shared_ptr<M> Sound() {
  auto m = Module<M>();
  m->audioClips = {Clip("sounds/whoosh.wav")};
  return m;
}

// A table with one row per module and condition. Every row is run in an arena of its own, so its
// totals start from zero and no flag or pending routine carries over from the row before.
TEST(FeedbackFamilyTest, EachModuleActsOnItsOwnHookOfARealAttack) {
  using K = Timeline::Kind;
  struct Case {
    const char* name;
    // A factory and not a finished module: it is called inside the loop, so the module is new for
    // its row and holds no state from another attack.
    std::function<std::shared_ptr<Core::AttackConfigModule>()> make;
    K kind;
    std::vector<int> seen;  // start, set-collider, hit, later, end
    // At 0.8 the victim is within the hero's reach; a row that must not land a hit moves it out to
    // 6.
    float enemyX = 0.8f;
    // Runs after the config is built and before the attack starts, so it can change the fighters
    // as well as the config itself.
    std::function<void(Arena&, std::shared_ptr<Core::AttackConfig>&)> prep = nullptr;
  };
  // Rows in pairs show what a module depends on. With the victim at 6 the start-delayed feedback
  // plays after its 0.2 s; with the victim at 0.8 the hit comes first and it stays at 0. The
  // set-collider one also has a victim at 0.8, yet it plays, so a hit does not stop it.
  const Case cases[] = {
      {"EffectOnStart", [] { return Vfx<Core::Attacks::EffectOnStart>(); }, K::Spawns, {1, 1, 1, 1, 1}},
      {"EffectOnSetCollider", [] { return Vfx<Core::Attacks::EffectOnSetCollider>(); }, K::Spawns, {0, 1, 1, 1, 1}},
      {"CrushEffectOnSetCollider, not critical", [] { return Vfx<Core::Attacks::CrushEffectOnSetCollider>(); },
       K::Spawns, {0, 0, 0, 0, 0}},
      {"CrushEffectOnSetCollider, critical", [] { return Vfx<Core::Attacks::CrushEffectOnSetCollider>(); }, K::Spawns,
       {0, 1, 1, 1, 1}, 0.8f,
       [](Arena& a, auto&) { a.heroCombat->MyAttackDealer()->SetIsCriticalDamage(true); }},
      {"EffectOnImmune, on an immune victim", [] { return Vfx<Core::Attacks::EffectOnImmune>(); }, K::Spawns,
       {0, 0, 1, 1, 1}, 0.8f,
       [](Arena& a, auto& cfg) {
         a.enemy->SetImmune(5);
         // With soft immunity on, the blow could still land as a soft hit on an immune victim.
         // Turned off, the immunity holds in full and the module's own hook runs. The config was
         // built for this row, so no other row sees the change.
         cfg->CoreModule()->enableSoftImmune = false;
       }},
      {"EffectOnImmune, on a plain hit", [] { return Vfx<Core::Attacks::EffectOnImmune>(); }, K::Spawns,
       {0, 0, 0, 0, 0}},
      {"SoundOnSetCollider", [] { return Sound<Core::Attacks::SoundOnSetCollider>(); }, K::Sounds, {0, 1, 1, 1, 1}},
      {"ShakeOnStart",
       [] {
         // Built by hand because this module is set by a power, which none of the three helper
         // templates fills in.
         auto m = Module<Core::Attacks::ShakeOnStart>();
         m->power = 0.2f;
         return m;
       },
       K::Shakes, {1, 1, 1, 1, 1}},
      {"PlayFeelPresetOnStart", [] { return Feel<Core::Attacks::PlayFeelPresetOnStart>(); }, K::Feels, {1, 1, 1, 1, 1}},
      {"PlayFeelPresetOnStartDelayed, no hit", [] { return Feel<Core::Attacks::PlayFeelPresetOnStartDelayed>(0.2f); },
       K::Feels, {0, 0, 0, 1, 1}, 6.f},
      {"PlayFeelPresetOnStartDelayed, a hit first",
       [] { return Feel<Core::Attacks::PlayFeelPresetOnStartDelayed>(0.2f); }, K::Feels, {0, 0, 0, 0, 0}},
      {"PlayFeelPresetOnSetColliderDelayed",
       [] { return Feel<Core::Attacks::PlayFeelPresetOnSetColliderDelayed>(0.2f); }, K::Feels, {0, 0, 0, 1, 1}},
      {"PlayFeelPresetOnHit", [] { return Feel<Core::Attacks::PlayFeelPresetOnHit>(); }, K::Feels, {0, 0, 1, 1, 1}},
      {"PlayFeelPresetOnEnd", [] { return Feel<Core::Attacks::PlayFeelPresetOnEnd>(); }, K::Feels, {0, 0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Arena a(c.enemyX);
    auto cfg = Arena::Attack(0.1f, c.make());
    if (c.prep) c.prep(a, cfg);
    EXPECT_EQ(Timeline::Run(a, cfg, c.kind), c.seen);
    // This check finds its row by name, so the string must stay identical to the one in the table.
    if (std::string(c.name) == "CrushEffectOnSetCollider, critical") {
      EXPECT_FALSE(a.heroCombat->MyAttackDealer()->IsCriticalDamage()) << "the crush takes the critical";
    }
  }
}

// Two heroes run the same module object through the same config. The module therefore has to keep
// one pending routine per dealer; with a single handle for both, the near hero's hit would stop
// the routine started last, which is the far hero's.
TEST(FeedbackFamilyTest, ADelayedFeedbackIsStoppedOnlyByItsOwnDealersHit) {
  auto feel = Feel<Core::Attacks::PlayFeelPresetOnStartDelayed>(0.2f);
  Arena a;
  // At x = -6 the second hero is far from the zombie, so nothing it does can land a hit of its
  // own.
  Unit* far = a.w.Spawn("Vava", {-6, 0, 2}, 1, 0);
  a.w.SettleSpawn(far);
  auto* farCombat = far->GetComponent<UnitCombat>();
  auto cfg = Arena::Attack(0.1f, feel);
  a.Begin(a.hero, cfg);
  Core::Character::RunningAnimOptimize farAttack("Attack");
  // Entering a state record that carries the config starts the attack on the far hero, so its
  // delay begins in the same frame as the near hero's.
  farAttack.AttackConfig = cfg;
  farAttack.OnStateEnter(far, 0);
  // Shows that the far routine is pending before the hit; without this, the play counted at the
  // end would not prove that it had survived anything.
  ASSERT_TRUE(feel->feedbackCoroutine(farCombat->MyAttackDealer()).IsRunning());
  a.Swing(a.heroCombat, cfg, 3);  // only the near hero lands its blow
  a.w.tw.StepSeconds(0.3);
  ASSERT_EQ(a.services.feels.size(), 1u) << "the far hero's feedback still plays";
  EXPECT_EQ(a.services.feels[0].dealer, farCombat->MyAttackDealer());
}

// The attack entered again within the delay: the second start takes the handle over, the first
// routine still plays, and a hit stops only the second.
TEST(FeedbackFamilyTest, ADelayedFeedbackStartedAgainStillPlaysTheFirst) {
  // Both starts fall within one 0.2 s delay. Without a hit the two routines run out and 2
  // feedbacks play; with a hit the second is stopped and the first, which no handle reaches any
  // more, still plays, which makes 1.
  struct Case {
    bool hit;
    size_t played;
  };
  for (const Case& c : {Case{false, 2}, Case{true, 1}}) {
    SCOPED_TRACE(c.hit ? "a hit after the second start" : "no hit");
    Arena a(c.hit ? 0.8f : 6.f);
    auto cfg = Arena::Attack(0.1f, Feel<Core::Attacks::PlayFeelPresetOnStartDelayed>(0.2f));
    a.Begin(a.hero, cfg);
    a.w.tw.Step(2);
    // Ending the attack does not stop the pending feedback: in the row without a hit the one from
    // this first start is among the two that play.
    a.End(a.hero);
    a.Begin(a.hero, cfg);
    a.Swing(a.heroCombat, cfg, 3);
    EXPECT_TRUE(a.services.feels.empty()) << "none before the delay";
    a.w.tw.StepSeconds(0.3);
    EXPECT_EQ(a.services.feels.size(), c.played);
  }
}

TEST(FeedbackFamilyTest, EffectsFaceTheUserOrTheVictimAndCanSitAtTheScreenCentre) {
  using R = SpawnVFX::RelativeTo;
  struct Case {
    bool useUserLooksLeft;
    R relativeToY;
    bool lookLeft;
    float x;  // expected spawn x; NAN: beside the victim
  };
  // The victim ends up looking left and the hero looks right, so lookLeft tells whose facing was
  // used: true is the victim's, false the hero's. In the last row x is the camera's 3 plus the
  // offset's 1, whatever the victim's place.
  for (const Case& c : {Case{false, R::Affected, true, NAN}, Case{true, R::Affected, false, NAN},
                        Case{false, R::CameraCenterX, true, 3 + 1.f}}) {
    SCOPED_TRACE(c.useUserLooksLeft * 10 + static_cast<int>(c.relativeToY));
    Arena a;
    Engine::GameObject* camGo = a.w.tw.Create("Main Camera");
    camGo->SetTag("MainCamera");
    // The camera stands well to the side of the fight, so a spawn at x = 4 cannot be mistaken for
    // one beside the victim.
    camGo->transform()->SetPosition({3, 1, -10});
    camGo->AddComponent<Engine::Camera>()->orthographic = true;
    a.hero->MyCharacterMovement()->ForceFlipToRight();
    auto fx = Vfx<Core::Attacks::EffectOnHit>();
    fx->useUserLooksLeft = c.useUserLooksLeft;
    fx->relativeToY = c.relativeToY;
    fx->offset = {1, 0, 0};
    a.Swing(a.heroCombat, Arena::Attack(0.1f, fx), 4);  // the victim turns to face the hero: left
    ASSERT_EQ(a.services.spawns.size(), 1u);
    EXPECT_EQ(a.services.spawns[0].lookLeft, c.lookLeft);
    // Beside the victim as it stood when hit (the blow nudges it a little since).
    EXPECT_NEAR(a.services.spawns[0].position.x, std::isnan(c.x) ? a.EnemyX() + 1 : c.x, 0.05f);
  }
}

TEST(FeedbackFamilyTest, BloodIsNotShownOnIgnoredCharacters) {
  Arena a;
  auto blood = Engine::CreateAsset<Core::BloodEffect>("Blood");
  blood->ignoredEnemies = {a.enemy->GetCharacterSO()};
  auto fx = Module<Core::Attacks::EffectOnHit>();
  fx->effect = blood;
  a.Swing(a.heroCombat, Arena::Attack(0.1f, fx), 4);
  EXPECT_TRUE(a.services.spawns.empty());
  // The same module with a plain effect, on the same victim, does spawn. This shows that the empty
  // list above came from the ignored character and not from a blow that missed.
  fx->effect = Effect("Spark");
  // Waits out the time in which the same victim cannot be hit again; a second swing made too early
  // would record nothing.
  a.w.tw.StepSeconds(0.3);
  a.Swing(a.heroCombat, Arena::Attack(0.1f, fx), 4);
  EXPECT_EQ(a.services.spawns.size(), 1u);
}

TEST(FeedbackFamilyTest, FeedbackPlaysOncePerKindDealerAndFrame) {
  auto a1 = Module<Core::Attacks::PlayFeelPresetOnHit>();
  a1->feedbackTypeObjs = {{FeedbackType::Shake, FeedbackTypeVariant::Default}};
  auto a2 = Module<Core::Attacks::PlayFeelPresetOnHit>();
  // The shake repeats a1's kind with another variant, and the vibrations are new. Of the three
  // entries two play: the High shake is dropped although its variant differs, so the variant is no
  // part of the key.
  a2->feedbackTypeObjs = {{FeedbackType::Shake, FeedbackTypeVariant::High}, {FeedbackType::Vibrations, FeedbackTypeVariant::Low}};
  {
    Arena a;
    a.Swing(a.heroCombat, Arena::Attack(0.1f, a1, a2), 4);
    ASSERT_EQ(a.services.feels.size(), 2u);
    EXPECT_EQ(a.services.feels[0].type, FeedbackType::Shake);
    EXPECT_EQ(a.services.feels[0].variant, FeedbackTypeVariant::Default);
    EXPECT_EQ(a.services.feels[1].type, FeedbackType::Vibrations);
    EXPECT_EQ(a.services.feels[0].dealer, a.heroCombat->MyAttackDealer());
  }
  auto off = Module<Core::Attacks::PlayFeelPresetOnHit>();
  off->feedbackTypeObjs = {{FeedbackType::DisableTheRest, FeedbackTypeVariant::Disable}};
  Arena a;
  // The order of the arguments is the order of the modules, and the blocking entry has to be ahead
  // of the others to stop them.
  a.Swing(a.heroCombat, Arena::Attack(0.1f, off, a1, a2), 4);
  EXPECT_TRUE(a.services.feels.empty()) << "the first entry blocks the rest";
}

// A real knock-back bouncing low and often: which of its three bounces play the feedback.
TEST(FeedbackFamilyTest, BounceFeedbackPlaysOnTheChosenBounces) {
  struct Case {
    bool specified;
    int specifiedBounce, maxBouncePlayed;
    std::vector<int> played;  // bounces counted from 0
  };
  // The two modes count differently. Up to the most, a maximum of 2 gives bounces 0 and 1.
  // Specified, the setting counts from 1, so 3 means index 2, and the maximum of 1 in that row
  // does not hold it back.
  for (const Case& c : {Case{false, 0, 1, {0}}, Case{false, 0, 2, {0, 1}}, Case{true, 3, 1, {2}}}) {
    SCOPED_TRACE(c.specified ? "specified" : "up to the most");
    Arena a;
    auto knock = Module<Core::Throwback>();
    knock->throwbackVelocity = {1, 3, 0};
    knock->throwbackGravityMultipler = 1;
    // Keeping 0.9 of the speed at each bounce, with a small upward speed of 3, brings three
    // bounces within the 120 frames allowed below; the 4 s duration keeps the motion from running
    // out first.
    knock->throwbackBounce = 0.9f;
    knock->throwbackDuration = 4;
    auto fb = Module<Core::Attacks::PlayFeelPresetOnBounce>();
    fb->feedbackTypeObjs = {{FeedbackType::Shake, FeedbackTypeVariant::Default}};
    fb->playOnSpecifiedBounce = c.specified;
    fb->specifiedBounce = c.specifiedBounce;
    fb->maxBouncePlayed = c.maxBouncePlayed;
    auto cfg = Arena::Attack(0.1f, knock, fb);
    cfg->CoreModule()->getHitTrigger = {{Core::HitTrigger::HitSelect::FallHit, Core::HitTrigger::HitVariant::Variant1}};
    cfg->CoreModule()->minHitDuration = 4;
    a.Swing(a.heroCombat, cfg, 1);
    // A reference to the live motion and not a copy, so the loop below sees the bounce count
    // change as the world steps.
    const Core::ConstantSpeedInstance& motion = a.enemy->MyCharacterMovement()->speedInstance;
    std::vector<int> played;
    for (int f = 0; f < 120 && motion.currentBounceCount < 3; ++f) {
      const size_t before = a.services.feels.size();
      a.w.tw.Step(1);
      // A feedback that appears during a step belongs to the bounce made in that step. The count
      // has already gone up by then, so one is taken off to get an index from 0.
      if (a.services.feels.size() > before) played.push_back(motion.currentBounceCount - 1);
    }
    ASSERT_EQ(motion.currentBounceCount, 3) << "it bounced three times";
    EXPECT_EQ(played, c.played);
  }
}

// The hero's third combo punch knocks the zombie back; with the hero's critical on, its first
// bounce raises the crush at the victim, never flipped, and takes the critical.
TEST(FeedbackFamilyTest, ACriticalKnockBackCrushesOnItsFirstBounce) {
  Arena a;
  auto* dealer = a.heroCombat->MyAttackDealer();
  dealer->SetIsCriticalDamage(true);
  a.Swing(a.heroCombat, a.Load("Vava_Combo3"), 1);
  // Counted by effect name, so other effects of the loaded attack do not disturb the number.
  auto crushes = [&] {
    return std::count_if(a.services.spawns.begin(), a.services.spawns.end(),
                         [](const auto& s) { return s.effect == "CrushDust"; });
  };
  // The attack's shake feedback serves as the sign that a bounce has happened.
  auto bounces = [&] {
    return std::count_if(a.services.feels.begin(), a.services.feels.end(),
                         [](const auto& f) { return f.type == FeedbackType::Shake; });
  };
  int frames = 0;
  // The crush is checked before each step, so one raised in the same step as the bounce is fine
  // and an earlier one fails. The limit of 180 frames ends the loop if no bounce comes, and the
  // assertion after it then reports that.
  while (bounces() == 0 && frames++ < 180) {
    EXPECT_EQ(crushes(), 0) << "not before the bounce";
    a.w.tw.Step(1);
  }
  ASSERT_EQ(bounces(), 1) << "the knock-back bounced";
  ASSERT_EQ(crushes(), 1);
  // Refers to a record inside the service's list, so it is read before the world steps on, when
  // new records could move the old ones.
  const auto& crush = *std::find_if(a.services.spawns.begin(), a.services.spawns.end(),
                                    [](const auto& s) { return s.effect == "CrushDust"; });
  EXPECT_NEAR(crush.position.x, a.EnemyX(), 0.3f);
  EXPECT_NEAR(crush.position.y, a.enemy->transform()->position().y, 0.3f);
  EXPECT_FALSE(crush.lookLeft);
  EXPECT_FALSE(dealer->IsCriticalDamage());
  a.w.tw.StepSeconds(2);
  EXPECT_EQ(crushes(), 1) << "the critical was taken by the first bounce";
}

TEST(FeedbackFamilyTest, SoundsShakeAndDaze) {
  Arena a;
  auto hitSound = Module<Core::Attacks::SoundOnHit>();
  hitSound->audioClips = {Clip("sounds/punch.wav")};
  hitSound->alternativeMetaliczHitAudioClips = {Clip("sounds/metal.wav")};
  // A second module of the same class in the same attack: its clip is dropped and the first one's
  // is kept, which is why punch.wav is expected below.
  auto twice = Module<Core::Attacks::SoundOnHit>();
  twice->audioClips = {Clip("sounds/other.wav")};
  auto shake = Module<Core::Attacks::ShakeOnHit>();
  shake->power = 0.3f;
  shake->duration = 0.2f;
  auto daze = Module<Core::Attacks::DazeEffectOnHit>();
  a.Swing(a.heroCombat, Arena::Attack(0.1f, hitSound, twice, shake, daze), 4);
  ASSERT_EQ(a.services.sounds.size(), 1u) << "one sound per module class, unit and frame";
  EXPECT_EQ(a.services.sounds[0].unit, a.heroCombat);
  EXPECT_EQ(a.services.sounds[0].clips[0].audioClip, "sounds/punch.wav");
  ASSERT_EQ(a.services.shakes.size(), 1u);
  EXPECT_FLOAT_EQ(a.services.shakes[0].power.y, 0.3f);
  // No frequency is set in this test, so 15 comes from the defaults.
  EXPECT_FLOAT_EQ(a.services.shakes[0].frequency, 15);
  EXPECT_FLOAT_EQ(a.services.shakes[0].time, 0.2f);
  EXPECT_TRUE(a.enemy->Animator()->Dizzy) << "a plain hit is a dizzy hit";
}

// The hero's third combo punch sounds of metal on a victim whose character is a knight.
TEST(FeedbackFamilyTest, AnArmouredVictimGetsTheMetalHitSound) {
  for (bool armoured : {false, true}) {
    SCOPED_TRACE(armoured ? "knight" : "zombie");
    Arena a(4);  // the fixture's zombie stands aside
    auto t = a.w.Template("Zombie");
    auto own = t->character;
    if (armoured)
      t->character = Engine::AssetDatabase::Of(a.w.tw.world())
                         .Load<Core::Character::CharacterSO>("tests/characters/ArmouredZombie.json");
    ASSERT_TRUE(t->character);
    Unit* victim = t->Instantiate(a.w.tw.world(), {0.8f, 0, 2}, 2);
    // The template is shared, so its own character is put back as soon as the victim has been made
    // from it; anything made from it later is a plain zombie again.
    t->character = own;
    ASSERT_TRUE(victim);
    if (auto* tree = victim->GetComponent<Engine::BT::BehaviorTree>()) tree->SetEnabled(false);
    a.w.SettleSpawn(victim);
    // Drops sounds recorded while the fighters were spawning, so that the single one expected
    // below is the blow's.
    a.services.sounds.clear();
    a.Swing(a.heroCombat, a.Load("Vava_Combo3"), 2);
    ASSERT_EQ(a.services.sounds.size(), 1u);
    ASSERT_FALSE(a.services.sounds[0].clips.empty());
    EXPECT_EQ(a.services.sounds[0].clips[0].audioClip, armoured ? "Vava_FinisherMetal" : "Vava_Finisher");
  }
}

// A spark set to face by its user, first struck by the barbed wire (a dealer with no unit):
// that hit faces by the one it cuts, the setting stays, and the hero's later hit faces by him.
TEST(FeedbackFamilyTest, ASparkFacingByItsUserKeepsItsSettingAfterAUserlessHit) {
  Arena a;
  auto cut = a.Load("BarbedWire_Cut");
  Core::Attacks::EffectOnHit* spark = nullptr;
  ASSERT_TRUE(cut->TryGetModule(spark));
  // The pointer leads into the loaded config itself, so the wire's hit and the hero's later swing
  // work with this same setting.
  spark->useUserLooksLeft = true;
  Engine::GameObject* t = Engine::AssetDatabase::Of(a.w.tw.world()).LoadTemplate("props/BarbedWire.template.json");
  ASSERT_NE(t, nullptr);
  Engine::GameObject* wire = a.w.tw->Instantiate(*t);
  wire->transform()->SetPosition({-3, 0, 2});
  a.w.tw.Step(2);
  // Keeps the facing of the hit sparks alone, in the order they were spawned, and leaves out other
  // effects.
  auto sparks = [&] {
    std::vector<bool> facing;
    for (const auto& s : a.services.spawns)
      if (s.effect == "HitSpark") facing.push_back(s.lookLeft);
    return facing;
  };
  // Turned left before it is cut, so that a spark facing left can be traced to the hero's own
  // facing.
  a.hero->MyCharacterMovement()->ForceFlipToLeft();
  a.hero->TeleportNow({-3, 0, 2});
  ASSERT_TRUE(a.w.tw.StepUntil([&] { return !sparks().empty(); }, 30)) << "cut by the wire";
  EXPECT_EQ(sparks(), std::vector<bool>{true}) << "faces as the hero it cut";
  EXPECT_TRUE(spark->useUserLooksLeft) << "the shared attack keeps its setting";

  a.hero->TeleportNow({0, 0, 2});
  a.w.tw.StepSeconds(1);
  a.hero->MyCharacterMovement()->ForceFlipToRight();
  // The two now look opposite ways. A spark facing right can therefore come only from the hero's
  // facing, and one facing left would show that the setting had been lost.
  a.enemy->MyCharacterMovement()->ForceFlipToLeft();
  a.w.tw.Step(2);
  a.services.spawns.clear();
  a.Swing(a.heroCombat, cut, 2);
  EXPECT_EQ(sparks(), std::vector<bool>{false}) << "faces as the hero, not as the zombie";
}

TEST(FeedbackFamilyTest, ACriticalHitShowsThePopUpAndClearsTheFlag) {
  auto crit = Module<Core::Attacks::EffectOnCritical>();
  crit->smashEffect = Effect("Smash");
  crit->feedbackTypeObjs = {{FeedbackType::Slowdown, FeedbackTypeVariant::Default}};
  Arena a;
  auto* dealer = a.heroCombat->MyAttackDealer();
  dealer->SetIsCriticalDamage(true);
  a.Swing(a.heroCombat, Arena::Attack(0.1f, crit), 2);
  ASSERT_EQ(a.services.spawns.size(), 1u);
  EXPECT_EQ(a.services.spawns[0].effect, "Smash");
  ASSERT_EQ(a.services.feels.size(), 1u);
  EXPECT_TRUE(dealer->IsCriticalDamage()) << "cleared 0.1 s later";
  // Longer than the 0.1 s after which the flag is cleared, counted from the check above that found
  // it still set.
  a.w.tw.StepSeconds(0.12);
  EXPECT_FALSE(dealer->IsCriticalDamage());

  // An attack of type None: nothing, and the flag stays.
  Arena b;
  auto none = Arena::Attack(0.1f, crit);
  none->CoreModule()->attackType = Core::AttackType::None;
  b.heroCombat->MyAttackDealer()->SetIsCriticalDamage(true);
  b.Swing(b.heroCombat, none, 2);
  // Twice the clearing delay, so a clearing that had been started would be over by now and the
  // flag would be down.
  b.w.tw.StepSeconds(0.2);
  EXPECT_TRUE(b.services.spawns.empty());
  EXPECT_TRUE(b.heroCombat->MyAttackDealer()->IsCriticalDamage());
}

TEST(FeedbackFamilyTest, AThrowsCriticalRollIsTakenOnlyByACrushListedAfterIt) {
  // The throw rolls the hero's critical on the set-collider hook; a crush effect after it in the
  // list shows it and takes it, one before it found nothing yet and the critical stays.
  struct Case {
    bool crushFirst;
    bool shown, stillCritical;
  };
  for (const Case& c : {Case{false, true, false}, Case{true, false, true}}) {
    SCOPED_TRACE(c.crushFirst);
    Arena a;
    ASSERT_TRUE(a.hero->IsPlayer());
    Core::RandomCritical* roll = a.hero->RandomCritical();
    ASSERT_TRUE(roll);
    roll->enableSmashCrushEffect = true;
    // Makes the roll certain, so the two rows differ in nothing but the order of the modules.
    roll->SetAlwaysCrit(true);
    roll->random.Seed(3);
    auto toss = Module<Core::Attacks::Toss>();
    auto crush = Vfx<Core::Attacks::CrushEffectOnSetCollider>();
    auto cfg = c.crushFirst ? Arena::Attack(0.1f, crush, toss) : Arena::Attack(0.1f, toss, crush);
    a.Begin(a.hero, cfg);
    // Starting the attack rolls nothing yet; the flag can therefore come only from the clip event
    // that follows.
    ASSERT_FALSE(a.heroCombat->MyAttackDealer()->IsCriticalDamage());
    a.ClipEvent(a.hero, 2);
    EXPECT_EQ(!a.services.spawns.empty(), c.shown);
    EXPECT_EQ(a.heroCombat->MyAttackDealer()->IsCriticalDamage(), c.stillCritical);
  }
}

// On the test stage's own managers, from the hero's blow: the feel manager's registry lets a kind
// play once per dealer and frame, a first DisableTheRest entry blocks the rest, and what plays
// reaches the hero's pad: the rumble of the first shake's variant (Default), not the second's.
TEST(FeedbackFamilyTest, OnTheStagesManagersFeedbackPlaysOncePerKindDealerAndFrame) {
  auto shake = Module<Core::Attacks::PlayFeelPresetOnHit>();
  shake->feedbackTypeObjs = {{FeedbackType::Shake, FeedbackTypeVariant::Default}};
  auto again = Module<Core::Attacks::PlayFeelPresetOnHit>();
  again->feedbackTypeObjs = {{FeedbackType::Shake, FeedbackTypeVariant::High}, {FeedbackType::Vibrations, FeedbackTypeVariant::Low}};
  auto off = Module<Core::Attacks::PlayFeelPresetOnHit>();
  off->feedbackTypeObjs = {{FeedbackType::DisableTheRest, FeedbackTypeVariant::Disable}};
  struct Case {
    bool disableFirst;
    int shakes, vibrations;
    float lowMotor;
  };
  for (const Case& c : {Case{false, 1, 1, 0.2f}, Case{true, 0, 0, 0}}) {
    SCOPED_TRACE(c.disableFirst ? "DisableTheRest first" : "twice the shake");
    CharacterTesting::UnitWorld w;
    Engine::Random::InitState(5);
    Engine::Gamepad* pad = Engine::ScriptedInput::Of(w.tw.world()).AddGamepad();
    auto stage = Core::Character::TestStage::Build(w.tw.world());
    ASSERT_TRUE(stage.hero && stage.enemies.size() == 1u && stage.input);
    ASSERT_TRUE(dynamic_cast<Core::FeelManager*>(Engine::ServiceRegistry::Find<Core::IFeedbackRegistry>(nullptr)));
    stage.input->PairDevice(pad);
    Unit* zombie = stage.enemies[0];
    // With its controller off the zombie neither walks away nor strikes back while the blow is
    // prepared.
    zombie->MyController()->SetEnabled(false);
    w.tw.Step(40);  // the spawn clip plays out
    auto* hero = stage.hero->GetComponent<UnitCombat>();
    hero->MyAttackDealer()->SetIsCriticalDamage(false);
    // A critical could bring feedback of its own and change the counts, so both the flag and the
    // chance of a new roll are switched off.
    stage.hero->RandomCritical()->canRandomCrit = false;
    zombie->TeleportNow(stage.hero->transform()->position() + Engine::Vector3{0.8f, 0, 0});
    w.tw.Step(2);
    auto blow = c.disableFirst ? Arena::Attack(0.1f, off, shake, again) : Arena::Attack(0.1f, shake, again);
    // Leaves the listed modules as the source of the hit's feedback; the generic one would
    // otherwise be counted with them.
    blow->CoreModule()->useGenericFeedbackOnHit = false;
    const float hp = zombie->MyStats()->hp;
    hero->MyAttackDealer()->SetAttackConfig(blow);
    hero->MyAttackDealer()->EnableAttackCollider(0.05f);
    // A drop in hp is the proof of the hit. In the row where everything is blocked the counts are
    // 0, which would look the same if the blow had missed.
    ASSERT_TRUE(w.tw.StepUntil([&] { return zombie->MyStats()->hp < hp; }, 6)) << "the blow lands";
    w.tw.Step(1);
    EXPECT_EQ(Core::CombatServices::Count("Feedback", "Shake"), c.shakes);
    EXPECT_EQ(Core::CombatServices::Count("Feedback", "Vibrations"), c.vibrations);
    EXPECT_NEAR(pad->lowFrequencyMotorSpeed(), c.lowMotor, 1e-5);
  }
}

}  // namespace
