// The hit states on real characters: shaking, bounce effects, freezing, sounds, facing, daze.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/animation/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/StringHash.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/CharacterVisual.h"
#include "game/character/ChargeAccessor.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/CombatServices.h"
#include "game/combat/FeedbackModules.h"
#include "game/combat/MotionModules.h"
#include "tests/game/character/HitStateFixtures.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Core::Character::BasicCharacterBehaviour;
using Core::Character::RunningAnimOptimize;
using Core::Character::UnitCombat;
using Core::HitTrigger;

namespace {

// Two fighters in reach of each other and the recording services. A test either swings for real
// and steps until the state is reached, or writes the received attack with Receive() and enters a
// state by hand.
struct Duel {
  UnitWorld w;
  // Member order matters: the world is built first, then the services, and only then does the
  // constructor body spawn units that may look for them.
  RecordingHitServices& services = w.Provide<RecordingHitServices>("EffectManager");
  Unit* hero = nullptr;
  Unit* enemy = nullptr;
  UnitCombat* heroCombat = nullptr;
  UnitCombat* enemyCombat = nullptr;
  Duel() {
    Engine::Random::InitState(7);
    hero = w.Spawn("Vava", {0, 0, 2}, 1, 0);
    enemy = w.Spawn("Zombie", {0.8f, 0, 2}, 2, 2);
    w.SettleSpawn(enemy);  // a spawning unit is immune
    heroCombat = hero->GetComponent<UnitCombat>();
    enemyCombat = enemy->GetComponent<UnitCombat>();
  }
  // A blow that can only be of one kind, so no random draw changes the state it leads to. Tests
  // raise `minHit` to keep the victim in the hit for as long as they watch.
  static std::shared_ptr<Core::AttackConfig> Attack(HitTrigger::HitSelect select, HitTrigger::HitVariant variant,
                                                    float minHit = 0.25f) {
    auto cfg = Core::AttackConfig::DullAttack({select, variant});
    cfg->CoreModule()->damage = 1;
    cfg->CoreModule()->minHitDuration = minHit;
    return cfg;
  }
  // Only opens the hitbox. The blow lands while the world steps, so follow it with
  // StepUntilEnemyIn().
  void Swing(const std::shared_ptr<Core::AttackConfig>& cfg) {
    heroCombat->MyAttackDealer()->SetAttackConfig(cfg);
    heroCombat->MyAttackDealer()->EnableAttackCollider(0.05f);
  }
  // Empty when nothing runs on layer 0, so comparing with a state name is simply false.
  std::string EnemyState() const {
    auto* r = enemy->Animator()->States().CurrentRecord(0);
    return r ? r->stateName : std::string();
  }
  /// Steps until the enemy's animator is in `state`; false after `limit` frames.
  bool StepUntilEnemyIn(const std::string& state, int limit = 30) {
    // Looks before it steps, so a state already reached costs no frame. A caller waiting for a
    // second hit must first see the victim leave the first one.
    for (int i = 0; i < limit; ++i) {
      if (EnemyState() == state) return true;
      w.tw.Step(1);
    }
    return EnemyState() == state;
  }
  /// The received attack as the hit states read it.
  void Receive(const std::shared_ptr<Core::AttackConfig>& cfg, UnitCombat* victim, UnitCombat* hitter) {
    // Replaces the record and nothing else: no damage, no filter and no animation. The test enters
    // the state itself afterwards.
    victim->enemyAttackInstance = std::make_shared<Core::AttackInstance>(cfg, hitter->MyAttackDealer(), nullptr);
  }
};

TEST(HitStatesTest, OnlyLightHitsShakeTheVictim) {
  struct Case {
    HitTrigger::HitVariant variant;
    bool forceNoSelect;  // the selection cleared to -1 while in the hit
    bool shakes;
  };
  // Variants 1 and 6 shake, 11 and 20 do not. The last row starts as a shaking hit and loses its
  // selection on the way, which must stop the shaking.
  const Case cases[] = {{HitTrigger::HitVariant::Variant1, false, true},
                        {HitTrigger::HitVariant::Variant6, false, true},
                        {HitTrigger::HitVariant::Variant11, false, false},
                        {HitTrigger::HitVariant::Variant20, false, false},
                        {HitTrigger::HitVariant::Variant1, true, false}};
  for (const Case& c : cases) {
    Duel d;
    // A minimum of 1 s keeps the victim in the hit during the frames measured below.
    d.Swing(Duel::Attack(HitTrigger::HitSelect::DefaultHit, c.variant, 1.f));
    ASSERT_TRUE(d.StepUntilEnemyIn("Hit")) << int(c.variant);
    d.w.tw.Step(1);  // the hit state's own record of the hit applies
    if (c.forceNoSelect) d.enemy->Animator()->HitSelect = -1;
    const float x0 = d.enemy->transform()->position().x;
    float largest = 0;
    for (int f = 0; f < 12 && d.EnemyState() == "Hit"; ++f) {
      d.w.tw.Step(1);
      // The shake goes to and fro, so the largest distance is kept, whichever frame and side it
      // falls on.
      largest = std::max(largest, std::abs(d.enemy->transform()->position().x - x0));
    }
    if (c.shakes)
      EXPECT_NEAR(largest, 0.02f, 0.005f) << int(c.variant);
    else
      EXPECT_LT(largest, 0.005f) << int(c.variant) << " no select: " << c.forceNoSelect;
  }
}

TEST(HitStatesTest, BounceEffectsNearTheGroundKeepHalfASecondApart) {
  struct Case {
    float normalizedTime;
    bool spawns;
    int expectedBounces;  // over 1.2 s
    bool asked;
  };
  // At 0.7 of the clip, bounces at about 0, 0.5 and 1.0 s fit into 1.2 s, which makes three. At
  // 0.6 the fall is too early and at 1.0 it is over, so the state does not even ask.
  const Case cases[] = {{0.7f, true, 3, true}, {0.7f, false, 0, true}, {0.6f, true, 0, false}, {1.f, true, 0, false}};
  for (const Case& c : cases) {
    Duel d;
    d.services.bounceSpawns = c.spawns;
    auto fall = Duel::Attack(HitTrigger::HitSelect::FallHit, HitTrigger::HitVariant::Variant1, 5.f);
    fall->GetHitTrigger();  // the drawn kind: a fall hit
    d.Receive(fall, d.enemyCombat, d.heroCombat);
    // The clip is held at one point of the fall: the animator stands still, the unit lives on.
    d.enemy->MyAnimator()->SetEnabled(false);
    RunningAnimOptimize record("Fall Hit");
    record.OnStateEnter(d.enemy, 0);
    record.OnStateUpdate(c.normalizedTime);
    // Derived from the step length so that the time covered stays 1.2 s: a step of 0.02 s would
    // give 60 frames.
    const int frames = int(std::lround(1.2f / Engine::Time::deltaTime()));
    d.w.tw.Step(frames);
    EXPECT_EQ(int(d.services.bounceTimes.size()), c.expectedBounces) << c.normalizedTime << " " << c.spawns;
    // Starting at 1 compares neighbours and does nothing for a list of none or one.
    for (size_t i = 1; i < d.services.bounceTimes.size(); ++i)
      EXPECT_GE(d.services.bounceTimes[i] - d.services.bounceTimes[i - 1], 0.5f - 1e-4f);
    if (!c.asked) {
      EXPECT_EQ(d.services.bounceAsks, 0) << c.normalizedTime;
    } else if (!c.spawns) {
      // Without a spawned effect there is no cooldown: the state asks again every frame.
      EXPECT_GE(d.services.bounceAsks, frames - 2);
    }
  }
}

TEST(HitStatesTest, FreezeHitHoldsThePoseAndCoversTheVictimWithIce) {
  Duel d;
  auto* ice = d.w.tw.Create("Ice");
  // Has to be in place before the freeze begins, because the service hands out objects at the
  // moment of the spawn.
  d.services.effectObjects = {ice};
  d.enemy->MyCharacterMovement()->ForceFlipToRight();  // turned away from the hero
  d.Swing(Duel::Attack(HitTrigger::HitSelect::FreezeHit, HitTrigger::HitVariant::Variant1, 3.f));
  ASSERT_TRUE(d.StepUntilEnemyIn("Freeze Hit"));
  auto* sprite = d.enemy->visual[0].Get();
  // Taken once the freeze has begun; the frames below must keep showing this same sprite.
  auto frozen = sprite->sprite();
  // The hitbox is off during the freeze and back on after it. Leaving it off would make the victim
  // untouchable for good.
  EXPECT_FALSE(d.enemy->MyHitBox()->IsEnabled());
  EXPECT_GT(d.enemyCombat->VisualDirectionX(), 0) << "a frozen victim keeps its facing";
  EXPECT_FALSE(d.enemy->MyCharacterMovement()->CanUseExternalForce);
  for (int f = 0; f < 10 && d.EnemyState() == "Freeze Hit"; ++f) {
    d.w.tw.Step(1);
    EXPECT_EQ(sprite->sprite(), frozen) << "the pose stays frozen";
  }

  ASSERT_EQ(d.services.effects.size(), 1u);
  // A reference into the recorder's vector: another spawned effect could move the elements and
  // leave it dangling. The size check above shows there is one.
  auto& effect = d.services.effects[0];
  EXPECT_EQ(effect.type, "Zeziz_A_30_Super_Freeze");
  EXPECT_TRUE(effect.lookLeft);
  // The ice is scaled to fit the victim, so x differs from the initial 1, and z follows x to keep
  // the proportions.
  const Engine::Vector3 scale = ice->transform()->localScale();
  EXPECT_NE(scale.x, 1.f);
  EXPECT_FLOAT_EQ(scale.x, scale.z);
  EXPECT_FALSE(effect.ended());

  // Once the hit is over the victim can be struck and pushed again.
  ASSERT_TRUE(d.StepUntilEnemyIn("Idle", 60));
  EXPECT_TRUE(d.enemy->MyHitBox()->IsEnabled());
  EXPECT_TRUE(d.enemy->MyCharacterMovement()->CanUseExternalForce);

  // The ice holds 2.45 s, then its particles stop and resume, and it breaks 1.375 s later.
  const float start = Engine::Time::time();
  while (Engine::Time::time() - start < 2.6f) d.w.tw.Step(1);
  // By 2.6 s the 2.45 s hold is over, giving a pause and then a resume. The break falls at 2.45 +
  // 1.375 = 3.825 s, so the effect is still alive here and over by 4 s.
  ASSERT_EQ(d.services.particlePauses.size(), 2u);
  EXPECT_TRUE(d.services.particlePauses[0].second);
  EXPECT_FALSE(d.services.particlePauses[1].second);
  EXPECT_FALSE(effect.ended());
  while (Engine::Time::time() - start < 4.f) d.w.tw.Step(1);
  EXPECT_TRUE(effect.ended());
}

TEST(HitStatesTest, MeasuringAFreezeWithoutASpriteLogsAndUsesOne) {
  Duel d;
  // Looked up by the hash of its name and cast to the concrete type, because FindSpriteSize
  // belongs to the freeze state.
  auto* state = dynamic_cast<BasicCharacterBehaviour::FreezeHit*>(
      d.enemy->Animator()->States().GetState(0, Engine::StringToHash("Freeze Hit")));
  ASSERT_TRUE(state);
  d.enemy->visual[0]->SetSprite(nullptr);
  // Messages from spawning are dropped first, so the one found below comes from this call.
  Engine::Log::Clear();
  // Starting from 0 shows that the call wrote the fallback of 1 to all four.
  float top = 0, bottom = 0, left = 0, right = 0;
  state->FindSpriteSize(top, bottom, left, right);
  EXPECT_TRUE(Engine::Log::Contains("Sprite was null, something wrong"));
  EXPECT_EQ(top, 1);
  EXPECT_EQ(bottom, 1);
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 1);
}

