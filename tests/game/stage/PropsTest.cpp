// Stage1's props on the real scene and content: obstacles broken by blows and by the screen-wide
// super (each drops once, off-screen ones untouched), the trash can carried and thrown, the
// treasure case opened once for points and a weighted pick-up (and again after resets, at other
// paces, up to its spawns), what a breakable prop counts as a blow, the sparking wire, blades
// thrown by either hero, the map's placed pick-ups, the weighted choice of a spawner and the
// finishing-blow slow-down.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/input/ScriptedInput.h"
#include "engine/loading/SceneBuilder.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/time/Time.h"
#include "game/audio/AudioClips.h"
#include "game/audio/SoundManager.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterSO.h"
#include "game/character/Controller.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/AttackConfig.h"
#include "game/character/CharacterTemplate.h"
#include "game/character/Unit.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/CombatServices.h"
#include "game/combat/GrappleHandler.h"
#include "game/combat/RandomCritical.h"
#include "game/character/UnitCombat.h"
#include "game/combat/weapons/ItemSO.h"
#include "game/combat/weapons/WeaponManager.h"
#include "game/core/pools/PoolManager.h"
#include "game/progression/PointsCounter.h"
#include "game/stage/CameraMovement.h"
#include "game/stage/GameManager.h"
#include "game/stage/ItemManager.h"
#include "game/stage/ObstaclesManager.h"
#include "game/stage/StageSectionSO.h"
#include "game/stage/props/Activators.h"
#include "game/stage/props/Actions.h"
#include "game/stage/props/CarriedProps.h"
#include "game/stage/props/InteractiveObject.h"
#include "game/stage/props/MapSpawners.h"
#include "game/stage/props/Obstacle.h"
#include "tests/game/stage/PropFixtures.h"
#include "tests/game/stage/StageFixtures.h"

using Core::GameManager;
using namespace StageTesting;

namespace {

// The street's extra props for these tests (two blades and a sparking wire), built into the
// loaded Stage1 and switched off until a test puts one down.
Engine::GameObject* StreetProp(StageWorld& w, const std::string& name) {
  if (!w.world().Find("SparkingWire")) {
    auto& db = Engine::AssetDatabase::Of(w.world());
    const auto built = Engine::SceneBuilder::BuildScene(db, "tests/scenes/StreetProps.json", w.world().GetSceneByName("Stage1"));
    EXPECT_TRUE(built.ok);
    EXPECT_EQ(built.errors, 0u);
    for (Engine::GameObject* root : built.roots) {
      w.world().WakeTree(root);
      root->SetActive(false);
    }
  }
  for (auto* o : w.world().FindObjectsOfType<Core::InteractiveObject>(true))
    if (o->gameObject()->name() == name) return o->gameObject();
  return nullptr;
}

// Puts a prop down afresh at (x, z): switched off and on, it comes back reset, at rest.
void PutDown(Engine::GameObject* prop, float x, float z) {
  prop->SetActive(false);
  prop->transform()->SetPosition({x, Core::InteractiveObject::GroundY, z});
  prop->SetActive(true);
}

struct Props : ::testing::Test {
  StageWorld w;
  GameManager* gm = nullptr;
  Engine::Keyboard* keys = nullptr;
  void SetUp() override {
    keys = Engine::ScriptedInput::Of(w.world()).AddKeyboard();
    ASSERT_TRUE(w.LoadStage("Stage1"));
    gm = w.world().FindObjectOfType<GameManager>();
    ASSERT_TRUE(gm);
    ASSERT_TRUE(w.tw.StepUntil([&] { return gm->InPlay && Hero(); }, 120));
    // The stage-start reset left the camera at half its width; it slides to the hero.
    w.tw.StepSeconds(1.5);
  }
  Core::Character::Unit* Hero() const { return gm->Slots()[0]->Unit(); }
  void Put(float x, float z) {
    Hero()->MyCharacterMovement()->TeleportTo({x, Hero()->transform()->position().y, z}, false);
  }
  std::set<std::string> heard;
  // What the sound manager plays now joins `heard`.
  void Listen() {
    auto* sound = Engine::ServiceRegistry::Find<Core::Audio::SoundManager>(nullptr);
    if (!sound) return;
    for (auto* c : sound->PlayingClips()) heard.insert(Core::Audio::AudioClips::PathOf(w.world(), c->Clip().get()));
  }
  void Tap(const char* key) {
    Engine::ScriptedInput::Of(w.world()).Press(keys, key);
    w.tw.Step(2);
    Engine::ScriptedInput::Of(w.world()).Release(keys, key);
    w.tw.Step(2);
    Listen();
  }
  // The hero taps the attack (and pick-up) button until `done` holds.
  bool TapAUntil(const std::function<bool()>& done, int frames = 120) {
    return w.tw.StepUntil(
        [&] {
          if (done()) return true;
          Tap("a");
          return false;
        },
        frames);
  }
  // Standing on the prop, the hero taps the pick-up button until it is in his hand.
  bool TakeInHand(Core::InteractiveObject* prop) {
    return StageTesting::TakeInHand(w, Hero(), prop, [&] { Tap("a"); });
  }
};

TEST_F(Props, TheScreenWideSuperBreaksTheVisibleObstaclesOnceAndLeavesTheOthers) {
  const auto barrels = Obstacles(w.world(), "Barrel"), crates = Obstacles(w.world(), "Crate");
  ASSERT_EQ(barrels.size(), 2u);
  ASSERT_EQ(crates.size(), 2u);
  ASSERT_EQ(gm->ObstaclesManager()->obstacles.size(), 6u) << "the manager gathered the stage's obstacles, the coffins too";
  const size_t chickens = InUse(w.world(), "items/Chicken.json");
  // The super calls twice before the break effect has streamed in: the broken barrel is still
  // active the second time, and drops nothing more.
  Core::CombatServices::DealDamageToAllObstaclesInstant(Hero(), 5);
  EXPECT_TRUE(barrels[0]->IsDestroyed());
  Core::CombatServices::DealDamageToAllObstaclesInstant(Hero(), 5);
  ASSERT_TRUE(w.tw.StepUntil([&] { return !barrels[0]->gameObject()->activeSelf(); }, 120)) << "it goes with its effect";
  EXPECT_EQ(InUse(w.world(), "items/Chicken.json"), chickens + 1) << "one chicken, not one per hit";
  EXPECT_EQ(barrels[1]->HP, 2) << "off screen";
  EXPECT_EQ(crates[1]->HP, 1) << "off screen";
  EXPECT_TRUE(barrels[1]->gameObject()->activeSelf());
}

TEST_F(Props, ASecondDelayedScreenDamageReplacesTheFirstAndLandsAThirdOfItsDelayLater) {
  Core::Obstacle* barrel = Obstacles(w.world(), "Barrel").front();
  gm->ObstaclesManager()->DealDamageToAllObstacles(1, 3, Hero());
  w.tw.StepSeconds(0.5);
  gm->ObstaclesManager()->DealDamageToAllObstacles(1, 3, Hero());
  w.tw.StepSeconds(0.9);
  EXPECT_EQ(barrel->HP, 2) << "the first was dropped, the second not due yet";
  w.tw.StepSeconds(0.2);
  EXPECT_EQ(barrel->HP, 1) << "one hit only";
  w.tw.StepSeconds(2);
  EXPECT_EQ(barrel->HP, 1);
}

TEST_F(Props, TheHerosBlowsBreakTheBarrelWhichLeavesAChickenOnTheStreet) {
  Core::Obstacle* barrel = Obstacles(w.world(), "Barrel").front();
  const Engine::Vector3 at = barrel->transform()->position();
  const size_t chickens = InUse(w.world(), "items/Chicken.json");
  Put(at.x - 0.9f, at.z);
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        Listen();
        if (!barrel->gameObject()->activeSelf()) return true;
        Tap("a");
        return false;
      },
      400));
  EXPECT_EQ(InUse(w.world(), "items/Chicken.json"), chickens + 1);
  EXPECT_TRUE(heard.count("Crate_Break")) << "the break effect's own sound";
}

