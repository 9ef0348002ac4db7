// Stage1's props on the real scene and content: obstacles broken by blows and by the screen-wide
// super (each drops once, off-screen ones untouched), the trash can carried and thrown, the
// treasure case opened once for points and a weighted pick-up, the map's placed pick-ups, the
// weighted choice of a spawner and the finishing-blow slow-down.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/SpriteRenderer.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Unit.h"
#include "game/combat/CombatServices.h"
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
#include "game/stage/props/Activators.h"
#include "game/stage/props/Actions.h"
#include "game/stage/props/CarriedProps.h"
#include "game/stage/props/InteractiveObject.h"
#include "game/stage/props/MapSpawners.h"
#include "game/stage/props/Obstacle.h"
#include "tests/game/stage/StageFixtures.h"

using Core::GameManager;
using namespace StageTesting;

namespace {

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
  template <class T>
  T* Named(const std::string& name) {
    for (T* c : w.world().template FindObjectsOfType<T>(true))
      if (c->gameObject()->name() == name) return c;
    return nullptr;
  }
  std::vector<Core::Obstacle*> Obstacles(const std::string& name) {
    std::vector<Core::Obstacle*> out;
    for (auto* o : w.world().FindObjectsOfType<Core::Obstacle>(true))
      if (o->gameObject()->name() == name) out.push_back(o);
    std::sort(out.begin(), out.end(),
              [](auto* a, auto* b) { return a->transform()->position().x < b->transform()->position().x; });
    return out;
  }
  size_t InUse(const std::string& asset) {
    auto so = Engine::AssetDatabase::Of(w.world()).Load<Core::PoolableSO>(asset);
    return so ? Core::PoolManager::Instance()->GetAllInUse(so.get()).size() : 0;
  }
  void Put(float x, float z) {
    Hero()->MyCharacterMovement()->TeleportTo({x, Hero()->transform()->position().y, z}, false);
  }
  void Tap(const char* key) {
    Engine::ScriptedInput::Of(w.world()).Press(keys, key);
    w.tw.Step(2);
    Engine::ScriptedInput::Of(w.world()).Release(keys, key);
    w.tw.Step(2);
  }
};

TEST_F(Props, TheScreenWideSuperBreaksTheVisibleObstaclesOnceAndLeavesTheOthers) {
  const auto barrels = Obstacles("Barrel"), crates = Obstacles("Crate");
  ASSERT_EQ(barrels.size(), 2u);
  ASSERT_EQ(crates.size(), 2u);
  ASSERT_EQ(gm->Obstacles()->obstacles.size(), 4u) << "the manager gathered the stage's obstacles";
  const size_t chickens = InUse("items/Chicken.json");
  // The super calls twice before the break effect has streamed in: the broken barrel is still
  // active the second time, and drops nothing more.
  Core::CombatServices::DealDamageToAllObstaclesInstant(Hero(), 5);
  EXPECT_TRUE(barrels[0]->IsDestroyed());
  Core::CombatServices::DealDamageToAllObstaclesInstant(Hero(), 5);
  ASSERT_TRUE(w.tw.StepUntil([&] { return !barrels[0]->gameObject()->activeSelf(); }, 120)) << "it goes with its effect";
  EXPECT_EQ(InUse("items/Chicken.json"), chickens + 1) << "one chicken, not one per hit";
  EXPECT_EQ(barrels[1]->HP, 2) << "off screen";
  EXPECT_EQ(crates[1]->HP, 1) << "off screen";
  EXPECT_TRUE(barrels[1]->gameObject()->activeSelf());
}

TEST_F(Props, ASecondDelayedScreenDamageReplacesTheFirstAndLandsAThirdOfItsDelayLater) {
  Core::Obstacle* barrel = Obstacles("Barrel").front();
  gm->Obstacles()->DealDamageToAllObstacles(1, 3, Hero());
  w.tw.StepSeconds(0.5);
  gm->Obstacles()->DealDamageToAllObstacles(1, 3, Hero());
  w.tw.StepSeconds(0.9);
  EXPECT_EQ(barrel->HP, 2) << "the first was dropped, the second not due yet";
  w.tw.StepSeconds(0.2);
  EXPECT_EQ(barrel->HP, 1) << "one hit only";
  w.tw.StepSeconds(2);
  EXPECT_EQ(barrel->HP, 1);
}

TEST_F(Props, TheHerosBlowsBreakTheBarrelWhichLeavesAChickenOnTheStreet) {
  Core::Obstacle* barrel = Obstacles("Barrel").front();
  const Engine::Vector3 at = barrel->transform()->position();
  const size_t chickens = InUse("items/Chicken.json");
  Put(at.x - 0.9f, at.z);
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        if (!barrel->gameObject()->activeSelf()) return true;
        Tap("a");
        return false;
      },
      400));
  EXPECT_EQ(InUse("items/Chicken.json"), chickens + 1);
}