TEST(HitStatesTest, HitsPlayTheTableSoundOnceUnlessTheAttackBringsItsOwn) {
  Duel d;
  d.Swing(Duel::Attack(HitTrigger::HitSelect::DefaultHit, HitTrigger::HitVariant::Variant1));
  ASSERT_TRUE(d.StepUntilEnemyIn("Hit"));
  ASSERT_EQ(d.services.SoundCount(AttackSoundType::SoundOnHit), 1);
  EXPECT_EQ(d.services.sounds.back().unit, d.hero) << "played for the hitter";
  // Played for the hitter, but the kind of sound is that of the victim's body.
  EXPECT_EQ(d.services.sounds.back().audio, d.enemy->MyCharacterPlaystyle()->AudioConfiguration().audioType);
  EXPECT_EQ(d.services.feedbackVictims, std::vector<IUnit*>{d.enemy});
  // The victim has to leave the first hit, or the next wait for "Hit" would succeed at once on the
  // old one.
  ASSERT_TRUE(d.StepUntilEnemyIn("Idle", 60));

  // An attack with its own hit sound plays that instead.
  auto own = Duel::Attack(HitTrigger::HitSelect::DefaultHit, HitTrigger::HitVariant::Variant1);
  auto ownSound = std::make_shared<Core::Attacks::SoundOnHit>();
  ownSound->audioClips.resize(1);
  ownSound->audioClips[0].audioClip = "sounds/hit.wav";
  own->Modules.push_back(ownSound);
  d.Swing(own);
  ASSERT_TRUE(d.StepUntilEnemyIn("Hit"));
  // Still the 1 from the first blow: the attack's own sound took the place of the table's. It goes
  // through CombatServices, which is why it is counted there on the next line.
  EXPECT_EQ(d.services.SoundCount(AttackSoundType::SoundOnHit), 1);
  EXPECT_EQ(Core::CombatServices::Count("Sound:SoundOnHit", d.hero->UnitName()), 1) << "the module's clips, for the hitter";

  // A chain of throw hits sounds once.
  d.services.sounds.clear();
  d.Receive(Duel::Attack(HitTrigger::HitSelect::GrabThrowHit, HitTrigger::HitVariant::Variant1), d.enemyCombat,
            d.heroCombat);
  RunningAnimOptimize thrown("Throw Hit");
  // Three entries into the same throw with one received attack: the repeats must stay silent.
  for (int i = 0; i < 3; ++i) thrown.OnStateEnter(d.enemy, 0);
  EXPECT_EQ(d.services.SoundCount(AttackSoundType::SoundOnHit), 1);

  // An attack's entry plays the start sound for the attacker.
  RunningAnimOptimize attack("Attack");
  attack.AttackConfig = Duel::Attack(HitTrigger::HitSelect::DefaultHit, HitTrigger::HitVariant::Variant1);
  attack.OnStateEnter(d.hero, 0);
  ASSERT_EQ(d.services.SoundCount(AttackSoundType::SoundOnStart), 1);
  RunningAnimOptimize idle("Idle");
  // Leaves the attack in between, so that the second entry is a new one and would sound again if
  // the module did not prevent it.
  idle.OnStateEnter(d.hero, 0);
  attack.AttackConfig->Modules.push_back(std::make_shared<Core::Attacks::SoundOnStart>());
  attack.OnStateEnter(d.hero, 0);
  EXPECT_EQ(d.services.SoundCount(AttackSoundType::SoundOnStart), 1) << "its own start sound replaces the table's";
}