TEST_F(Props, TheCoffinOpensAndLetsItsGhoulOutLaterWhileTheCrateReleasesItsOneAtOnce) {
  struct Case {
    const char* name;
    float delay;  // from the break to the ghoul
    bool staysOpen;
  };
  for (const Case& k : {Case{"Crate", 0, false}, Case{"Coffin", Core::Obstacle::GhoulCoffinDelay, true}}) {
    SCOPED_TRACE(k.name);
    Core::Obstacle* box = Obstacles(w.world(), k.name).front();
    ASSERT_FALSE(box->enemyDrop.empty());
    const Core::Stages::EnemySpawn& entry = box->enemyDrop.front().spawn;
    Engine::Vector3 at = box->transform()->position();
    Engine::Vector3 out = at + entry.spawnPoint;
    auto ghoul = [&]() -> Core::Character::Unit* {
      for (auto* e : gm->Spawner()->Enemies()) {
        const Engine::Vector3 p = e->transform()->position();
        if (std::abs(p.x - out.x) < 0.05f && std::abs(p.z - out.z) < 0.05f) return e;
      }
      return nullptr;
    };
    ASSERT_FALSE(ghoul());
    // The hero's blows, one press every few frames, watched frame by frame; he follows a crate
    // his blows push along.
    ASSERT_TRUE(BreakWithBlows(w, keys, Hero(), box));
    const float brokeAt = Engine::Time::time();
    at = box->transform()->position();
    out = at + entry.spawnPoint;
    Core::Character::Unit* out1 = nullptr;
    ASSERT_TRUE(w.tw.StepUntil([&] { return (out1 = ghoul()) != nullptr; }, 200));
    EXPECT_NEAR(Engine::Time::time() - brokeAt, k.delay, 1.5f / 60);
    ASSERT_TRUE(out1->Animator());
    EXPECT_EQ(out1->Animator()->SpawnVariant, entry.spawnVariant);
    // The coffin's second ghoul wants two heroes: one plays.
    w.tw.StepSeconds(0.5);
    for (size_t i = 1; i < box->enemyDrop.size(); ++i)
      for (auto* e : gm->Spawner()->Enemies()) {
        const Engine::Vector3 p = e->transform()->position(), q = at + box->enemyDrop[i].spawn.spawnPoint;
        EXPECT_FALSE(std::abs(p.x - q.x) < 0.05f && std::abs(p.z - q.z) < 0.05f) << "entry " << i;
      }
    EXPECT_EQ(box->gameObject()->activeSelf(), k.staysOpen);
    if (k.staysOpen) {
      EXPECT_FALSE(box->IsEnabled()) << "open, it is no obstacle any more";
      ASSERT_TRUE(box->thisHitBoxInParent.Get());
      EXPECT_FALSE(box->thisHitBoxInParent.Get()->activeSelf()) << "its lid is off";
    }
    out1->QuickStartDying();
    w.tw.StepSeconds(1);
  }
}

TEST_F(Props, TheSarcophagusLetsOneZombieClimbOutWhenBrokenAndPullingItsLidAfterBringsNoSecond) {
  const auto boxes = Obstacles(w.world(), "Sarcophagus");
  ASSERT_EQ(boxes.size(), 1u);
  Core::Obstacle* box = boxes[0];
  auto* spawn = box->GetComponent<Core::SpawnOn>();
  ASSERT_TRUE(spawn && spawn->isGhoulCoffin);
  ASSERT_TRUE(box->enemyDrop.empty()) << "what climbs out is the spawner's";
  const Engine::Vector3 at = box->transform()->position();
  const Engine::Vector3 out = at + spawn->offset;
  const size_t before = gm->Spawner()->Enemies().size();
  Core::Character::Unit* zombie = nullptr;
  auto climbedOut = [&] {
    for (auto* e : gm->Spawner()->Enemies()) {
      const Engine::Vector3 p = e->transform()->position();
      if (std::abs(p.x - out.x) < 0.05f && std::abs(p.z - out.z) < 0.05f) zombie = e;
    }
    return zombie != nullptr;
  };
  // The hero's blows crack it open.
  ASSERT_TRUE(BreakWithBlows(w, keys, Hero(), box));
  const float brokeAt = Engine::Time::time();
  // Its break completes once the crack's effect has streamed in; the zombie follows later.
  ASSERT_TRUE(w.tw.StepUntil([&] { return spawn->used; }, 60));
  const float openedAt = Engine::Time::time();
  EXPECT_LT(openedAt - brokeAt, 0.5f);
  ASSERT_TRUE(w.tw.StepUntil(climbedOut, 200));
  EXPECT_NEAR(Engine::Time::time() - openedAt, Core::SpawnOn::GhoulCoffinDelay, 1.5f / 60);
  ASSERT_TRUE(zombie->Animator());
  EXPECT_EQ(zombie->Animator()->SpawnVariant, Core::Character::SpawnVariants::FromGround);
  EXPECT_NEAR(zombie->transform()->position().y, out.y, 0.01f) << "at the prop's height plus the offset";
  EXPECT_EQ(spawn->spawnedObjects, 0) << "a coffin does not count what it lets out";
  EXPECT_TRUE(box->gameObject()->activeSelf()) << "it stands open";
  EXPECT_EQ(gm->Spawner()->Enemies().size(), before + 1);
  // Pulling at the open lid with the pick-up button lets nothing more out.
  Put(at.x, at.z);
  for (int i = 0; i < 5; ++i) Tap("a");
  w.tw.StepSeconds(Core::SpawnOn::GhoulCoffinDelay + 0.5f);
  EXPECT_EQ(gm->Spawner()->Enemies().size(), before + 1);
}

TEST_F(Props, ThePowerBoxGivesCriticalBlowsAndIsPutAwayAMomentLater) {
  auto* box = Named<Core::InteractiveObject>(w.world(), "PowerBox");
  ASSERT_TRUE(box);
  auto* later = box->GetComponent<Core::EventAction>();
  ASSERT_TRUE(later && later->use.ListenerCount() > 0) << "the scene binds what comes after";
  Core::AttackDealer* dealer = Hero()->MyCombat()->MyAttackDealer();
  ASSERT_TRUE(dealer);
  // No lucky critical roll: what turns it on here is the box.
  auto* crit = Hero()->gameObject()->GetComponent<Core::RandomCritical>();
  ASSERT_TRUE(crit);
  crit->DisableCritical(dealer);
  ASSERT_FALSE(dealer->IsCriticalDamage());
  const Engine::Vector3 at = box->transform()->position();
  Put(at.x, at.z);
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        if (Engine::Testing::TestWorld::LogContains("Have Critical Strike")) return true;
        Tap("a");
        return false;
      },
      120));
  const float usedAt = Engine::Time::time();
  EXPECT_TRUE(dealer->IsCriticalDamage());
  EXPECT_TRUE(box->gameObject()->activeSelf()) << "it waits before it goes";
  ASSERT_TRUE(w.tw.StepUntil([&] { return !box->gameObject()->activeSelf(); }, 120));
  EXPECT_NEAR(Engine::Time::time() - usedAt, later->timeDelay, 4.5f / 60) << "within the frames of the press";
}

