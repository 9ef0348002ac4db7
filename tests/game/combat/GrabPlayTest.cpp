// Grabs played on the test stage with a scripted keyboard: the hero walks into the enemy and
// holds it, punches it, throws it either way (also into a second enemy beyond, struck once); holds
// run out, a blow on the holder frees the victim (no hit left on it when its own was cut short), a
// held hero struggles free, a hero lifted at the back of the floor stays over it; two heroes hold
// one enemy together and slam it on a press, the later of two combos for them is played, a third
// hero on its partner's side sends the partner round; a carried prop is held until let go.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/behaviour/BehaviorTree.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/time/Time.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/CharacterServices.h"
#include "game/character/Controller.h"
#include "game/character/HitStateServices.h"
#include "game/character/TestStage.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/CharacterGOActivator.h"
#include "game/combat/ComboGrab.h"
#include "game/fx/EffectSO.h"
#include "game/combat/GrappleHandler.h"
#include "game/combat/DyingHandler.h"
#include "game/combat/IDeathFlow.h"
#include "game/core/pools/PoolManager.h"
#include "game/fx/BodiesController.h"
#include "game/fx/StageEffectServices.h"
#include "game/combat/RandomCritical.h"
#include "game/combat/Toss.h"
#include "game/combat/ICameraLock.h"
#include "game/stage/CameraMovement.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Core::GrappleHandler;