TEST(HitStatesTest, VictimsHitFromBehindTurnToTheHitterByTheRules) {
  struct Case {
    bool victimIsEnemy;
    bool bonusLevel;
    bool aboutToBeGrabbed;
    bool turns;
  };
  // An enemy turns, except on a bonus level. A player keeps its facing, unless it is about to be
  // grabbed.
  const Case cases[] = {{true, false, false, true},
                        {true, true, false, false},
                        {false, false, false, false},
                        {false, false, true, true}};
  for (const Case& c : cases) {
    Duel d;
    d.w.game.bonusLevel = c.bonusLevel;
    Unit* victim = c.victimIsEnemy ? d.enemy : d.hero;
    Unit* hitter = c.victimIsEnemy ? d.hero : d.enemy;
    // Added in all rows, so only the value of `predicted` differs and not the presence of a grab
    // handler.
    auto* grapple = victim->gameObject()->AddComponent<FakeGrapple>();
    grapple->predicted = c.aboutToBeGrabbed;
    // The hitter faces the victim; the victim looks away from it.
    if (c.victimIsEnemy) {
      // The hero stands at x = 0 and the enemy at 0.8. Facing right, the hero looks at the enemy
      // and the enemy looks away; the other branch mirrors this.
      d.hero->MyCharacterMovement()->ForceFlipToRight();
      d.enemy->MyCharacterMovement()->ForceFlipToRight();
    } else {
      d.enemy->MyCharacterMovement()->ForceFlipToLeft();
      d.hero->MyCharacterMovement()->ForceFlipToLeft();
    }
    // Read after the flips, so only a turn made by the hit state counts as a change.
    const float before = victim->MyCharacterMovement()->currentVisualDirection.x;
    d.Receive(Duel::Attack(HitTrigger::HitSelect::DefaultHit, HitTrigger::HitVariant::Variant1),
              victim->GetComponent<UnitCombat>(), hitter->GetComponent<UnitCombat>());
    RunningAnimOptimize hit("Hit");
    hit.OnStateEnter(victim, 0);
    const float after = victim->MyCharacterMovement()->currentVisualDirection.x;
    EXPECT_EQ(after != before, c.turns) << c.victimIsEnemy << c.bonusLevel << c.aboutToBeGrabbed;
  }
}