TEST_F(Props, TheTrashCanIsPickedUpCannotBeBrokenWhileHeldAndIsThrownTheWayTheHeroFaces) {
  auto* can = Named<Core::InteractiveObject>(w.world(), "TrashCan");
  ASSERT_TRUE(can);
  auto* carry = can->GetComponent<Core::PickAndThrow>();
  auto* breakable = can->GetComponent<Core::Destroyable>();
  ASSERT_TRUE(carry && breakable);
  // Standing on it, the pick-up button takes it into the hand.
  ASSERT_TRUE(TakeInHand(can));
  EXPECT_EQ(carry->tempUnit.Get(), Hero());
  EXPECT_EQ(Hero()->Weapons()->GetWeapon(Core::Character::MoveType::A), carry->AsWeapon());
  EXPECT_FALSE(breakable->Active()) << "it cannot be broken while held";
  EXPECT_TRUE(can->transform()->IsChildOf(Hero()->transform()));
  // The attack throws it to the right, where the hero looks.
  w.tw.Step(30);
  const float x0 = can->transform()->position().x;
  ASSERT_TRUE(TapAUntil([&] { return can->hasSpeed; }));
  EXPECT_FALSE(can->transform()->IsChildOf(Hero()->transform()));
  EXPECT_FALSE(carry->Active()) << "thrown: it cannot be picked up again until reset";
  EXPECT_FALSE(breakable->Active()) << "nor broken";
  EXPECT_EQ(carry->Uses(), 0);
  EXPECT_EQ(Hero()->Weapons()->GetWeapon(Core::Character::MoveType::A), nullptr) << "the slot is empty again";
  w.tw.Step(10);
  EXPECT_GT(can->transform()->position().x, x0 + 1);
  carry->Use(Hero());
  EXPECT_FALSE(can->transform()->IsChildOf(Hero()->transform())) << "a thrown prop is not taken again";
}

TEST_F(Props, TheGuardDropsTheCarriedTrashCanWhichFallsToTheFloorAndCanBeBrokenAgain) {
  auto* can = Named<Core::InteractiveObject>(w.world(), "TrashCan");
  ASSERT_TRUE(can);
  auto* carry = can->GetComponent<Core::PickAndThrow>();
  auto* breakable = can->GetComponent<Core::Destroyable>();
  const Engine::Vector3 at = can->transform()->position();
  ASSERT_TRUE(TakeInHand(can));
  ASSERT_FALSE(breakable->Active());
  w.tw.Step(30);
  Engine::ScriptedInput::Of(w.world()).Press(keys, "f");
  ASSERT_TRUE(w.tw.StepUntil([&] { return !carry->used; }, 30)) << "the guard lets go of it";
  Engine::ScriptedInput::Of(w.world()).Release(keys, "f");
  EXPECT_FALSE(can->transform()->IsChildOf(Hero()->transform()));
  EXPECT_EQ(Hero()->Weapons()->GetWeapon(Core::Character::MoveType::A), nullptr);
  EXPECT_TRUE(can->gravityDrop) << "it falls from above the hero's head";
  EXPECT_GT(can->transform()->position().y, 1.5f);
  // The hero steps aside: the guard's own blow would break it as it falls through.
  Put(at.x - 3, at.z);
  ASSERT_TRUE(w.tw.StepUntil([&] { return !can->hasSpeed; }, 240)) << "it lands";
  EXPECT_NEAR(can->transform()->position().y, Core::InteractiveObject::GroundY, 0.3f);
  EXPECT_TRUE(breakable->Active()) << "lying again, blows break it";
  EXPECT_TRUE(carry->Active());
  EXPECT_TRUE(can->gameObject()->activeSelf());
  // Beside it, the hero's blows break it.
  const Engine::Vector3 now = can->transform()->position();
  Put(now.x - 0.9f, now.z);
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        if (!can->gameObject()->activeSelf() || carry->used) return true;
        Tap("a");
        return false;
      },
      240));
  EXPECT_FALSE(carry->used);
  EXPECT_FALSE(can->gameObject()->activeSelf());
}

// The can's hitbox answers for its thrower's slot: the blow it lands scores for the hero. Lying
// on the street, taken by nobody, it answers for no slot.
TEST_F(Props, AThrownTrashCanHurtsTheEnemyItFliesIntoOnce) {
  auto* can = Named<Core::InteractiveObject>(w.world(), "TrashCan");
  ASSERT_TRUE(can);
  Core::ObjectAttackDealer* hitbox = can->GetComponent<Core::PickAndThrow>()->dealer.Get();
  ASSERT_TRUE(hitbox);
  EXPECT_EQ(hitbox->MyPlayerSlot(), nullptr) << "nobody's can";
  ASSERT_TRUE(TakeInHand(can));
  w.tw.Step(30);
  // A zombie of the game's template stands in the throw's path, its mind off.
  auto zombieTemplate = Engine::AssetDatabase::Of(w.world())
                            .Load<Core::Character::CharacterTemplate>("characters/templates/Zombie.template.json");
  ASSERT_TRUE(zombieTemplate);
  const Engine::Vector3 hero = Hero()->transform()->position();
  Core::Character::Unit* zombie = zombieTemplate->Instantiate(w.world(), hero + Engine::Vector3{2.5f, 0, 0}, 2);
  ASSERT_TRUE(zombie);
  ASSERT_TRUE(w.tw.StepUntil([&] { return !zombie->IsImmune(); }, 120)) << "past its spawn";
  zombie->MyController()->SetEnabled(false);
  zombie->TeleportNow(Hero()->transform()->position() + Engine::Vector3{2.5f, 0, 0});
  w.tw.Step(2);
  const float hp0 = zombie->MyStats()->hp;
  auto impact = Engine::AssetDatabase::Of(w.world()).Load<Core::AttackConfig>("attacks/Prop_Impact.json");
  ASSERT_TRUE(impact);
  const int points0 = gm->Slots()[0]->Points()->points;
  ASSERT_TRUE(TapAUntil([&] { return can->hasSpeed; }));
  ASSERT_TRUE(w.tw.StepUntil([&] { return zombie->MyStats()->hp < hp0; }, 60)) << "struck in its flight";
  const float hp1 = zombie->MyStats()->hp;
  EXPECT_NEAR(hp0 - hp1, impact->Damage(), impact->Damage() * 0.5f) << "the prop's own blow";
  auto* combat = zombie->GetComponent<Core::Character::UnitCombat>();
  ASSERT_TRUE(combat && combat->enemyAttackInstance);
  EXPECT_EQ(combat->enemyAttackInstance->AttackConfig(), impact);
  EXPECT_EQ(combat->enemyAttackInstance->Attacker(), hitbox);
  EXPECT_EQ(hitbox->MyPlayerSlot(), gm->Slots()[0].get()) << "the thrower's slot";
  EXPECT_GT(gm->Slots()[0]->Points()->points, points0) << "the blow scores for the hero";
  w.tw.Step(30);
  EXPECT_EQ(zombie->MyStats()->hp, hp1) << "one blow for the one contact";
}

TEST_F(Props, AThrownTrashCanBreaksOnceItFliesPastTheArenaBorderOutOfThePicture) {
  auto* can = Named<Core::InteractiveObject>(w.world(), "TrashCan");
  auto* cam = w.world().FindObjectOfType<Core::CameraMovement>();
  ASSERT_TRUE(can && cam);
  std::vector<std::string> borders;
  float xWhenRaised = 0;
  can->onBorderCollision += Engine::Callback<Core::AttackDealer*>::Lambda(this, [&](Core::AttackDealer* d) {
    borders.push_back(d ? d->gameObject()->name() : "none");
    xWhenRaised = can->transform()->position().x;
  });
  ASSERT_TRUE(TakeInHand(can));
  w.tw.Step(30);
  ASSERT_TRUE(TapAUntil([&] { return can->hasSpeed; }));
  ASSERT_TRUE(w.tw.StepUntil([&] { return !can->gameObject()->activeSelf(); }, 300)) << "it breaks out there";
  ASSERT_EQ(borders, std::vector<std::string>{"RightBorder"}) << "once, with the border it flew through";
  EXPECT_GT(xWhenRaised, cam->GetRightXPos()) << "only once out of the picture";
  Listen();
  EXPECT_TRUE(heard.count("Crate_Break")) << "it broke, with its destruction effect";
}