namespace {

Core::GrappleHandler* Hands(Unit* u) { return u->GetComponentInChildren<GrappleHandler>(true); }
struct GrabPlay : ::testing::Test {
  UnitWorld w;
  Engine::Keyboard* keys = nullptr;
  TestStage stage;
  Unit* hero = nullptr;
  Unit* zombie = nullptr;
  void SetUp() override {
    Engine::Random::InitState(3);
    keys = Engine::ScriptedInput::Of(w.tw.world()).AddKeyboard();
    stage = TestStage::Build(w.tw.world());
    ASSERT_TRUE(stage.hero && stage.enemies.size() == 1u);
    hero = stage.hero;
    zombie = stage.enemies[0];
    zombie->MyController()->SetEnabled(false);
    // No criticals: one would finish the zombie at the first blow.
    hero->RandomCritical()->enableSmashCrushEffect = false;
    hero->GetComponent<Core::Character::UnitCombat>()->MyAttackDealer()->SetIsCriticalDamage(false);
    w.tw.Step(40);  // the spawn clips play out
    zombie->TeleportNow(hero->transform()->position() + Engine::Vector3{1.6f, 0, 0});
    w.tw.Step(2);
  }
  void Press(const char* key) { Engine::ScriptedInput::Of(w.tw.world()).Press(keys, key); }
  void Release(const char* key) { Engine::ScriptedInput::Of(w.tw.world()).Release(keys, key); }
  void Tap(const char* key, int frames) {
    Press(key);
    w.tw.Step(2);
    Release(key);
    w.tw.Step(frames);
  }
  /// Steps until `done` holds, at most `frames` frames; whether it did.
  bool StepUntil(const std::function<bool()>& done, int frames) {
    for (int f = 0; f < frames; ++f) {
      if (done()) return true;
      w.tw.Step(1);
    }
    return done();
  }
  float grabbedAt = -1;
  bool Holds() const { return Hands(hero)->GrappledEnemy() == Hands(zombie) && Hands(zombie)->IsGrappled(); }
  /// The hero walks right into the zombie until it holds it.
  void WalkIntoTheZombie() {
    Press("rightArrow");
    ASSERT_TRUE(StepUntil([&] { return StateOf(hero) == "Grab"; }, 90)) << StateOf(hero);
    grabbedAt = Engine::Time::time();
    Release("rightArrow");
    ASSERT_TRUE(StepUntil([&] { return Holds(); }, 20));
    w.tw.Step(10);  // pulled into place
  }
};

TEST_F(GrabPlay, AHeroWalksIntoAnEnemyAndHoldsItInFrontUntilTheHoldRunsOut) {
  // Blows reach farther than grabs: standing at punching range grabs nothing.
  w.tw.Step(10);
  EXPECT_EQ(StateOf(hero), "Idle");
  EXPECT_FALSE(Hands(hero)->IsGrappling());

  WalkIntoTheZombie();
  EXPECT_EQ(StateOf(zombie), "Grabbed") << "the held pose";
  EXPECT_TRUE(hero->Animator()->Grabbing);
  EXPECT_TRUE(zombie->Animator()->Grabbed);
  const float gap = zombie->transform()->position().x - hero->transform()->position().x;
  // The holder's offset (1 ahead), scaled with the characters' depth.
  EXPECT_TRUE(gap > 0.8f && gap < 1.05f) << "held at the holder's offset: " << gap;
  EXPECT_TRUE(zombie->MyCharacterVisual()->LooksLeft()) << "faces the holder";

  // The hero carries it along.
  Press("rightArrow");
  w.tw.Step(20);
  Release("rightArrow");
  w.tw.Step(5);
  EXPECT_TRUE(Holds());
  EXPECT_NEAR(zombie->transform()->position().x - hero->transform()->position().x, gap, 0.1f);

  // The grab state holds for 5 s, then the enemy is free and the hero back on its feet.
  ASSERT_TRUE(StepUntil([&] { return !Hands(zombie)->IsPredictedTobeGrappled(); }, 400));
  EXPECT_NEAR(Engine::Time::time() - grabbedAt, 5.f, 0.2f);
  EXPECT_FALSE(Hands(hero)->IsGrappling());
  EXPECT_TRUE(StepUntil([&] { return StateOf(hero) == "Idle" && StateOf(zombie) == "Idle"; }, 10));
}

TEST_F(GrabPlay, AGuardAboutToBeHeldIsTakenNotBlocked) {
  zombie->MyController()->SetEnabled(true);
  zombie->MyController()->AddMove(Core::Character::MoveType::B, true);
  ASSERT_TRUE(StepUntil([&] { return StateOf(zombie) == "Block"; }, 30)) << StateOf(zombie);
  using Core::Character::BasicCharacterBehaviour;
  const int impacts = Core::Character::HitStateServices::Count("Effect", BasicCharacterBehaviour::BlockState::BlockImpactEffect);
  // A blow lands in the moment between the hold taking the guard and the guard counting as held.
  Press("rightArrow");
  ASSERT_TRUE(StepUntil([&] { return Hands(zombie)->IsPredictedTobeGrappled(); }, 90)) << StateOf(hero);
  Release("rightArrow");
  ASSERT_FALSE(Hands(zombie)->IsGrappled());
  ASSERT_EQ(StateOf(zombie), "Block");
  auto* dealer = hero->GetComponent<Core::Character::UnitCombat>()->MyAttackDealer();
  dealer->SetAttackConfig(Engine::AssetDatabase::Of(w.tw.world()).Load<Core::AttackConfig>("attacks/Vava_Combo1.json"));
  dealer->EnableAttackCollider(0.05f);
  w.tw.Step(4);
  EXPECT_EQ(Core::Character::HitStateServices::Count("Effect", BasicCharacterBehaviour::BlockState::BlockImpactEffect), impacts)
      << "the guard caught the blow";
  EXPECT_EQ(StateOf(zombie), "Hit") << "the blow came through";
  EXPECT_TRUE(StepUntil([&] { return Holds(); }, 20)) << "and the hold goes on";
  zombie->MyController()->AddMove(Core::Character::MoveType::B, false);
}

TEST_F(GrabPlay, PunchesOnAHeldEnemyEndWithAPushOnTheThird) {
  WalkIntoTheZombie();
  const float hp0 = zombie->MyStats()->hp;
  auto* activator = hero->GetComponentInChildren<Core::CharacterGOActivator>(true);
  ASSERT_TRUE(activator);
  Engine::GameObject* flash = activator->GetTargetOf(
      Engine::AssetDatabase::Of(w.tw.world()).Load<Core::EffectSO>("effects/VavaGrabAttack.json"));
  ASSERT_TRUE(flash);
  Tap("a", 2);
  EXPECT_EQ(StateOf(hero), "GrabAttackHold");
  EXPECT_TRUE(flash->activeSelf()) << "the punch shows its flash";
  ASSERT_TRUE(StepUntil([&] { return StateOf(hero) == "Grab"; }, 40));
  EXPECT_LT(zombie->MyStats()->hp, hp0);
  EXPECT_EQ(Hands(zombie)->RecivedHits(), 1);
  EXPECT_FALSE(flash->activeSelf()) << "and hides it at the end";
  EXPECT_TRUE(Holds()) << "still held after one punch";

  Tap("a", 2);
  ASSERT_TRUE(StepUntil([&] { return StateOf(hero) == "Grab"; }, 40));
  EXPECT_TRUE(Holds());
  Tap("a", 2);
  bool fell = false;
  ASSERT_TRUE(StepUntil(
      [&] {
        fell = fell || StateOf(zombie) == "Fall Hit";
        return !Hands(zombie)->IsPredictedTobeGrappled();
      },
      40))
      << "the third ends the hold";
  EXPECT_TRUE(StepUntil([&] { return fell = fell || StateOf(zombie) == "Fall Hit"; }, 20)) << "with the limit's fall";
  EXPECT_FALSE(Hands(hero)->IsGrappling());
}

TEST_F(GrabPlay, AThrowEitherWayHurlsTheHeldEnemyAndFreesIt) {
  for (const char* way : {"rightArrow", "leftArrow"}) {
    SCOPED_TRACE(way);
    if (std::string(way) == "leftArrow") {
      // Stand up again, then come back for it.
      ASSERT_TRUE(StepUntil([&] { return StateOf(zombie) == "Idle"; }, 200)) << StateOf(zombie);
      zombie->TeleportNow(hero->transform()->position() + Engine::Vector3{1.6f, 0, 0});
      w.tw.Step(30);
    }
    WalkIntoTheZombie();
    const float hp0 = zombie->MyStats()->hp;
    const float heroX = hero->transform()->position().x;
    Press(way);
    Tap("a", 2);
    Release(way);
    EXPECT_EQ(StateOf(hero), "GrabAttack");
    ASSERT_TRUE(StepUntil([&] { return !Hands(zombie)->IsPredictedTobeGrappled(); }, 30)) << "let go by the throw";
    auto* flying = zombie->GetComponent<Core::Character::UnitCombat>()->MyAttackDealer();
    bool flew = false;
    int openFrames = 0;
    for (int f = 0; f < 120; ++f) {
      w.tw.Step(1);
      openFrames += flying->ColliderOn() ? 1 : 0;
      const float d = zombie->transform()->position().x - heroX;
      // The holder turns its back to the way pushed and hurls the victim the way it faces, a few metres.
      flew = flew || (std::string(way) == "rightArrow" ? d < -2.5f : d > 2.5f);
    }
    EXPECT_TRUE(flew) << "thrown, landing at " << zombie->transform()->position().x - heroX;
    EXPECT_GE(openFrames, 18) << "a hitbox for the whole flight";
    EXPECT_FALSE(flying->ColliderOn()) << "and closed once it is down";
    EXPECT_LT(zombie->MyStats()->hp, hp0);
    EXPECT_FALSE(Hands(hero)->IsGrappling());
  }
}

// The throw's blow lands once: on the grab attack's entry, or, for a throw that keeps the
// victim's pose frozen until it is struck, when the victim is let go.
struct GrabThrow : GrabPlay, ::testing::WithParamInterface<bool> {
  void SetUp() override {
    w.PlayOn(::Difficulty::Medium);  // the throw's damage as authored
    GrabPlay::SetUp();
  }
};

TEST_P(GrabThrow, TheThrowDealsItsBlowOnceAtEntryOrAtTheRelease) {
  const bool freeze = GetParam();
  auto throwCfg = Engine::AssetDatabase::Of(w.tw.world()).Load<Core::AttackConfig>("attacks/Vava_Throw.json");
  Core::Attacks::Toss* toss = nullptr;
  ASSERT_TRUE(throwCfg && throwCfg->TryGetModule(toss));
  toss->freezeAnimationUntilHit = freeze;
  WalkIntoTheZombie();
  const float hp0 = zombie->MyStats()->hp;
  const double holdEnd = Hands(zombie)->breakFromGrappleTime;
  Press("leftArrow");
  Press("a");
  ASSERT_TRUE(StepUntil([&] { return StateOf(hero) == "GrabAttack"; }, 5)) << StateOf(hero);
  Release("a");
  Release("leftArrow");
  EXPECT_FLOAT_EQ(hp0 - zombie->MyStats()->hp, freeze ? 0.f : throwCfg->Damage()) << "at the entry";
  if (freeze)
    EXPECT_DOUBLE_EQ(Hands(zombie)->breakFromGrappleTime, holdEnd) << "the hold goes on as it was";
  else
    EXPECT_NEAR(Hands(zombie)->breakFromGrappleTime - Engine::Time::time(), 5, 1e-3) << "the blow renews the hold";
  ASSERT_TRUE(StepUntil([&] { return !Hands(zombie)->IsPredictedTobeGrappled(); }, 40)) << "let go by the throw";
  EXPECT_FLOAT_EQ(hp0 - zombie->MyStats()->hp, throwCfg->Damage()) << "at the release";
  w.tw.Step(2);
  EXPECT_FLOAT_EQ(hp0 - zombie->MyStats()->hp, throwCfg->Damage()) << "and no second blow after it";
}

INSTANTIATE_TEST_SUITE_P(FrozenOrNot, GrabThrow, ::testing::Bool());

// Grabbed, thrown and beaten, the enemy dies on the test stage as on a stage: it leaves the
// spawner's books at once, then leaves a corpse or blinks out (never a corpse when its stats
// forbid one) and goes back to its pool.
struct GrabPlayDeath : GrabPlay, ::testing::WithParamInterface<bool> {};

TEST_P(GrabPlayDeath, AThrownAndBeatenEnemyDiesAndGoesBackToItsPool) {
  const bool canLeaveBody = GetParam();
  zombie->MyStats()->CanLeaveBody = canLeaveBody;
  auto* flow = Engine::ServiceRegistry::Find<Core::IDeathFlow>(zombie);
  ASSERT_TRUE(flow) << "the stage's death services";
  ASSERT_EQ(flow->Enemies().size(), 1u);
  auto* key = static_cast<Core::IPoolable*>(zombie->GetCharacterSO().get());
  ASSERT_EQ(Core::PoolManager::Instance()->GetAllInUse(key).size(), 1u) << "spawned from its pool";
  auto* handler = dynamic_cast<Core::EnemyDyingHandler*>(zombie->MyDyingHandler());
  ASSERT_TRUE(handler);
  int blinks = 0, bodies = 0;
  handler->OnStartedBlinking.Add(Engine::Callback<Unit*>::Lambda(this, [&](Unit*) { ++blinks; }, "blinks"));
  auto* bodyService = Engine::ServiceRegistry::Find<Core::IBodiesService>(zombie);
  ASSERT_TRUE(bodyService && bodyService->StageBodies());
  bodyService->StageBodies()->OnBodySetup.Add(Engine::Callback<Core::Body*>::Lambda(this, [&](Core::Body*) { ++bodies; }, "bodies"));

  WalkIntoTheZombie();
  Press("rightArrow");
  Tap("a", 2);
  Release("rightArrow");
  ASSERT_EQ(StateOf(hero), "GrabAttack");
  // Then blows until it goes down: each time it stands again it is set before the hero.
  bool died = false;
  for (int round = 0; round < 60 && !died; ++round) {
    died = StepUntil([&] { return handler->IsDying() || StateOf(zombie) == "Idle"; }, 300) && handler->IsDying();
    if (died) break;
    Tap(hero->MyCharacterVisual()->LooksLeft() ? "leftArrow" : "rightArrow", 1);
    const float ahead = hero->MyCharacterVisual()->LooksLeft() ? -0.9f : 0.9f;
    zombie->TeleportNow(hero->transform()->position() + Engine::Vector3{ahead, 0, 0});
    for (int blow = 0; blow < 3; ++blow) Tap("a", 8);
  }
  ASSERT_TRUE(died) << "hp left " << zombie->MyStats()->hp;
  EXPECT_TRUE(flow->Enemies().empty()) << "off the spawner's live enemies as it starts dying";

  ASSERT_TRUE(StepUntil([&] { return !zombie->gameObject()->activeSelf(); }, 900)) << StateOf(zombie);
  EXPECT_FALSE(handler->IsDying());
  EXPECT_TRUE(Core::PoolManager::Instance()->GetAllInUse(key).empty()) << "back in its pool";
  EXPECT_EQ(bodies + blinks, 1) << "a corpse or a blink, once";
  if (!canLeaveBody) {
    EXPECT_EQ(bodies, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(CorpseAllowed, GrabPlayDeath, ::testing::Bool());

TEST_F(GrabPlay, ABlowOnTheHolderFreesTheVictim) {
  WalkIntoTheZombie();
  // A second zombie behind the hero strikes it.
  Unit* other = w.Spawn("Zombie", hero->transform()->position() - Engine::Vector3{0.9f, 0, 0}, 2, 2);
  w.SettleSpawn(other);
  other->MyController()->SetEnabled(false);
  other->MyCharacterMovement()->ForceFlipToRight();
  auto* dealer = other->GetComponent<Core::Character::UnitCombat>()->MyAttackDealer();
  dealer->SetAttackConfig(Engine::AssetDatabase::Of(w.tw.world()).Load<Core::AttackConfig>("attacks/Zombie_Attack.json"));
  dealer->EnableAttackCollider(0.05f);
  w.tw.Step(4);
  EXPECT_TRUE(hero->Animator()->IsHit || StateOf(hero).find("Hit") != std::string::npos) << StateOf(hero);
  EXPECT_FALSE(Hands(hero)->IsGrappling());
  EXPECT_FALSE(Hands(zombie)->IsPredictedTobeGrappled());
}

// A held victim's hit takes the punch's place in its animation, so a late punch cuts it to a
// frame. Freed by a blow on its holder just after, it is itself again: no hit left standing that
// would keep its mind "taking a beating" while it walks on with its last step.
TEST_F(GrabPlay, AVictimFreedRightAfterAHitCutToAFrameIsNoLongerHit) {
  WalkIntoTheZombie();
  Tap("a", 0);
  ASSERT_TRUE(StepUntil([&] { return StateOf(zombie) == "Hit"; }, 30)) << StateOf(zombie);
  auto* zombieCombat = zombie->GetComponent<Core::Character::UnitCombat>();
  auto* heroCombat = hero->GetComponent<Core::Character::UnitCombat>();
  zombieCombat->SyncNormalizedTime(*heroCombat, 3);  // the punch landing late, as its sync module does
  ASSERT_TRUE(StepUntil([&] { return StateOf(zombie) != "Hit"; }, 2)) << "the hit is over within a frame";
  Unit* other = w.Spawn("Zombie", hero->transform()->position() - Engine::Vector3{0.9f, 0, 0}, 2, 2);
  w.SettleSpawn(other);
  other->MyController()->SetEnabled(false);
  other->MyCharacterMovement()->ForceFlipToRight();
  auto* dealer = other->GetComponent<Core::Character::UnitCombat>()->MyAttackDealer();
  dealer->SetAttackConfig(Engine::AssetDatabase::Of(w.tw.world()).Load<Core::AttackConfig>("attacks/Zombie_Attack.json"));
  dealer->EnableAttackCollider(0.05f);
  ASSERT_TRUE(StepUntil([&] { return !Hands(zombie)->IsPredictedTobeGrappled(); }, 10)) << "the blow frees it";
  ASSERT_TRUE(StepUntil([&] { return StateOf(zombie) == "Idle" || StateOf(zombie) == "Move"; }, 30)) << StateOf(zombie);
  w.tw.Step(2);
  EXPECT_FALSE(zombie->Animator()->IsHit) << StateOf(zombie);
}

TEST_F(GrabPlay, AHeldHeroMashesFreeAndThrowsItsHolderBack) {
  // This zombie's hands take heroes.
  GrappleHandler* zh = Hands(zombie);
  zh->GrappleTypeSingle = GrappleHandler::grappleType::Right;
  zh->MaxGrappleWithAllies = 4;
  zombie->MyCharacterMovement()->ForceFlipToLeft();
  zombie->TeleportNow(hero->transform()->position() + Engine::Vector3{0.6f, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return Hands(hero)->IsGrappled(); }, 30)) << StateOf(zombie);
  EXPECT_EQ(StateOf(zombie), "Grab");
  EXPECT_EQ(StateOf(hero), "Grabbed");
  // Heroes never run out of a hold by time: 24 presses free them.
  const float t0 = Engine::Time::time();
  StepUntil([&] { return Engine::Time::time() - t0 > 2.5f; }, 400);
  EXPECT_TRUE(Hands(hero)->IsGrappled()) << "the hold outlasts its time while nobody mashes";
  for (int i = 0; i < 14 && Hands(hero)->IsPredictedTobeGrappled(); ++i) {
    Tap("a", 1);
    Tap("s", 1);
  }
  EXPECT_FALSE(Hands(hero)->IsPredictedTobeGrappled()) << "mashed free";
  EXPECT_FALSE(zh->IsGrappling());
  EXPECT_TRUE(hero->IsGrabImmune());
  EXPECT_TRUE(hero->IsImmune()) << "the push's immunity outlasts the release";
  EXPECT_EQ(Core::Character::HitStateServices::Count("PushUnit", zombie->UnitName()), 1) << "the holder is pushed away";
}

// A hero lifted overhead by a holder at the back of the floor is held within the stage's depth,
// not over the edge behind it, and lands on the floor when it struggles free.
TEST_F(GrabPlay, AHeroLiftedAtTheBackOfTheFloorIsHeldOverItAndLandsOnIt) {
  GrappleHandler* zh = Hands(zombie);
  zh->GrappleTypeSingle = GrappleHandler::grappleType::Above;
  zh->MaxGrappleWithAllies = 4;
  auto* bounds = Engine::ServiceRegistry::Find<Core::Character::IStageBounds>(hero);
  ASSERT_TRUE(bounds);
  const float back = bounds->DepthMaxZ();
  hero->TeleportNow({hero->transform()->position().x, 0, back - 0.4f});
  w.tw.Step(2);
  // Facing right, the holder's overhead hold reaches behind it, deeper into the picture.
  zombie->TeleportNow(hero->transform()->position() - Engine::Vector3{0.6f, 0, 0});
  zombie->MyCharacterMovement()->ForceFlipToRight();
  ASSERT_TRUE(StepUntil([&] { return Hands(hero)->IsGrappled(); }, 30)) << StateOf(zombie);
  float deepest = -100;
  for (int f = 0; f < 60; ++f) {
    w.tw.Step(1);
    deepest = std::max(deepest, hero->transform()->position().z);
  }
  EXPECT_LE(deepest, back - 0.5f + 1e-3f) << "held over the floor";
  for (int i = 0; i < 14 && Hands(hero)->IsPredictedTobeGrappled(); ++i) {
    Tap("a", 1);
    Tap("s", 1);
  }
  ASSERT_FALSE(Hands(hero)->IsPredictedTobeGrappled()) << "mashed free";
  w.tw.Step(90);
  EXPECT_GT(hero->transform()->position().y, -0.5f) << "on the floor at z " << hero->transform()->position().z;
  EXPECT_FALSE(Engine::Testing::TestWorld::LogContains("inaccesible position"));
}

// The stage camera's lock, as the camera manager gives it.
/// Vava and Zeziz walk into a zombie from either side and hold it together.
struct CoopHold {
  UnitWorld& w;
  Unit* vava = nullptr;
  Unit* zeziz = nullptr;
  Unit* zombie = nullptr;
  void Walk(Unit* hero, float dx) {
    hero->MyController()->AddDirection({dx, 0});
    for (int f = 0; f < 60 && !Hands(hero)->IsGrappling(); ++f) w.tw.Step(1);
    hero->MyController()->AddDirection({0, 0});
  }
  void Spawn(const char* second = "Zeziz") {
    vava = w.Spawn("Vava", {-1.6f, 0, 2}, 1, 2);
    zeziz = w.Spawn(second, {1.6f, 0, 2}, 1, 2);
    zombie = w.Spawn("Zombie", {0, 0, 2}, 2, 2);
    for (Unit* u : {vava, zeziz, zombie}) w.SettleSpawn(u);
    zombie->MyController()->SetEnabled(false);
  }
  /// Another hero placed at `x` comes up from the front of the street, facing the enemy, until
  /// it holds it too.
  Unit* Join(const char* name, float x) {
    Unit* u = w.Spawn(name, {x, 0, 0.9f}, 1, 2);
    if (!u) return nullptr;
    w.SettleSpawn(u);
    if (x < zombie->transform()->position().x)
      u->MyCharacterMovement()->ForceFlipToRight();
    else
      u->MyCharacterMovement()->ForceFlipToLeft();
    u->MyController()->AddDirection({0, 1});
    for (int f = 0; f < 60 && !Hands(u)->IsGrappling(); ++f) w.tw.Step(1);
    u->MyController()->AddDirection({0, 0});
    return u;
  }
};

TEST(CoopGrabPlay, TwoHeroesHoldOneEnemyTogetherAndTheCameraWaits) {
  UnitWorld w;
  auto* camera = w.tw.Create("Camera")->AddComponent<Core::CameraMovement>();
  CoopHold hold{w};
  hold.Spawn();
  Unit* vava = hold.vava;
  Unit* zeziz = hold.zeziz;
  Unit* zombie = hold.zombie;
  hold.Walk(vava, 1);
  ASSERT_TRUE(Hands(vava)->IsGrappling());
  EXPECT_FALSE(camera->LockCamera()) << "one holder is a plain grab";

  // The second hero comes from the other side.
  hold.Walk(zeziz, -1);
  ASSERT_TRUE(Hands(zeziz)->IsGrappling());
  auto* combo = Hands(zombie)->ComboGrab();
  ASSERT_TRUE(combo);
  EXPECT_EQ(combo->comboGrabArgs().Holders().size(), 2u);
  EXPECT_TRUE(camera->LockCamera());
  EXPECT_EQ(Hands(vava)->ComboGrabVariant(), 1) << "the data's variant for the striking hero";
  EXPECT_EQ(Hands(zeziz)->ComboGrabVariant(), 0) << "and for the one holding";
  EXPECT_EQ(Hands(zeziz)->GrabCount(), 2);
  EXPECT_TRUE(vava->transform()->position().x < zombie->transform()->position().x &&
              zeziz->transform()->position().x > zombie->transform()->position().x)
      << "one on either side";
  // Renewals resubscribe nobody twice: one press, one combo attack.
  Hands(vava)->GrappleEnemy(0, true, Core::GrappleAnimationVariant::Variant1, false);
  Hands(zeziz)->GrappleEnemy(0, true, Core::GrappleAnimationVariant::Variant1, false);
  EXPECT_EQ(vava->MyController()->OnControllerMoved.Count(), 1);

  // One lets go: the other holds alone and the camera follows again.
  Hands(vava)->StopGrapple(false);
  EXPECT_FALSE(camera->LockCamera()) << "a combo ended by a release unlocks the camera";
  EXPECT_TRUE(Hands(zeziz)->IsGrappling());
  EXPECT_TRUE(combo->comboGrabArgs().IsNull());
  w.tw.Step(10);
  EXPECT_NEAR(std::abs(zombie->transform()->position().x - zeziz->transform()->position().x), 1.0f, 0.15f)
      << "pulled into place by the lone holder";
}

// A press of A during a co-op hold: both heroes leap and land, the landing slams the enemy once
// however many land, every holder lets go and the camera follows again.
TEST(CoopGrabPlay, APressDuringACoopHoldSlamsTheEnemyOnceAndEndsTheCombo) {
  UnitWorld w;
  w.PlayOn(::Difficulty::Medium);  // the slam's damage as authored
  auto* camera = w.tw.Create("Camera")->AddComponent<Core::CameraMovement>();
  CoopHold hold{w};
  hold.Spawn();
  auto slam = Engine::AssetDatabase::Of(w.tw.world()).Load<Core::AttackConfig>("attacks/Vava_Throw.json");
  ASSERT_TRUE(slam);
  hold.Walk(hold.vava, 1);
  hold.Walk(hold.zeziz, -1);
  ASSERT_EQ(Hands(hold.zeziz)->GrabCount(), 2);
  ASSERT_TRUE(camera->LockCamera());
  auto* combo = Hands(hold.zombie)->ComboGrab();

  hold.vava->MyController()->AddMove(Core::Character::MoveType::A, true, false);
  EXPECT_TRUE(Hands(hold.zombie)->IsInComboGrabAttack) << "the press starts the combo attack at once";
  EXPECT_TRUE(hold.vava->IsImmune() && hold.zeziz->IsImmune());
  Hands(hold.zombie)->BreakFromGrapple();
  EXPECT_TRUE(Hands(hold.vava)->IsGrappling()) << "no freeing the victim during the combo attack";

  std::set<std::string> seen;
  auto landing = [&] {
    return StateOf(hold.vava).find("_Land") != std::string::npos || StateOf(hold.zeziz).find("_Land") != std::string::npos;
  };
  float hpBeforeLanding = -1;
  for (int f = 0; f < 90 && (Hands(hold.vava)->IsGrappling() || Hands(hold.zeziz)->IsGrappling()); ++f) {
    const float hp = hold.zombie->MyStats()->hp;
    w.tw.Step(1);
    if (hpBeforeLanding < 0 && landing()) hpBeforeLanding = hp;
    seen.insert(StateOf(hold.vava));
    seen.insert(StateOf(hold.zeziz));
  }
  EXPECT_TRUE(seen.count("Vava_A_121_DoubleGrab") && seen.count("Vava_A_121_DoubleGrab_Land"));
  EXPECT_TRUE(seen.count("Zeziz_A_121_DoubleGrab_Land"));
  EXPECT_FALSE(Hands(hold.vava)->IsGrappling());
  EXPECT_FALSE(Hands(hold.zeziz)->IsGrappling());
  ASSERT_GE(hpBeforeLanding, 0);
  w.tw.Step(2);
  EXPECT_FLOAT_EQ(hpBeforeLanding - hold.zombie->MyStats()->hp, slam->Damage()) << "one slam for two landings";
  EXPECT_TRUE(combo->comboGrabArgs().IsNull());
  EXPECT_FALSE(Hands(hold.zombie)->IsInComboGrabAttack);
  EXPECT_FALSE(camera->LockCamera()) << "the slam ends the combo and the camera follows again";
  w.tw.Step(30);
  for (Unit* h : {hold.vava, hold.zeziz}) {
    EXPECT_FALSE(h->IsImmune()) << h->UnitName() << ": the combo's immunity ends with it";
    EXPECT_FALSE(h->MyCharacterMovement()->FlipLock) << h->UnitName();
    EXPECT_FALSE(Hands(h)->IsInComboGrabAttack) << h->UnitName();
  }
}

// A third hero joins a co-op hold: a set of heroes the data has no combo for is logged and
// held as plain grabs; a set whose combo names a forced pair that is not all there is logged
// and laid out without the swap. Only the heroes of the combo in place listen for its press,
// and none once the victim is gone.
TEST(CoopGrabPlay, AThirdHolderTheDataCannotPlaceIsLogged) {
  struct Case {
    const char* third;
    const char* second;
    bool combo;
    std::vector<const char*> logged;
  } cases[] = {
      {"Vedade", "Zeziz", false, {"No combo for multi grab found, characters:", "LiuVedade"}},
      // Two of the same hero match the three-hero combo, whose forced pair wants Zeziz.
      {"Vava", "VuzeDad", true, {"Opposing unit was null, opposing character: Zeziz", "attacker: Vava"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.third);
    UnitWorld w;
    auto* camera = w.tw.Create("Camera")->AddComponent<Core::CameraMovement>();
    CoopHold hold{w};
    hold.Spawn(c.second);
    ASSERT_TRUE(hold.vava && hold.zeziz && hold.zombie);
    hold.Walk(hold.vava, 1);
    hold.Walk(hold.zeziz, -1);
    ASSERT_EQ(Hands(hold.zeziz)->GrabCount(), 2);
    for (const char* line : c.logged) ASSERT_FALSE(Engine::Testing::TestWorld::LogContains(line)) << line;

    Unit* third = hold.Join(c.third, -0.5f);
    ASSERT_TRUE(third && Hands(third)->IsGrappling()) << (third ? StateOf(third) : "");
    EXPECT_EQ(Hands(third)->GrabCount(), 3);
    for (const char* line : c.logged) EXPECT_TRUE(Engine::Testing::TestWorld::LogContains(line)) << line;
    auto* combo = Hands(hold.zombie)->ComboGrab();
    EXPECT_EQ(!combo->comboGrabArgs().IsNull(), c.combo);
    EXPECT_EQ(camera->LockCamera(), c.combo);
    for (Unit* h : {hold.vava, hold.zeziz, third}) EXPECT_TRUE(Hands(h)->IsGrappling()) << h->UnitName();
    auto listeners = [](Unit* u) { return u->MyController()->OnControllerMoved.Count(); };
    for (Unit* h : {hold.vava, hold.zeziz, third}) EXPECT_EQ(listeners(h), c.combo ? 1u : 0u) << h->UnitName();

    // Vava lets go of the three; the other two renew and are laid out as a pair.
    Hands(hold.vava)->StopGrapple(false);
    EXPECT_EQ(listeners(hold.vava), 0u) << "a holder leaving three drops its listener";
    Hands(hold.zeziz)->GrappleEnemy(0, true, Core::GrappleAnimationVariant::Variant1, false);
    ASSERT_FALSE(combo->comboGrabArgs().IsNull());
    ASSERT_EQ(combo->comboGrabArgs().Holders().size(), 2u);
    for (Unit* h : {hold.zeziz, third}) EXPECT_EQ(listeners(h), 1u) << h->UnitName();
    hold.vava->MyController()->AddMove(Core::Character::MoveType::A, true, false);
    EXPECT_FALSE(Hands(hold.zombie)->IsInComboGrabAttack) << "a former holder's press is its own";

    // The victim goes with its combo laid out: nobody keeps a listener into it.
    w.tw.world().Destroy(hold.zombie->gameObject());
    w.tw.Step(2);
    for (Unit* h : {hold.vava, hold.zeziz, third}) {
      EXPECT_EQ(listeners(h), 0u) << h->UnitName();
      h->MyController()->AddMove(Core::Character::MoveType::A, true, false);
    }
    w.tw.Step(2);
  }
}

// The data holds a second combo for Zeziz and Vava, with other variants, before or after the
// authored one: the later of the two is played.
TEST(CoopGrabPlay, OfTwoCombosForTheSameHeroesTheLaterIsPlayed) {
  struct Case {
    const char* what;
    bool after;
    int vavaVariant, zezizVariant;
  } cases[] = {{"another before it", false, 1, 0}, {"another after it", true, 3, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UnitWorld w;
    using namespace Ombrak::MultipleGrab;
    auto data = Engine::AssetDatabase::Of(w.tw.world()).Load<MultipleGrabGlobalData>("characters/common/MultipleGrab.json");
    ASSERT_TRUE(data);
    auto authored = std::find_if(data->Data.begin(), data->Data.end(), [](const ComboInfo& combo) {
      auto has = [&](Character who) {
        return std::any_of(combo.Infos.begin(), combo.Infos.end(), [&](auto& i) { return i.Character == who; });
      };
      return combo.Infos.size() == 2 && has(Character::Zeziz) && has(Character::Vava);
    });
    ASSERT_NE(authored, data->Data.end());
    ComboInfo other = *authored;
    for (CharacterComboInfo& i : other.Infos) i.AnimationVariant += 2;
    data->Data.insert(c.after ? data->Data.end() : data->Data.begin(), other);
    CoopHold hold{w};
    hold.Spawn();
    hold.Walk(hold.vava, 1);
    hold.Walk(hold.zeziz, -1);
    ASSERT_EQ(Hands(hold.zeziz)->GrabCount(), 2);
    EXPECT_EQ(Hands(hold.vava)->ComboGrabVariant(), c.vavaVariant);
    EXPECT_EQ(Hands(hold.zeziz)->ComboGrabVariant(), c.zezizVariant);
  }
}

// Three heroes on one enemy, whose combo wants Zeziz and Vava on either side of it: Zeziz
// joining on Vava's side sends Vava round to the other; joining across from it moves nobody over.
TEST(CoopGrabPlay, AThirdHeroOnItsPartnersSideSendsThePartnerRound) {
  struct Case {
    const char* what;
    float thirdX;
    bool vavaRight;
  } cases[] = {{"on Vava's side", -0.5f, true}, {"across from Vava", 0.5f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UnitWorld w;
    CoopHold hold{w};
    hold.Spawn("VuzeDad");  // Vava and VuzeDad first, from either side
    hold.Walk(hold.vava, 1);
    hold.Walk(hold.zeziz, -1);
    ASSERT_EQ(Hands(hold.vava)->GrabCount(), 2);
    ASSERT_LT(hold.vava->transform()->position().x, hold.zombie->transform()->position().x);
    Unit* zeziz = hold.Join("Zeziz", c.thirdX);
    ASSERT_TRUE(zeziz && Hands(zeziz)->GrabCount() == 3);
    const Engine::Vector3 p = hold.zombie->transform()->position();
    const float vavaSide = hold.vava->transform()->position().x - p.x;
    EXPECT_NEAR(std::abs(vavaSide), 0.9f, 1e-3f) << "at its place in the combo";
    EXPECT_EQ(vavaSide > 0, c.vavaRight);
    EXPECT_EQ(hold.vava->MyCharacterVisual()->LooksLeft(), c.vavaRight) << "facing the enemy";
    EXPECT_NEAR(hold.vava->transform()->position().z, p.z - 0.3f, 1e-3f);
    EXPECT_EQ(zeziz->transform()->position().x > p.x, c.thirdX > 0) << "the newest stays on its side";
  }
}

}  // namespace

namespace {

// A prop's handler held by a hero: the first hold and a renewal without a time last until the
// prop is let go; a renewal with a time of its own keeps that time.
TEST(PropHold, APropIsHeldUntilReleasedAndARenewalKeepsAGivenTime) {
  UnitWorld w;
  Unit* vava = w.Spawn("Vava", {0, 0, 2}, 1, 2);
  w.SettleSpawn(vava);
  Engine::GameObject* prop = w.tw.Create("Crate");
  prop->transform()->SetPosition({0.8f, 0, 2});
  prop->SetActive(false);
  auto* item = prop->AddComponent<GrappleHandler>();
  item->IsItem = true;
  item->multipleGrabGlobalData = Engine::AssetDatabase::Of(w.tw.world())
                                     .Load<Ombrak::MultipleGrab::MultipleGrabGlobalData>("characters/common/MultipleGrab.json");
  prop->SetActive(true);
  GrappleHandler* hands = Hands(vava);
  hands->SetEnemyToGrapple(item);  // as a carried prop offers itself to the hero who uses it
  hands->GrappleEnemy(0, true, Core::GrappleAnimationVariant::Variant1, false);
  ASSERT_TRUE(hands->IsGrappling());
  const double now = Engine::Time::time();
  EXPECT_DOUBLE_EQ(item->breakFromGrappleTime - now, GrappleHandler::ItemHoldTime);
  struct Renewal {
    float time;
    double held;
  };
  for (const Renewal r : {Renewal{3, 3}, Renewal{0, GrappleHandler::ItemHoldTime}, Renewal{-1, GrappleHandler::ItemHoldTime}}) {
    hands->GrappleEnemy(r.time, true, Core::GrappleAnimationVariant::Variant1, false);
    EXPECT_NEAR(item->breakFromGrappleTime - Engine::Time::time(), r.held, 1e-3) << "renewed with " << r.time;
  }
  w.tw.StepSeconds(6);
  EXPECT_TRUE(hands->IsGrappling()) << "held on after a renewal without a time";
  hands->StopGrapple(false);
  EXPECT_TRUE(item->LiveAttackers().empty());
}

}  // namespace

// The thrown enemy flies as a hitbox of the throw's attack, on the thrower's side: whichever way it
// faces, it strikes an enemy standing beyond it once, takes that blow back itself, and its window
// then closes. The holder turns away from the push and throws the way it then faces.
struct ThrowIntoAnother : GrabPlay, ::testing::WithParamInterface<const char*> {};

TEST_P(ThrowIntoAnother, StrikesAnEnemyBeyondOnceAndTakesTheBlowBack) {
  const float way = std::string(GetParam()) == "rightArrow" ? -1.f : 1.f;
  Unit* other = w.Spawn("Zombie", {}, 2, 2);
  w.SettleSpawn(other);
  other->MyController()->SetEnabled(false);
  other->GetComponent<Engine::BT::BehaviorTree>()->SetEnabled(false);
  WalkIntoTheZombie();
  other->TeleportNow(hero->transform()->position() + Engine::Vector3{way * 3.f, 0, 0});
  w.tw.Step(2);
  auto projectile = Engine::AssetDatabase::Of(w.tw.world()).Load<Core::AttackConfig>("attacks/Vava_ThrownEnemy.json");
  auto* heroCombat = hero->GetComponent<Core::Character::UnitCombat>();
  auto* flyer = zombie->GetComponent<Core::Character::UnitCombat>();
  auto* flying = flyer->MyAttackDealer();
  auto* struck = other->GetComponent<Core::Character::UnitCombat>();
  const float heroHp = hero->MyStats()->hp;
  float otherHp = other->MyStats()->hp;

  Press(GetParam());
  Tap("a", 0);
  Release(GetParam());
  ASSERT_TRUE(StepUntil([&] { return flying->externalUser() != nullptr; }, 40)) << "never became a flying hitbox";
  EXPECT_EQ(flying->externalUser(), heroCombat);
  EXPECT_EQ(flying->AttackConfig(), projectile);
  EXPECT_TRUE(flying->ColliderOn());

  int blows = 0;
  std::shared_ptr<Core::AttackInstance> blow, impact;
  for (int f = 0; f < 150; ++f) {
    w.tw.Step(1);
    if (other->MyStats()->hp < otherHp) {
      ++blows;
      otherHp = other->MyStats()->hp;
      blow = struck->ReceivedAttack();
    }
    if (auto r = flyer->ReceivedAttack(); r && r->AttackConfig() == projectile) impact = r;
  }
  EXPECT_EQ(blows, 1) << "struck once";
  ASSERT_TRUE(blow);
  EXPECT_EQ(blow->AttackConfig(), projectile);
  EXPECT_EQ(blow->Attacker(), flying);
  ASSERT_TRUE(impact) << "the flyer takes its blow back";
  EXPECT_EQ(impact->Attacker(), flying);
  EXPECT_FLOAT_EQ(hero->MyStats()->hp, heroHp) << "the thrower's side is never struck";
  EXPECT_EQ(flying->externalUser(), nullptr);
  EXPECT_FALSE(flying->ColliderOn());
}

INSTANTIATE_TEST_SUITE_P(EitherWay, ThrowIntoAnother, ::testing::Values("rightArrow", "leftArrow"));