TEST(HitStatesTest, AThrownVictimLandsWhereItsSpriteWasCarried) {
  for (bool held : {false, true}) {
    Duel d;
    auto* grapple = d.enemy->gameObject()->AddComponent<FakeGrapple>();
    grapple->grappled = held;
    d.Receive(Duel::Attack(HitTrigger::HitSelect::GrabThrowHit, HitTrigger::HitVariant::Variant1), d.enemyCombat,
              d.heroCombat);
    RunningAnimOptimize thrown("Throw Hit"), idle("Idle");
    thrown.OnStateEnter(d.enemy, 0);
    // The sprite has a transform of its own. Moving it by hand stands in for the throw clip, which
    // carries the picture while the body stays behind.
    auto* offset = d.enemy->MyCharacterVisual()->Transform();
    const Engine::Vector3 start = d.enemy->transform()->position();
    offset->SetPosition(start + Engine::Vector3{1.5f, 0, 0.5f});
    // Leaving the throw moves the body to the sprite: from start.x to start.x + 1.5 and from
    // start.z to start.z + 0.5. With the body moved, the sprite's offset has to be taken back, or
    // the picture would be displaced twice.
    idle.OnStateEnter(d.enemy, 0);
    const Engine::Vector3 at = d.enemy->transform()->position();
    if (held) {
      EXPECT_NEAR(at.x, start.x, 1e-3f) << "a held victim stays with its holder";
    } else {
      EXPECT_NEAR(at.x, start.x + 1.5f, 1e-3f);
      EXPECT_NEAR(at.z, start.z + 0.5f, 1e-3f);
      EXPECT_NEAR(offset->position().x, at.x, 1e-3f) << "the sprite is back on the body";
    }
  }
}