TEST_F(Props, APropPushedSlowlyIntoTheScreenBorderGivesUpWaitingToLeaveThePicture) {
  auto* can = Named<Core::InteractiveObject>(w.world(), "TrashCan");
  auto* cam = w.world().FindObjectOfType<Core::CameraMovement>();
  ASSERT_TRUE(can && cam);
  int raised = 0;
  can->onBorderCollision += Engine::Callback<Core::AttackDealer*>::Lambda(this, [&](Core::AttackDealer*) { ++raised; });
  // It creeps against the right arena border, far too slowly to leave the picture in time.
  can->transform()->SetPosition({cam->CameraX() + 6.4f, 0.08f, 1});
  can->StartConstantSpeed(
      Core::ConstantSpeedInstance({0.2f, 0, 0}, can->transform()->position(), 0, 0, 1, {10, 10}, 0.1f, 100, false,
                                  false, nullptr),
      1000);
  ASSERT_TRUE(w.tw.StepUntil([&] { return can->BorderRoutineRunning(); }, 120)) << "the border was touched";
  w.tw.StepSeconds(Core::InteractiveObject::BorderTimeout + 0.5);
  EXPECT_FALSE(can->BorderRoutineRunning());
  EXPECT_EQ(raised, 0);
  EXPECT_LT(can->transform()->position().x, cam->GetRightXPos()) << "still in the picture";
}

// The treasure case opened again and again, reset between openings as a pool resets it: each
// opening plays its frames at the asked pace, once or round and round with the last-frame event
// after every pass, and scores; its two weighted spawns are all it ever gives, resets or not. A
// hero it refuses still raises its pick-up events, and nothing opens.
TEST_F(Props, TheTreasureCaseResetBetweenOpeningsPlaysAtItsPaceAndNeverSpawnsMoreThanItsEntries) {
  auto* chest = Named<Core::InteractiveObject>(w.world(), "TreasureCase");
  ASSERT_TRUE(chest);
  // The street's first group is put down: no blow on a zombie scores meanwhile.
  for (auto* e : gm->Spawner()->Enemies()) e->QuickStartDying();
  auto* button = chest->GetComponent<Core::ButtonActivator>();
  auto* anim = chest->GetComponent<Core::ItemAnimation>();
  auto* spawn = chest->GetComponent<Core::SpawnOn>();
  ASSERT_TRUE(button && anim && spawn);
  ASSERT_EQ(anim->count(), 2);
  ASSERT_EQ(spawn->possibleSpawns.size(), 2u);
  int swaps = 0, equips = 0;
  std::vector<float> passes;
  button->SwapOnPickup += Engine::Callback<>::Lambda(this, [&] { ++swaps; });
  button->ActionOnEquip().AddListener(
      Engine::Callback<Core::IPickupOnButton*>::Lambda(this, [&](Core::IPickupOnButton*) { ++equips; }));
  anim->OnLastFrame += Engine::Callback<>::Lambda(this, [&] { passes.push_back(Engine::Time::time()); });
  const auto open = anim->animationFrames.back();
  const Engine::Vector3 at = chest->transform()->position();
  struct Opening {
    bool allowed, timeIsTotal;
    float time;
    bool loop;
    float perFrame;
    int spawned;  // in the case's life so far
  };
  for (const Opening& k : {Opening{true, true, 0.3f, false, 0.15f, 1}, Opening{false, true, 0.3f, false, 0, 1},
                           Opening{true, false, 0.2f, true, 0.2f, 2}, Opening{true, true, 0.8f, true, 0.4f, 2}}) {
    SCOPED_TRACE(testing::Message() << "time " << k.time << (k.loop ? " looping" : "") << (k.allowed ? "" : " refused"));
    chest->ResetAll(true);
    EXPECT_EQ(anim->spriteRenderer->sprite(), anim->initialFrame);
    button->useOnPlayer = k.allowed;
    anim->timeIsTotal = k.timeIsTotal;
    anim->time = k.time;
    anim->loop = k.loop;
    passes.clear();
    const int points = gm->Slots()[0]->Points()->points, swaps0 = swaps, equips0 = equips;
    // He steps off and onto it again: what the button takes is what he has stepped on.
    Put(at.x - 3, at.z);
    w.tw.Step(3);
    Put(at.x, at.z);
    ASSERT_TRUE(TapAUntil([&] { return swaps > swaps0; }));
    float openedAt = -1;
    const float watch = k.allowed ? 5 * k.perFrame : 1;
    w.tw.StepUntil(
        [&] {
          if (openedAt < 0 && anim->spriteRenderer->sprite() == open) openedAt = Engine::Time::time();
          return false;
        },
        static_cast<int>(watch * 60));
    EXPECT_EQ(equips, equips0 + 1);
    EXPECT_EQ(spawn->spawnedObjects, k.spawned);
    if (!k.allowed) {
      EXPECT_EQ(gm->Slots()[0]->Points()->points, points) << "no score";
      EXPECT_LT(openedAt, 0) << "it stays shut";
      EXPECT_TRUE(passes.empty());
      continue;
    }
    EXPECT_GE(gm->Slots()[0]->Points()->points, points + 500) << "it scores even with nothing left to give";
    ASSERT_GE(openedAt, 0);
    ASSERT_EQ(passes.size(), k.loop ? 2u : 1u);
    EXPECT_NEAR(passes[0] - openedAt, k.perFrame, 1.5f / 60) << "the open frame's own time";
    if (k.loop) {
      EXPECT_NEAR(passes[1] - passes[0], 2 * k.perFrame, 2.5f / 60) << "a whole pass, to a frame a wait";
    } else {
      EXPECT_EQ(anim->spriteRenderer->sprite(), open) << "it stands open";
    }
  }
}

// A breakable prop survives a blow that takes its hp to exactly 0, and the next blow breaks it.
// A hitbox that is not armed still counts as a blow on it.
TEST_F(Props, TheTrashCanSurvivesABlowToExactlyNothingAndAnUnarmedHitboxStillCountsAsABlow) {
  auto* can = Named<Core::InteractiveObject>(w.world(), "TrashCan");
  ASSERT_TRUE(can);
  auto* breakable = can->GetComponent<Core::Destroyable>();
  ASSERT_TRUE(breakable);
  for (auto* e : gm->Spawner()->Enemies()) e->QuickStartDying();
  auto* crit = Hero()->gameObject()->GetComponent<Core::RandomCritical>();
  ASSERT_TRUE(crit && Hero()->MyCombat());
  crit->DisableCritical(Hero()->MyCombat()->MyAttackDealer());
  const Engine::Vector3 at = can->transform()->position();
  // One press, one blow: each waits for the combo to run out, so it is the opening blow.
  auto blow = [&](float below) {
    w.tw.StepSeconds(1);
    Put(at.x - 0.9f, at.z);
    Hero()->MyCharacterMovement()->ForceFlipToRight();
    w.tw.Step(2);
    Tap("a");
    return w.tw.StepUntil([&] { return breakable->hp < below; }, 40);
  };
  breakable->hp = 1000;
  ASSERT_TRUE(blow(1000));
  const float damage = 1000 - breakable->hp;
  ASSERT_GT(damage, 0);
  breakable->hp = damage;
  ASSERT_TRUE(blow(damage));
  w.tw.Step(10);
  EXPECT_FLOAT_EQ(breakable->hp, 0);
  EXPECT_TRUE(can->gameObject()->activeSelf()) << "nothing left, but whole";
  ASSERT_TRUE(blow(0));
  ASSERT_TRUE(w.tw.StepUntil([&] { return !can->gameObject()->activeSelf(); }, 60)) << "the next blow breaks it";
  // The tyre's unarmed hitbox, its volume on, is laid against a fresh, sturdier can.
  PutDown(can->gameObject(), at.x, at.z);
  ASSERT_FLOAT_EQ(breakable->hp, breakable->maxHp) << "a hard reset mends it";
  breakable->hp = 100;
  auto* tire = Named<Core::InteractiveObject>(w.world(), "Tire");
  ASSERT_TRUE(tire);
  Core::ObjectAttackDealer* hitbox = tire->GetComponent<Core::GrabAndThrow>()->dealer.Get();
  ASSERT_TRUE(hitbox && !hitbox->Active());
  auto impact = Engine::AssetDatabase::Of(w.world()).Load<Core::AttackConfig>("attacks/Prop_Impact.json");
  ASSERT_TRUE(impact);
  Put(at.x - 4, at.z);
  tire->transform()->SetPosition({at.x + 3, Core::InteractiveObject::GroundY, at.z});
  hitbox->AttackCollider->SetEnabled(true);
  w.tw.Step(2);
  tire->transform()->SetPosition({at.x, Core::InteractiveObject::GroundY, at.z});
  w.tw.Step(3);
  EXPECT_FLOAT_EQ(breakable->hp, 100 - impact->Damage());
}