TEST_F(Props, TheTrashCanIsPickedUpCannotBeBrokenWhileHeldAndIsThrownTheWayTheHeroFaces) {
  auto* can = Named<Core::InteractiveObject>("TrashCan");
  ASSERT_TRUE(can);
  auto* carry = can->GetComponent<Core::PickAndThrow>();
  auto* breakable = can->GetComponent<Core::Destroyable>();
  ASSERT_TRUE(carry && breakable);
  // Standing on it, the pick-up button takes it into the hand.
  const Engine::Vector3 at = can->transform()->position();
  Put(at.x, at.z);
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        if (carry->used) return true;
        Tap("a");
        return false;
      },
      120));
  EXPECT_EQ(carry->tempUnit.Get(), Hero());
  EXPECT_EQ(Hero()->Weapons()->GetWeapon(Core::Character::MoveType::A), carry->AsWeapon());
  EXPECT_FALSE(breakable->Active()) << "it cannot be broken while held";
  EXPECT_TRUE(can->transform()->IsChildOf(Hero()->transform()));
  // The attack throws it to the right, where the hero looks.
  w.tw.Step(30);
  const float x0 = can->transform()->position().x;
  ASSERT_TRUE(w.tw.StepUntil(
      [&] {
        if (can->hasSpeed) return true;
        Tap("a");
        return false;
      },
      120));
  EXPECT_FALSE(can->transform()->IsChildOf(Hero()->transform()));
  EXPECT_FALSE(carry->Active()) << "thrown: it cannot be picked up again until reset";
  EXPECT_EQ(carry->Uses(), 0);
  EXPECT_EQ(Hero()->Weapons()->GetWeapon(Core::Character::MoveType::A), nullptr) << "the slot is empty again";
  w.tw.Step(10);
  EXPECT_GT(can->transform()->position().x, x0 + 1);
  carry->Use(Hero());
  EXPECT_FALSE(can->transform()->IsChildOf(Hero()->transform())) << "a thrown prop is not taken again";
}

TEST_F(Props, APropPushedSlowlyIntoTheScreenBorderGivesUpWaitingToLeaveThePicture) {
  auto* can = Named<Core::InteractiveObject>("TrashCan");
  auto* cam = w.world().FindObjectOfType<Core::CameraMovement>();
  ASSERT_TRUE(can && cam);
  int raised = 0;
  can->onBorderCollision += Engine::Callback<>::Lambda(this, [&] { ++raised; });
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

TEST_F(Props, TheTreasureCaseOnTheRaisedFloorOpensOnceForPointsAndOneWeightedPickup) {
  auto* chest = Named<Core::InteractiveObject>("TreasureCase");
  ASSERT_TRUE(chest);
  EXPECT_EQ(chest->gameObject()->layer(), 23) << "the second floor layer";
  auto* spawn = chest->GetComponent<Core::SpawnOn>();
  auto* anim = chest->GetComponent<Core::ItemAnimation>();
  ASSERT_TRUE(spawn && anim);
  const int points = gm->Slots()[0]->Points()->points;
  const size_t before = InUse("items/Chicken.json") + InUse("items/DynamitePack.json");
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
  EXPECT_EQ(InUse("items/Chicken.json") + InUse("items/DynamitePack.json"), before + 1);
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

TEST_F(Props, TheMapPlacesItsPickupsOnceAndTheItemManagerDrivesTheirEffect) {
  EXPECT_FALSE(Named<Core::SingleSpawnOnMap>("Gun on the street")) << "the spawner went";
  ASSERT_EQ(InUse("items/Gun.json"), 1u);
  ASSERT_EQ(InUse("items/Chicken.json"), 1u) << "the food on the street";
  auto* items = w.world().FindObjectOfType<Core::ItemManager>();
  ASSERT_TRUE(items);
  // A pick-up carried has no glow; dropped it gets the manager's strength back.
  auto* can = Named<Core::InteractiveObject>("TrashCan");
  ASSERT_TRUE(can);
  can->onPickUp().Invoke(can);
  auto* r = can->GetComponentInChildren<Engine::SpriteRenderer>();
  ASSERT_TRUE(r && r->material());
  EXPECT_EQ(r->material()->GetFloat("_Strenght"), 0);
  can->onDrop().Invoke(can);
  EXPECT_EQ(r->material()->GetFloat("_Strenght"), items->effectStrenghtScale);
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
  bool hadNextGroup = gm->GetStage()->NextSectionGroup() != nullptr;
  const bool done = w.tw.StepUntil(
      [&] {
        const int now = Core::CombatServices::Count("Feedback", "Slowdown");
        if (now > played) {
          (hadNextGroup ? withNextGroup : lastGroup) += now - played;
          played = now;
        }
        hadNextGroup = gm->GetStage()->NextSectionGroup() != nullptr;
        const auto enemies = gm->Spawner()->Enemies();
        if (gm->GetStage()->currSectionIdx > 0) return true;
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
        Tap("a");
        return false;
      },
      60 * 120);
  ASSERT_TRUE(done);
  EXPECT_EQ(withNextGroup, 0);
  EXPECT_GE(lastGroup, 1);
}

}  // namespace