TEST(HitStatesTest, AVictimStuckInAHitForTenSecondsFalls) {
  Duel d;
  d.enemy->MyAnimator()->SetEnabled(false);  // nothing ends the hit on its own
  d.Receive(Duel::Attack(HitTrigger::HitSelect::DefaultHit, HitTrigger::HitVariant::Variant1), d.enemyCombat,
            d.heroCombat);
  RunningAnimOptimize hit("Hit");
  hit.OnStateEnter(d.enemy, 0);
  auto* a = d.enemy->Animator();
  // The two waits, 9.9 s and 10.1 s, bracket the limit of ten seconds counted from entering the
  // hit.
  const float start = Engine::Time::time();
  while (Engine::Time::time() - start < 9.9f) d.w.tw.Step(1);
  EXPECT_NE(a->HitSelect, 100);
  while (Engine::Time::time() - start < 10.1f) d.w.tw.Step(1);
  EXPECT_EQ(a->HitSelect, 100) << "turned into a fall hit";
  // The selection alone starts nothing; the trigger asks the controller to change state.
  EXPECT_TRUE(a->HitTrigger());
  // The fall replaces the received blow with a plain falling hit of the victim's own hitbox, so
  // the fall plays none of the original attack's hooks.
  const auto& record = d.enemyCombat->enemyAttackInstance;
  ASSERT_TRUE(record && record->AttackConfig());
  EXPECT_EQ(record->Attacker(), d.enemyCombat->MyAttackDealer());
  EXPECT_EQ(record->ProxyAttackDealer(), nullptr);
  EXPECT_EQ(record->AttackConfig()->Modules.size(), 1u) << "only a core module";
  ASSERT_EQ(record->AttackConfig()->CoreModule()->getHitTrigger.size(), 1u);
  EXPECT_EQ(record->AttackConfig()->CoreModule()->getHitTrigger[0].Trigger(), 100);
  // Entering the fall draws the falling hit's own kind for its soft hit.
  RunningAnimOptimize fall("Fall Hit");
  // Entering a hit draws its kind from the received attack. Had the original blow stayed in the
  // record, this would bring back the default hit; from the replacement the draw gives 100 again.
  fall.OnStateEnter(d.enemy, 0);
  d.w.tw.Step(2);
  EXPECT_EQ(a->HitSelect, 100);
}