// Blows struck while holding an enemy reach props with no hitbox: the knees that hurt the held
// zombie leave the trash can it stands in whole.
TEST_F(Props, BlowsStruckWhileHoldingAZombieLeaveTheTrashCanItStandsInWhole) {
  auto* can = Named<Core::InteractiveObject>(w.world(), "TrashCan");
  ASSERT_TRUE(can);
  auto* breakable = can->GetComponent<Core::Destroyable>();
  const auto enemies = gm->Spawner()->Enemies();
  ASSERT_FALSE(enemies.empty());
  Core::Character::Unit* zombie = enemies.front();
  for (auto* e : enemies)
    if (e != zombie) e->QuickStartDying();
  ASSERT_TRUE(w.tw.StepUntil([&] { return !zombie->IsImmune(); }, 120));
  zombie->MyController()->SetEnabled(false);
  const Engine::Vector3 at = can->transform()->position();
  zombie->TeleportNow({at.x + 0.2f, zombie->transform()->position().y, at.z});
  Put(at.x - 1.6f, at.z);
  Hero()->MyCharacterMovement()->ForceFlipToRight();
  w.tw.Step(2);
  auto* hands = dynamic_cast<Core::GrappleHandler*>(Hero()->MyGrappleHandler());
  ASSERT_TRUE(hands);
  Engine::ScriptedInput::Of(w.world()).Press(keys, "rightArrow");
  const bool held = w.tw.StepUntil([&] { return hands->IsGrappling(); }, 90);
  Engine::ScriptedInput::Of(w.world()).Release(keys, "rightArrow");
  ASSERT_TRUE(held) << "he walks into it and holds it";
  w.tw.Step(10);
  const float hp = breakable->hp, zombieHp = zombie->MyStats()->hp;
  ASSERT_TRUE(TapAUntil([&] { return zombie->MyStats()->hp < zombieHp; }, 60)) << "a blow on the held zombie";
  w.tw.Step(20);
  EXPECT_EQ(breakable->hp, hp);
  EXPECT_TRUE(can->gameObject()->activeSelf());
}

// A sparking wire shows its sparks for every contact, also for those it then ignores: a hero's
// body, his blow's hitbox, a prop that belongs to no unit.
TEST_F(Props, TheSparkingWireSparksForEveryContactWhateverTouchesIt) {
  Engine::GameObject* wire = StreetProp(w, "SparkingWire");
  auto* can = Named<Core::InteractiveObject>(w.world(), "TrashCan");
  ASSERT_TRUE(wire && can);
  const Engine::Vector3 hero = Hero()->transform()->position();
  PutDown(wire, hero.x + 3, hero.z);
  w.tw.Step(2);
  auto sparks = [] { return Core::CombatServices::Count("SpawnEffect", "Electric"); };
  int before = sparks();
  // The hero walks in.
  Put(hero.x + 3, hero.z);
  ASSERT_TRUE(w.tw.StepUntil([&] { return sparks() > before; }, 60)) << "a hero's body";
  // He steps back to strike at it.
  Put(hero.x + 2.1f, hero.z);
  Hero()->MyCharacterMovement()->ForceFlipToRight();
  w.tw.Step(10);
  before = sparks();
  ASSERT_TRUE(TapAUntil([&] { return sparks() > before; })) << "a blow's hitbox";
  // He walks off; the trash can is put down on it.
  Put(hero.x - 3, hero.z);
  w.tw.StepSeconds(1);
  before = sparks();
  can->transform()->SetPosition({hero.x + 3, Core::InteractiveObject::GroundY, hero.z});
  w.tw.Step(5);
  EXPECT_EQ(sparks(), before + 1) << "a prop";
  EXPECT_TRUE(wire->activeSelf()) << "nobody may use it: it only sparks";
}

// A zombie who walks into the plate of food may eat it when the plate allows enemies: no hero's
// share of hp is his, and no slot scores.
TEST_F(Props, AZombieEatingThePlateOfFoodGainsNoHp) {
  auto* plate = Named<Core::InteractiveObject>(w.world(), "FoodPlate");
  ASSERT_TRUE(plate);
  plate->GetComponent<Core::ProximityActivator>()->useOnEnemy = true;
  ASSERT_FALSE(gm->Spawner()->Enemies().empty());
  Core::Character::Unit* zombie = gm->Spawner()->Enemies().front();
  ASSERT_TRUE(w.tw.StepUntil([&] { return !zombie->IsImmune(); }, 120));
  zombie->MyController()->SetEnabled(false);
  auto* stats = zombie->MyStats();
  stats->SetHP(stats->hp / 2, true, false);
  const float hp = stats->hp;
  const int points = gm->Slots()[0]->Points()->points;
  const Engine::Vector3 at = plate->transform()->position();
  zombie->TeleportNow({at.x, zombie->transform()->position().y, at.z});
  ASSERT_TRUE(w.tw.StepUntil([&] { return !plate->gameObject()->activeSelf(); }, 180)) << "eaten";
  EXPECT_FLOAT_EQ(stats->hp, hp);
  EXPECT_EQ(gm->Slots()[0]->Points()->points, points);
}

// Two players on scripted pads: Vava and Zeziz.
struct PropsOnPads : ::testing::Test {
  StageWorld w;
  GameManager* gm = nullptr;
  Engine::Gamepad* pads[2] = {};
  void SetUp() override {
    for (auto*& pad : pads) pad = Engine::ScriptedInput::Of(w.world()).AddGamepad();
    ASSERT_TRUE(w.LoadStage("Stage1"));
    gm = w.world().FindObjectOfType<GameManager>();
    ASSERT_TRUE(gm);
    ASSERT_TRUE(w.tw.StepUntil([&] { return gm->InPlay && gm->Slots()[0]->Unit() && gm->Slots()[1]->Unit(); }, 120));
    w.tw.StepSeconds(1.5);
  }
  Core::Character::Unit* Hero(int i) const { return gm->Slots()[static_cast<size_t>(i)]->Unit(); }
  void Tap(int i, const char* button) {
    Engine::ScriptedInput::Of(w.world()).Press(pads[i], button);
    w.tw.Step(2);
    Engine::ScriptedInput::Of(w.world()).Release(pads[i], button);
    w.tw.Step(2);
  }
  static void Put(Core::Character::Unit* u, float x, float z) {
    u->MyCharacterMovement()->TeleportTo({x, u->transform()->position().y, z}, false);
  }
  static bool Holds(Core::Character::Unit* u) {
    auto* h = dynamic_cast<Core::GrappleHandler*>(u->MyGrappleHandler());
    return h && h->IsGrappling();
  }
};

TEST_F(PropsOnPads, TheTireIsGrabbedAndHurledAheadByVavaAndOverTheShoulderByEveryOtherHero) {
  Core::InteractiveObject* tire = nullptr;
  for (auto* o : w.world().FindObjectsOfType<Core::InteractiveObject>(true))
    if (o->gameObject()->name() == "Tire") tire = o;
  ASSERT_TRUE(tire);
  auto* grab = tire->GetComponent<Core::GrabAndThrow>();
  auto* breakable = tire->GetComponent<Core::Destroyable>();
  ASSERT_TRUE(grab && breakable && grab->dealer.Get());
  const Engine::Vector3 placed = tire->transform()->position();
  // The street's first group is put down: nobody comes between a hero and the tyre.
  for (auto* e : gm->Spawner()->Enemies()) e->QuickStartDying();
  struct Case {
    int player;
    Core::Character::CharacterName hero;
    float direction;  // of the flight against the thrower's facing
  };
  for (const Case& k : {Case{0, Core::Character::CharacterName::Vava, 1}, Case{1, Core::Character::CharacterName::Zeziz, -1}}) {
    SCOPED_TRACE(static_cast<int>(k.hero));
    Core::Character::Unit* hero = Hero(k.player);
    Core::Character::Unit* other = Hero(1 - k.player);
    ASSERT_EQ(hero->Playstyle()->CharacterName, k.hero);
    // The other hero stands well away; this one on the tyre, facing right.
    Put(other, placed.x + 6, placed.z + 2);
    Put(hero, placed.x, placed.z);
    hero->MyCharacterMovement()->ForceFlip({1, 0, 0});
    w.tw.Step(2);
    // The pick-up button takes it into his grab.
    ASSERT_TRUE(w.tw.StepUntil(
        [&] {
          if (grab->tempUnit.Get() == hero && Holds(hero)) return true;
          Tap(k.player, "buttonSouth");
          return false;
        },
        120));
    EXPECT_TRUE(hero->Animator()->GrabbingItem);
    EXPECT_TRUE(hero->Weapons()->IsGrabbingWeapon(Core::Character::MoveType::A));
    EXPECT_FALSE(breakable->Active()) << "held, it cannot be broken";
    w.tw.Step(20);
    EXPECT_TRUE(Holds(hero)) << "he keeps hold of it";
    // Letting go of the attack hurls it.
    const float x0 = tire->transform()->position().x;
    const bool facedLeft = hero->MyCharacterMovement()->LooksLeft();
    ASSERT_TRUE(w.tw.StepUntil(
        [&] {
          if (tire->hasSpeed) return true;
          Tap(k.player, "buttonSouth");
          return false;
        },
        120));
    EXPECT_TRUE(grab->used);
    EXPECT_EQ(grab->Uses(), 0);
    EXPECT_FALSE(hero->Weapons()->IsGrabbingWeapon(Core::Character::MoveType::A)) << "his grab is empty again";
    EXPECT_FALSE(hero->Animator()->GrabbingItem);
    EXPECT_FALSE(Holds(hero));
    EXPECT_TRUE(grab->dealer->Active()) << "it hits what it flies into";
    EXPECT_TRUE(breakable->Active()) << "a thrown tyre can be broken again";
    w.tw.Step(10);
    EXPECT_GT((tire->transform()->position().x - x0) * k.direction * (facedLeft ? -1 : 1), 1);
    // A thrown tyre is not grabbed again until it is reset.
    grab->Use(hero);
    EXPECT_FALSE(hero->Weapons()->IsGrabbingWeapon(Core::Character::MoveType::A));
    EXPECT_FALSE(Holds(hero));
    ASSERT_TRUE(w.tw.StepUntil([&] { return !tire->gameObject()->activeSelf(); }, 300)) << "it breaks out past the edge";
    // Back on the street for the next hero, as it lay at first.
    tire->transform()->SetPosition(placed);
    tire->gameObject()->SetActive(true);
    EXPECT_FALSE(grab->used);
    EXPECT_FALSE(tire->hasSpeed) << "it lies still";
  }
}

// The blades thrown by either hero, facing either way: the sword turns to fly point first when
// thrown to the right and keeps its turn in the hand to the left; the knife spins the way it
// flies. Each hero's own throw offset wins over the prop's, even a zero one.
TEST_F(PropsOnPads, ThrownBladesTurnOrSpinWithTheThrowersFacingAndJumpByTheHerosOwnOffset) {
  for (auto* e : gm->Spawner()->Enemies()) e->QuickStartDying();
  Engine::GameObject* sword = StreetProp(w, "Sword");
  Engine::GameObject* knife = StreetProp(w, "Knife");
  ASSERT_TRUE(sword && knife);
  Engine::Transform* hand = nullptr;
  struct Throw {
    bool seen = false;
    Engine::Vector2 jump;
    Engine::Quaternion held, flying;
  } thrown;
  for (Engine::GameObject* blade : {sword, knife}) {
    auto* carry = blade->GetComponent<Core::PickAndThrow>();
    carry->onThrow += Engine::Callback<>::Lambda(this, [&thrown, &hand, carry] {
      // The hand has not moved since the prop left it.
      const Engine::Vector3 from = hand->TransformPoint({carry->offset.x, carry->offset.y, 0});
      const Engine::Vector3 to = carry->transform()->position();
      thrown = {true, {to.x - from.x, to.y - from.y}, hand->rotation(), carry->transform()->rotation()};
    });
  }
  const Engine::Vector3 spot = Hero(0)->transform()->position() + Engine::Vector3{2, 0, 0};
  struct Case {
    int player;
    Engine::GameObject* blade;
    bool facesLeft;
    Engine::Vector2 jump;
  };
  for (const Case& k : {Case{0, sword, false, {0, 0}}, Case{1, sword, true, {0.6f, 0.4f}},
                        Case{0, knife, true, {0.3f, 0.2f}}, Case{1, knife, false, {0.3f, 0.2f}}}) {
    SCOPED_TRACE(testing::Message() << k.blade->name() << " by player " << k.player << (k.facesLeft ? " to the left" : " to the right"));
    Core::Character::Unit* hero = Hero(k.player);
    auto* carry = k.blade->GetComponent<Core::PickAndThrow>();
    PutDown(k.blade, spot.x, spot.z);
    Put(Hero(1 - k.player), spot.x - 6, spot.z + 2);
    Put(hero, spot.x, spot.z);
    hero->MyCharacterMovement()->ForceFlip({k.facesLeft ? -1.f : 1.f, 0, 0});
    w.tw.Step(2);
    ASSERT_TRUE(w.tw.StepUntil(
        [&] {
          if (carry->used) return true;
          Tap(k.player, "buttonSouth");
          return false;
        },
        120));
    ASSERT_EQ(carry->tempUnit.Get(), hero);
    hand = k.blade->transform()->parent();
    ASSERT_TRUE(hand);
    w.tw.Step(30);
    thrown = {};
    ASSERT_TRUE(w.tw.StepUntil(
        [&] {
          if (thrown.seen) return true;
          Tap(k.player, "buttonSouth");
          return false;
        },
        120));
    EXPECT_EQ(hero->MyCharacterMovement()->LooksLeft(), k.facesLeft);
    EXPECT_NEAR(thrown.jump.x, k.jump.x, 1e-4f);
    EXPECT_NEAR(thrown.jump.y, k.jump.y, 1e-4f);
    if (carry->isSword) {
      const Engine::Quaternion expected =
          k.facesLeft ? thrown.held : Engine::Quaternion::Euler(0, 180, 0) * thrown.held;
      EXPECT_NEAR(std::abs(Engine::Quaternion::Dot(thrown.flying, expected)), 1, 1e-4f);
      EXPECT_FALSE(carry->rotate);
    } else {
      ASSERT_TRUE(carry->rotate);
      EXPECT_EQ(carry->rotateRight, !k.facesLeft);
      // Turning about its forward axis, clockwise as it flies right.
      auto roll = [&] {
        const Engine::Vector3 r = k.blade->transform()->right();
        return std::atan2(r.y, r.x) * 180 / 3.14159265f;
      };
      const float a0 = roll();
      w.tw.Step(1);
      float turned = roll() - a0;
      if (turned > 180) turned -= 360;
      if (turned < -180) turned += 360;
      EXPECT_NEAR(turned, (k.facesLeft ? 2048.f : -2048.f) * Engine::Time::deltaTime(), 0.5f);
    }
    k.blade->SetActive(false);
  }
}