TEST(HitStatesTest, AHitHeldTenSecondsFallsThroughTheControllerWithoutReplayingTheBlow) {
  Duel d;
  // A real jab whose knock-back plays when the hit state takes it.
  auto jab = Engine::AssetDatabase::Of(d.w.tw.world()).Load<Core::AttackConfig>("attacks/Vava_Combo1.json");
  ASSERT_TRUE(jab);
  Core::Throwback* knock = nullptr;
  // Without a throwback in the jab the last check of this test would prove nothing, so the test
  // stops here if there is none.
  ASSERT_TRUE(jab->TryGetModule(knock));
  d.Swing(jab);
  ASSERT_TRUE(d.StepUntilEnemyIn("Hit"));
  ASSERT_NE(d.enemyCombat->enemyAttackInstance, nullptr);
  EXPECT_EQ(d.enemyCombat->enemyAttackInstance->Attacker(), d.heroCombat->MyAttackDealer());
  // The hit's clip holds (nothing ends it); the knock-back runs out meanwhile.
  d.enemy->MyAnimator()->SetSpeed(0);
  // Only the clip's speed was set to 0. The animator stays enabled, unlike in the test before, so
  // its controller can still take the step into the fall.
  auto* a = d.enemy->Animator();
  // A reference, so the check at the end sees the motion as it is then and not a copy from the
  // start.
  auto& motion = d.enemy->MyCharacterMovement()->speedInstance;
  bool fell = false;
  // The limit must cover more than ten seconds, which needs a step longer than 10 / 700, about
  // 0.0143 s. With shorter steps the fall would come after the loop.
  for (int f = 0; f < 700 && !fell; ++f) {
    d.w.tw.Step(1);
    fell = d.EnemyState() == "Fall Hit";
    if (!fell) {
      // Passing through another state would restart the hit's clock, so any such detour fails at
      // the frame where it happens.
      ASSERT_EQ(d.EnemyState(), "Hit") << "frame " << f;
    }
  }
  ASSERT_TRUE(fell) << "the controller took the fall";
  EXPECT_EQ(a->HitSelect, 100);
  const auto& record = d.enemyCombat->enemyAttackInstance;
  ASSERT_TRUE(record && record->AttackConfig());
  EXPECT_EQ(record->Attacker(), d.enemyCombat->MyAttackDealer()) << "a blow of its own hitbox";
  EXPECT_NE(record->AttackConfig().get(), jab.get());
  // The push had run out before the fall, so an active motion here would mean the blow's hooks ran
  // a second time.
  EXPECT_FALSE(motion.Active) << "the jab's knock-back did not play again";
}

TEST(HitStatesTest, GettingUpOrWalkingRestartsAHerosStringWrapOnly) {
  for (const char* state : {"Stand", "Move"}) {
    SCOPED_TRACE(state);
    Duel d;
    RunningAnimOptimize enemyEnters(state), heroEnters(state);
    // The enemy enters first, while the log is still empty; after the hero's entry a call for the
    // wrong unit could not be told apart.
    enemyEnters.OnStateEnter(d.enemy, 0);
    EXPECT_TRUE(d.services.log.empty());
    heroEnters.OnStateEnter(d.hero, 0);
    EXPECT_EQ(d.services.log, std::vector<std::string>{"stringwrap"});
  }
}

TEST(HitStatesTest, WithoutAnEffectsManagerTheCallsAreStillRecorded) {
  UnitWorld w;
  // These counts are static and outlive the world, so they are cleared here against earlier tests
  // and again at the end for later ones.
  HitStateServices::Reset();
  Unit* hero = w.Spawn("Vava", {0, 0, 2}, 1, 0);
  Unit* enemy = w.Spawn("Zombie", {0.8f, 0, 2}, 2, 2);
  w.SettleSpawn(enemy);
  auto* dealer = hero->GetComponent<UnitCombat>()->MyAttackDealer();
  dealer->SetAttackConfig(Duel::Attack(HitTrigger::HitSelect::DefaultHit, HitTrigger::HitVariant::Variant1));
  dealer->EnableAttackCollider(0.05f);
  // Enough frames for the hitbox to touch the enemy and for the hit state to be entered, which is
  // where both calls are made.
  w.tw.Step(4);
  // Filed under the hitter's name, while the feedback on the next line is filed under the
  // victim's.
  EXPECT_EQ(HitStateServices::Count("AttackSound:SoundOnHit", hero->UnitName()), 1);
  EXPECT_EQ(HitStateServices::Count("HitFeedback", enemy->UnitName()), 1);
  HitStateServices::Reset();
}

TEST(HitStatesTest, DazeEffectLastsWhileDizzyAndItsSoundFadesOnExit) {
  Duel d;
  auto key = std::make_shared<Core::Character::StunSource>();
  key->dizzyTimePeriod = 1;
  // Built directly and driven through its enter, update and exit calls, so no controller decides
  // when the daze ends.
  BasicCharacterBehaviour::DizzyState dizzy(d.hero, {"Dizzy"}, key, 0.5f);
  auto* daze = d.w.tw.Create("Daze");
  d.services.effectObjects = {daze};
  dizzy.OnStateEnter(false);
  ASSERT_EQ(d.services.effects.size(), 1u);
  EXPECT_EQ(d.services.effects[0].type, "DazeEffect");
  EXPECT_FALSE(d.services.effects[0].ended());
  // The unit moves between entry and update, so the daze can only match by being placed again in
  // the update.
  d.hero->transform()->SetPosition({1, 0, 3});
  dizzy.OnStateUpdate();
  EXPECT_EQ(daze->transform()->position(), (Engine::Vector3{1, 0, 3})) << "the daze follows the unit";
  // True marks an exit that is followed by the same state again; ending the daze here would make
  // it flicker.
  dizzy.OnStateExit(true);
  EXPECT_FALSE(d.services.effects[0].ended()) << "a repeated exit keeps the daze";
  dizzy.OnStateExit(false);
  EXPECT_TRUE(d.services.effects[0].ended());
  // One entry after two exits: the sound is stopped by the real exit only.
  EXPECT_EQ(d.services.stoppedSounds, std::vector<std::string>{"DazeEffect"});
}

TEST(HitStatesTest, HurricaneSpinsOnEachRicochetAndStraightensOnExit) {
  Duel d;
  auto cfg = Duel::Attack(HitTrigger::HitSelect::DefaultHit, HitTrigger::HitVariant::Variant1, 2.f);
  auto push = std::make_shared<Core::Throwback>();
  // The state tells a ricochet from a change of direction, so the victim needs a steady motion to
  // the right first.
  push->throwbackVelocity = {3, 0, 0};
  push->throwbackDuration = 1;
  push->throwbackGravityMultipler = 1;
  cfg->Modules.push_back(push);
  cfg->Modules.push_back(std::make_shared<Core::Attacks::EffectSpawnGeneric>());
  d.Receive(cfg, d.enemyCombat, d.heroCombat);
  RunningAnimOptimize record("Hurricane Hit");
  record.OnStateEnter(d.enemy, 0);
  auto* state = dynamic_cast<BasicCharacterBehaviour::HurricaneGetHit*>(d.enemy->Animator()->States().CurrentState(0));
  ASSERT_TRUE(state);
  EXPECT_GE(state->randomStartDelay, 0.f);
  EXPECT_LE(state->randomStartDelay, 0.66f);
  // The random delay holds back the spinning. With 0 the checks below do not depend on the draw.
  state->randomStartDelay = 0;
  d.w.tw.Step(3);
  ASSERT_GT(d.enemy->MyCharacterMovement()->Velocity.x, 0) << "knocked away";
  EXPECT_EQ(d.enemy->MyCharacterVisual()->Rotation(), 0) << "no turn while the motion keeps its way";
  // The motion came back from the other way: a ricochet.
  state->lastVelocity = {-1, 0, 0};
  // The last velocity is now -1 on x while the current one is positive. The opposite signs read as
  // a bounce, without a wall in the scene.
  state->OnStateUpdate();
  // A ricochet picks one of three quarter turns and never 0, so a turn can always be seen.
  const float turned = d.enemy->MyCharacterVisual()->Rotation();
  EXPECT_TRUE(turned == 90 || turned == 180 || turned == 270) << turned;
  // The attack's generic effect module is played once more for the ricochet.
  EXPECT_EQ(d.services.genericEffects, 1);
  RunningAnimOptimize idle("Idle");
  // Entering another state leaves the hurricane, which must undo the turn, or the victim would
  // stand rotated in Idle.
  idle.OnStateEnter(d.enemy, 0);
  EXPECT_EQ(d.enemy->MyCharacterVisual()->Rotation(), 0);
  EXPECT_EQ(d.services.stoppedFeedback, std::vector<std::string>{"SuperZeziz_A_31_OnHit"});
}

}  // namespace