TEST_F(Props, TheTreasureCaseOnTheRaisedFloorOpensOnceForPointsAndOneWeightedPickup) {
  auto* chest = Named<Core::InteractiveObject>(w.world(), "TreasureCase");
  ASSERT_TRUE(chest);
  EXPECT_EQ(chest->gameObject()->layer(), 23) << "the second floor layer";
  auto* spawn = chest->GetComponent<Core::SpawnOn>();
  auto* anim = chest->GetComponent<Core::ItemAnimation>();
  ASSERT_TRUE(spawn && anim);
  const int points = gm->Slots()[0]->Points()->points;
  const size_t before = InUse(w.world(), "items/Chicken.json") + InUse(w.world(), "items/DynamitePack.json");
  const Engine::Vector3 at = chest->transform()->position();
  Put(at.x, at.z);
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        if (spawn->spawnedObjects > 0) return true;
        Tap("a");
        return false;
      },
      120));
  EXPECT_GE(gm->Slots()[0]->Points()->points, points + 500);
  EXPECT_EQ(InUse(w.world(), "items/Chicken.json") + InUse(w.world(), "items/DynamitePack.json"), before + 1);
  Listen();
  EXPECT_TRUE(heard.count("stage/OpenCase")) << "the case creaks open";
  w.tw.StepSeconds(0.5);
  EXPECT_EQ(anim->spriteRenderer->sprite(), anim->animationFrames.back()) << "the case stands open";
  for (int i = 0; i < 5; ++i) Tap("a");
  EXPECT_EQ(spawn->spawnedObjects, 1) << "the button switched itself off";
  // Whatever it left rests on the floor height.
  bool grounded = false;
  for (const char* asset : {"items/Chicken.json", "items/DynamitePack.json"}) {
    auto so = Engine::AssetDatabase::Of(w.world()).Load<Core::PoolableSO>(asset);
    for (auto* go : Core::PoolManager::Instance()->GetAllInUse(so.get()))
      if (std::abs(go->transform()->position().x - (at.x + spawn->offset.x)) < 0.01f)
        grounded = std::abs(go->transform()->position().y - 0.08f) < 1e-4f;
  }
  EXPECT_TRUE(grounded);
}

TEST_F(Props, AHeroWalkingIntoThePlateOfFoodEatsItOnceAndItBlinksOutWithItsSound) {
  auto* plate = Named<Core::InteractiveObject>(w.world(), "FoodPlate");
  ASSERT_TRUE(plate);
  auto* stats = Hero()->MyStats();
  stats->SetHP(10, true, false);
  const int points = gm->Slots()[0]->Points()->points;
  const float full = stats->Template().hp;
  // It stands on the street ahead of the hero, who walks onto it.
  const Engine::Vector3 at = plate->transform()->position();
  Put(at.x - 1.5f, at.z);
  Engine::ScriptedInput::Of(w.world()).Press(keys, "rightArrow");
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        Listen();
        return stats->hp > 10;
      },
      180));
  Engine::ScriptedInput::Of(w.world()).Release(keys, "rightArrow");
  EXPECT_FLOAT_EQ(stats->hp, 10 + full * 0.25f);
  EXPECT_EQ(gm->Slots()[0]->Points()->points, points + 100);
  Listen();
  EXPECT_TRUE(heard.count("stage/FoodPickUp"));
  EXPECT_TRUE(plate->gameObject()->activeSelf()) << "it blinks before it goes";
  ASSERT_TRUE(w.tw.StepUntil([&] { return !plate->gameObject()->activeSelf(); }, 120));
  // Walking over it again gives nothing.
  Put(at.x, at.z);
  w.tw.Step(10);
  EXPECT_FLOAT_EQ(stats->hp, 10 + full * 0.25f);
}

TEST_F(Props, TheMapPlacesItsPickupsOnceAndTheItemManagerDrivesTheirEffect) {
  EXPECT_FALSE(Named<Core::SingleSpawnOnMap>(w.world(), "Gun on the street")) << "the spawner went";
  ASSERT_EQ(InUse(w.world(), "items/Gun.json"), 1u);
  ASSERT_EQ(InUse(w.world(), "items/Chicken.json"), 1u) << "the food on the street";
  auto* items = w.world().FindObjectOfType<Core::ItemManager>();
  ASSERT_TRUE(items);
  ASSERT_GT(items->effectStrenghtScale, 0);
  auto gunSo = Engine::AssetDatabase::Of(w.world()).Load<Core::PoolableSO>("items/Gun.json");
  Engine::GameObject* gun = Core::PoolManager::Instance()->GetAllInUse(gunSo.get()).front();
  auto* r = gun->GetComponentInChildren<Engine::SpriteRenderer>();
  ASSERT_TRUE(r && r->material());
  EXPECT_EQ(r->material()->GetFloat("_Strenght"), items->effectStrenghtScale) << "it glows on the street";
  auto* weapons = Hero()->Weapons();
  auto takeIt = [&] {
    const Engine::Vector3 at = gun->transform()->position();
    Put(at.x, at.z);
    return w.tw.StepUntil(
        [&] {
          if (weapons->HasWeapon(Core::Character::MoveType::A)) return true;
          Tap("a");
          return false;
        },
        120);
  };
  // Carried it has no glow; the guard drops it, and on the street it glows again.
  ASSERT_TRUE(takeIt());
  EXPECT_EQ(r->material()->GetFloat("_Strenght"), 0);
  Engine::ScriptedInput::Of(w.world()).Press(keys, "f");
  ASSERT_TRUE(w.tw.StepUntil([&] { return !weapons->HasWeapon(Core::Character::MoveType::A); }, 30));
  Engine::ScriptedInput::Of(w.world()).Release(keys, "f");
  EXPECT_EQ(r->material()->GetFloat("_Strenght"), items->effectStrenghtScale);
  ASSERT_TRUE(w.tw.StepUntil([&] { return gun->transform()->position().y <= 0.01f; }, 180)) << "it falls";
  w.tw.Step(10);
  // Shot empty it goes back to its pool: gone from the manager, its drop leaves it dark.
  ASSERT_TRUE(takeIt());
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        if (!gun->activeSelf()) return true;
        Tap("a");
        return false;
      },
      600));
  EXPECT_EQ(r->material()->GetFloat("_Strenght"), 0) << "no longer touched by the manager";
}

TEST_F(Props, FiguresPlacedOnTheMapStandFrozenFacingLeftAndAnEmptyEntryIsSkipped) {
  // A figure the stage never pools: its template is built only when something asks for it.
  auto& db = Engine::AssetDatabase::Of(w.world());
  auto boss = db.Load<Core::Character::CharacterSO>("tests/characters/BruteBoss.json");
  ASSERT_TRUE(boss);
  ASSERT_FALSE(Core::PoolManager::Instance()->PoolExists(boss.get()));
  const size_t chickens = InUse(w.world(), "items/Chicken.json");
  const auto built = Engine::SceneBuilder::BuildScene(db, "tests/scenes/StreetFigures.json", w.world().GetSceneByName("Stage1"));
  ASSERT_TRUE(built.ok);
  ASSERT_EQ(built.errors, 0u);
  ASSERT_EQ(built.roots.size(), 1u);
  const Engine::Vector3 at = built.roots[0]->transform()->position();
  w.world().WakeTree(built.roots[0]);
  w.tw.Step(1);
  EXPECT_FALSE(Engine::Testing::TestWorld::LogContains("has no template object"));
  EXPECT_FALSE(Named<Core::SingleSpawnOnMap>(w.world(), "Figures on the street")) << "the spawner went";
  const auto figures = Core::PoolManager::Instance()->GetAllInUse(boss.get());
  ASSERT_EQ(figures.size(), 1u);
  auto* figure = figures[0]->GetComponent<Core::Character::Unit>();
  ASSERT_TRUE(figure);
  EXPECT_NEAR(figure->transform()->position().x, at.x, 1e-3f);
  EXPECT_TRUE(figure->IsIntroCharacter);
  ASSERT_TRUE(figure->MyController());
  EXPECT_FALSE(figure->MyController()->IsEnabled()) << "a background figure until a sequence wakes it";
  EXPECT_TRUE(figure->MyCharacterMovement()->LooksLeft());
  ASSERT_TRUE(figure->MyAnimator());
  EXPECT_TRUE(figure->MyAnimator()->GetCurrentAnimatorStateInfo(0).IsName("InstantSpawn"));
  EXPECT_EQ(InUse(w.world(), "items/Chicken.json"), chickens + 1) << "the entry after the empty one";
}

TEST_F(Props, AWeightedSpawnerNeverPicksAZeroWeightAndWarnsWhenAllAreZero) {
  auto* spawner = w.tw.Create("Spawner")->AddComponent<Core::SpawnOn>();
  auto chicken = Engine::AssetDatabase::Of(w.world()).Load<Core::PoolableSO>("items/Chicken.json");
  spawner->possibleSpawns = {{chicken, 1}, {chicken, 0}, {chicken, 3}};
  std::set<const Core::SpawnOn::Spawn*> seen;
  for (int i = 0; i < 200; ++i) seen.insert(spawner->Choose());
  EXPECT_EQ(seen, (std::set<const Core::SpawnOn::Spawn*>{&spawner->possibleSpawns[0], &spawner->possibleSpawns[2]}));
  for (auto& s : spawner->possibleSpawns) s.Chance = 0;
  EXPECT_EQ(spawner->Choose(), &spawner->possibleSpawns.back());
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("chance overflow, returning last"));
}

// The slow-down kept for bosses: the street's last group is out; the hero's blows finish what
// is left, the boss (when one joins) last.
struct BossSlowdown : Props {
  void SetUp() override {
    Props::SetUp();
    gm->slowdownEffectController.onlyOnBoss = true;
    auto* crit = Hero()->gameObject()->GetComponent<Core::RandomCritical>();
    ASSERT_TRUE(crit && Hero()->MyCombat());
    crit->DisableCritical(Hero()->MyCombat()->MyAttackDealer());
    auto& input = Engine::ScriptedInput::Of(w.world());
    int frame = 0;
    ASSERT_TRUE(w.tw.StepUntil(
        [&] {
          const auto enemies = gm->Spawner()->Enemies();
          const bool allOut = !enemies.empty() && gm->Spawner()->NumberOfEnemiesAlive() == static_cast<int>(enemies.size());
          if (allOut && !gm->Stage()->NextSectionGroup()) return true;
          if (allOut)
            for (auto* e : enemies) e->QuickStartDying();
          // Walking on brings the street's second group.
          if (++frame % 30 == 1) input.Press(keys, "rightArrow");
          if (frame % 30 == 0) input.Release(keys, "rightArrow");
          return false;
        },
        60 * 60));
    input.Release(keys, "rightArrow");
    ASSERT_EQ(gm->Stage()->currSectionIdx, 0);
  }
  // The hero's blows, one every four frames, until no enemy stands; `last` goes down last.
  bool PunchDown(Core::Character::Unit* last) {
    int frame = 0;
    return w.tw.StepUntil(
        [&] {
          Core::Character::Unit* target = nullptr;
          for (auto* e : gm->Spawner()->Enemies()) {
            if (e->MyStats() && e->MyStats()->hp > 1) e->MyStats()->SetHP(1, true, false);
            if (e != last && !target && e->MyStats() && e->MyStats()->PredictedHp > 0) target = e;
          }
          if (!target && last && last->MyStats()->PredictedHp > 0) target = last;
          if (!target) return true;
          const Engine::Vector3 e = target->transform()->position();
          if (std::abs(Hero()->transform()->position().x - (e.x - 0.9f)) > 0.3f) Put(e.x - 0.9f, e.z);
          if (frame % 4 == 0) Engine::ScriptedInput::Of(w.world()).Press(keys, "a");
          if (frame++ % 4 == 2) Engine::ScriptedInput::Of(w.world()).Release(keys, "a");
          return false;
        },
        60 * 30);
  }
};

TEST_F(BossSlowdown, TheLastBlowOnAnOrdinaryEnemyPlaysNone) {
  ASSERT_TRUE(PunchDown(nullptr));
  w.tw.Step(2);
  EXPECT_EQ(Core::CombatServices::Count("Feedback", "Slowdown"), 0);
  EXPECT_EQ(Engine::Time::timeScale(), 1);
}

TEST_F(BossSlowdown, TheLastBlowOnABossPlaysItOnce) {
  auto boss = Engine::AssetDatabase::Of(w.world()).Load<Core::Character::CharacterSO>("tests/characters/BruteBoss.json");
  ASSERT_TRUE(boss);
  const Engine::Vector3 at = Hero()->transform()->position();
  Core::Character::Unit* brute = gm->Spawner()->SpawnEnemy(boss, {at.x + 2, at.y, at.z}, Core::Character::SpawnVariants::Instant);
  ASSERT_TRUE(brute);
  w.tw.Step(10);
  ASSERT_TRUE(PunchDown(brute));
  ASSERT_TRUE(w.tw.StepUntil([&] { return Core::CombatServices::Count("Feedback", "Slowdown") > 0; }, 5));
  EXPECT_EQ(Core::CombatServices::Count("Feedback", "Slowdown"), 1);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.25f);
}

TEST_F(Props, OnlyTheLastBlowOnTheSectionsLastGroupPlaysTheSlowdown) {
  // Every enemy goes down at the first blow; the hero punches his way through section 0.
  int withNextGroup = 0, lastGroup = 0;
  // A critical hit plays its own slow-down; only the finishing blow's counts here.
  auto* crit = Hero()->gameObject()->GetComponent<Core::RandomCritical>();
  ASSERT_TRUE(crit);
  ASSERT_TRUE(Hero()->MyCombat());
  crit->DisableCritical(Hero()->MyCombat()->MyAttackDealer());
  int played = Core::CombatServices::Count("Feedback", "Slowdown");
  ASSERT_EQ(played, 0);
  // Judged by the groups as they stood before the frame that played it: the finishing blow
  // itself moves the section on.
  bool hadNextGroup = gm->Stage()->NextSectionGroup() != nullptr;
  // The world clock runs at a quarter for 0.6 s of real time, then at full speed again.
  float scaleAtPlay = -1, playedAt = -1, restoredAt = -1;
  auto watchClock = [&] {
    if (playedAt >= 0 && restoredAt < 0 && Engine::Time::timeScale() == 1)
      restoredAt = Engine::Time::unscaledTime();
  };
  int frame = 0;
  const bool done = w.tw.StepUntil(
      [&] {
        watchClock();
        const int now = Core::CombatServices::Count("Feedback", "Slowdown");
        if (now > played) {
          (hadNextGroup ? withNextGroup : lastGroup) += now - played;
          played = now;
          if (!hadNextGroup && playedAt < 0) {
            scaleAtPlay = Engine::Time::timeScale();
            playedAt = Engine::Time::unscaledTime();
          }
        }
        hadNextGroup = gm->Stage()->NextSectionGroup() != nullptr;
        const auto enemies = gm->Spawner()->Enemies();
        if (gm->Stage()->currSectionIdx > 0) return true;
        Core::Character::Unit* target = nullptr;
        for (auto* e : enemies) {
          if (e->MyStats() && e->MyStats()->hp > 1) e->MyStats()->SetHP(1, true, false);
          if (!target && e->MyStats() && e->MyStats()->PredictedHp > 0) target = e;
        }
        if (!target) {
          Engine::ScriptedInput::Of(w.world()).Press(keys, "rightArrow");
          return false;
        }
        Engine::ScriptedInput::Of(w.world()).Release(keys, "rightArrow");
        const Engine::Vector3 e = target->transform()->position();
        if (std::abs(Hero()->transform()->position().x - (e.x - 0.9f)) > 0.3f) Put(e.x - 0.9f, e.z);
        // A press every four frames, the clock watched on every one.
        if (frame % 4 == 0) Engine::ScriptedInput::Of(w.world()).Press(keys, "a");
        if (frame++ % 4 == 2) Engine::ScriptedInput::Of(w.world()).Release(keys, "a");
        return false;
      },
      60 * 120);
  ASSERT_TRUE(done);
  EXPECT_EQ(withNextGroup, 0);
  EXPECT_GE(lastGroup, 1);
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        watchClock();
        return restoredAt >= 0;
      },
      120));
  EXPECT_FLOAT_EQ(scaleAtPlay, 0.25f);
  // Seen the frame it began, and back within a frame of its end.
  EXPECT_NEAR(restoredAt - playedAt, 0.6f, 1.5f / 60);
}

}  // namespace
