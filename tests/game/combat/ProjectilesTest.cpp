// Shots of the ranged weapons on the test stage, fired by a hero on the keyboard: the plain
// shot's contact rules, the boomerangs that turn back once, the pebble that bounces once and
// the fan of a multi-shot weapon.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "game/character/BaseCharacterStats.h"
#include "engine/render/SpriteRenderer.h"
#include "game/character/CharacterSO.h"
#include "game/character/ColorVariants.h"
#include "game/combat/weapons/Projectile.h"
#include "game/combat/weapons/Weapon.h"
#include "game/fx/ItemMaterialSetter.h"
#include "game/combat/weapons/RangedWeapon.h"
#include "tests/game/combat/StageItemsFixture.h"

namespace {

using namespace StageItemsTesting;

Engine::Vector3 VelocityOf(Engine::GameObject* shot) { return shot->GetComponent<Engine::Rigidbody>()->velocity(); }
// Whether this collider is enabled tells if the shot can still hurt.
Engine::Collider* HitboxOf(Engine::GameObject* shot) {
  return shot->GetComponent<Core::AttackDealer>()->AttackCollider.Get();
}

// A test calls Armed first, for a weapon in hand and a clear line to the right, then places its
// targets relative to the returned hero position, and only then calls Fire.
struct Projectiles : StageItems {
  /// Takes the weapon `name` (from the stage, else from its pool) and stands clear, facing right, with the enemy far behind.
  Engine::Vector3 Armed(const char* name) {
    Engine::GameObject* item = Item(name);
    if (!item) item = FromPool((std::string("items/") + name + ".json").c_str(), {8, 0.08f, 4});
    TakeWith(item);
    EXPECT_TRUE(Weapons().HasWeapon(MoveType::A)) << name;
    const Engine::Vector3 h = Clearing();
    // Twelve units behind the hero, so a shot flying right does not meet the enemy unless a test
    // moves him into its way.
    zombie->TeleportNow({h.x - 12, 0, h.z});
    w.tw.Step(2);
    return h;
  }
  /// Fires one use and returns the one new shot of `key`.
  Engine::GameObject* Fire(const char* key) {
    Tap("a", 2);
    // The shot appears some frames after the button, so it is awaited. No earlier shot of this key
    // may still be flying, or the wait ends at once and the old one could be returned.
    EXPECT_TRUE(w.tw.StepUntil([&] { return InFlight(key) > 0; }, 60));
    auto shots = Shots(key);
    // Null when nothing was fired; the callers assert on it before using the shot.
    return shots.empty() ? nullptr : shots.front();
  }
};

TEST_F(Projectiles, AShotPassesThroughAUnitItTouchesInItsFirstTenthOfASecond) {
  const Engine::Vector3 h = Armed("Gun");
  // Close enough for the bullet to touch him within its first moments, when a contact must not
  // stop it.
  zombie->TeleportNow({h.x + 0.9f, 0, h.z});
  w.tw.Step(2);
  Engine::GameObject* bullet = Fire("items/Bullet.json");
  ASSERT_NE(bullet, nullptr);
  w.tw.StepSeconds(0.3);
  EXPECT_TRUE(bullet->activeSelf()) << "not stopped by the enemy it was fired into";
  EXPECT_GT(bullet->transform()->position().x, zombie->transform()->position().x + 1);
}

TEST_F(Projectiles, AShotNeverStopsAtAUnitOnItsShootersLayer) {
  const Engine::Vector3 h = Armed("Gun");
  Unit* ally = w.Spawn("Vava", {h.x + 3, 0, h.z}, 1, 2);
  ASSERT_EQ(ally->gameObject()->layer(), hero->gameObject()->layer());
  w.SettleSpawn(ally);
  const float hp = ally->MyStats()->hp;
  Engine::GameObject* bullet = Fire("items/Bullet.json");
  ASSERT_NE(bullet, nullptr);
  // Waiting until the bullet is a full unit past the ally ensures that it has really crossed him
  // before its state and his health are checked.
  ASSERT_TRUE(w.tw.StepUntil([&] { return bullet->transform()->position().x > ally->transform()->position().x + 1; }, 60));
  EXPECT_TRUE(bullet->activeSelf());
  EXPECT_EQ(ally->MyStats()->hp, hp);
}

TEST_F(Projectiles, AShotThatTouchesAWallStopsHurtingAtOnceAndGoesFiveSecondsLater) {
  const Engine::Vector3 h = Armed("Gun");
  Engine::GameObject* wall = w.tw.Create("Wall");
  wall->transform()->SetPosition({h.x + 3.5f, 0, h.z});
  // The wall is 0.4 thick around 3.5, so its near face is 3.3 from the hero.
  wall->AddComponent<Engine::BoxCollider>()->size = {0.4f, 4, 4};
  Engine::GameObject* bullet = Fire("items/Bullet.json");
  ASSERT_NE(bullet, nullptr);
  ASSERT_TRUE(w.tw.StepUntil([&] { return !HitboxOf(bullet)->IsEnabled(); }, 30)) << "the wall takes its sting";
  // Rules out a hitbox that went off early for some reason other than the wall.
  EXPECT_GT(bullet->transform()->position().x, h.x + 2.5f) << "at the wall";
  // The two waits bracket the five seconds: still there after 4.8, gone after 5.1.
  w.tw.StepSeconds(4.8);
  EXPECT_TRUE(bullet->activeSelf()) << "it lingers";
  w.tw.StepSeconds(0.3);
  EXPECT_FALSE(bullet->activeSelf()) << "gone five seconds after the wall";
}

TEST_F(Projectiles, ABoomerangTurnsBackOnceAtTheScreensEdgeAndGoesPastItsStart) {
  Armed("Boomerang");
  Engine::GameObject* shot = Fire("items/BoomerangShot.json");
  ASSERT_NE(shot, nullptr);
  auto* boomerang = shot->GetComponent<Core::Weapons::Boomerang>();
  const Engine::Vector3 start = boomerang->spawnPos;
  int turns = 0;
  float lastVx = VelocityOf(shot).x, farthest = start.x, lastX = start.x;
  ASSERT_GT(lastVx, 0);
  // The condition doubles as a per-frame recorder: it returns false to keep stepping and true once
  // the shot has gone, so the values left behind are those of its last active frame.
  ASSERT_TRUE(w.tw.StepUntil([&] {
    if (!shot->activeSelf()) return true;
    const float vx = VelocityOf(shot).x;
    // Adds one whenever the sign of the x speed differs from the frame before.
    turns += (vx > 0) != (lastVx > 0);
    lastVx = vx;
    lastX = shot->transform()->position().x;
    farthest = std::max(farthest, lastX);
    return false;
  }, 600));
  EXPECT_EQ(turns, 1);
  EXPECT_GT(farthest, start.x + 6) << "out to the screen's edge";
  EXPECT_LT(lastX, start.x + 0.5f) << "it vanishes as it passes where it started";
}

TEST_F(Projectiles, TwinBoomerangsTurnBackOnceAtTheirRangeAndGoPastTheirStart) {
  Armed("TwinBoomerang");
  Tap("a", 2);
  ASSERT_TRUE(w.tw.StepUntil([&] { return InFlight("items/ShortBoomerang.json") == 2; }, 60));
  auto shots = Shots("items/ShortBoomerang.json");
  auto* shortShot = shots[0]->GetComponent<Core::Weapons::BoomerangProjectile>();
  // The twins are followed separately, since each may fly to its own side and vanish in its own
  // frame. Farthest is a distance from the start, not a position.
  struct Track {
    Engine::GameObject* go;
    float startX, lastVx, lastX, farthest = 0;
    int turns = 0;
  };
  std::vector<Track> tracks;
  // The four values fill startX and the two last-seen fields after the object; farthest and turns
  // keep their defaults of 0.
  for (auto* s : shots) tracks.push_back({s, s->transform()->position().x, VelocityOf(s).x, s->transform()->position().x});
  ASSERT_TRUE(w.tw.StepUntil([&] {
    bool flying = false;
    for (auto& t : tracks) {
      // A shot that has gone keeps its last readings while the other flies on; the wait ends when
      // neither is active.
      if (!t.go->activeSelf()) continue;
      flying = true;
      const float vx = VelocityOf(t.go).x;
      t.turns += (vx > 0) != (t.lastVx > 0);
      t.lastVx = vx;
      t.lastX = t.go->transform()->position().x;
      t.farthest = std::max(t.farthest, std::fabs(t.lastX - t.startX));
    }
    return !flying;
  }, 600));
  for (auto& t : tracks) {
    // After its single turn a shot moves opposite to its way out, so a final speed to the right
    // means it left to the left.
    const float out = t.lastVx > 0 ? -1.f : 1.f;  // it flew out the other way
    EXPECT_EQ(t.turns, 1);
    EXPECT_NEAR(t.farthest, shortShot->boomerangRange, 0.4f) << "it turns at its range";
    // Measured along the way out, the end lies behind the start and is negative. A shot that left
    // to the left ends to the right of its start, and that positive distance times -1 gives the
    // same sign as for its twin.
    EXPECT_NEAR((t.lastX - t.startX) * out, -shortShot->extension, 0.4f) << "and goes past its start by its extension";
  }
}

TEST_F(Projectiles, APebbleBouncesOnceAtSeventyPercentAndGoesBelowTheGround) {
  const Engine::Vector3 h = Armed("Slingshot");
  zombie->TeleportNow({h.x + 2.5f, 0, h.z});
  w.tw.Step(2);
  const float hp = zombie->MyStats()->hp;
  Engine::GameObject* shot = Fire("items/Pebble.json");
  ASSERT_NE(shot, nullptr);
  auto* pebble = shot->GetComponent<Core::Weapons::BounceProjectile>();
  Engine::Vector3 before = VelocityOf(shot);
  ASSERT_TRUE(w.tw.StepUntil([&] {
    // Tested before the speed is stored, so that before holds the last speed ahead of the bounce
    // and not the one after it.
    if (pebble->bounced) return true;
    before = VelocityOf(shot);
    return false;
  }, 120)) << "it bounces off the enemy";
  const Engine::Vector3 after = VelocityOf(shot);
  // An x speed of 10 would come back as -7: x is reversed, while z keeps its direction and both
  // shrink to 0.7.
  EXPECT_NEAR(after.x, -0.7f * before.x, 0.05f);
  EXPECT_NEAR(after.z, 0.7f * before.z, 0.05f);
  EXPECT_LT(zombie->MyStats()->hp, hp) << "it bounces off the enemy's body, hurting him";
  int turns = 0;
  // Counting starts from the speed after the bounce, so that first reversal is not included and a
  // further one would show as 1.
  float lastVx = after.x, lastY = shot->transform()->position().y;
  ASSERT_TRUE(w.tw.StepUntil([&] {
    if (!shot->activeSelf()) return true;
    turns += (VelocityOf(shot).x > 0) != (lastVx > 0);
    lastVx = VelocityOf(shot).x;
    lastY = shot->transform()->position().y;
    return false;
  }, 600));
  EXPECT_EQ(turns, 0) << "only one bounce";
  EXPECT_LT(lastY, 0.5f) << "it vanishes at the ground";
}

TEST_F(Projectiles, AMultiShotFiresOneShotPerDirectionTurnedToTheFacing) {
  auto* gun = FromPool("items/Shotgun.json", {8, 0.08f, 4})->GetComponent<Core::Weapons::MultiShotWeapon>();
  for (bool right : {false, true}) {
    SCOPED_TRACE(right ? "right" : "left");
    TakeWith(gun->gameObject());
    Clearing(right);
    zombie->TeleportNow({hero->transform()->position().x - 12, 0, 4});
    // Bullets of the previous round must be gone, or they would be counted among this round's fan.
    ASSERT_TRUE(w.tw.StepUntil([&] { return InFlight("items/Bullet.json") == 0; }, 600));
    Tap("a", 2);
    EXPECT_TRUE(w.tw.StepUntil([&] { return InFlight("items/Bullet.json") > 0; }, 60));
    auto shots = Shots("items/Bullet.json");
    ASSERT_EQ(shots.size(), gun->multipleShootingDir.size());
    std::vector<float> fired, wanted;
    for (auto* s : shots) {
      const Engine::Vector3 v = VelocityOf(s);
      EXPECT_EQ(v.x > 0, right);
      // Rise over sideways speed gives the slope of the shot without its speed or side, so it can
      // be compared with the configured direction: (2, 1) and (-4, 2) both give 0.5.
      fired.push_back(v.y / std::fabs(v.x));
    }
    for (auto d : gun->multipleShootingDir) wanted.push_back(d.y / std::fabs(d.x));
    // Both lists are sorted because the order in which the shots are returned need not match the
    // order of the directions.
    std::sort(fired.begin(), fired.end());
    std::sort(wanted.begin(), wanted.end());
    for (size_t i = 0; i < wanted.size(); ++i) EXPECT_NEAR(fired[i], wanted[i], 1e-3f);
    // The hands are emptied so that the next round takes the weapon up afresh and fires it facing
    // the other way.
    Weapons().UnequipWeapon(MoveType::A);
    w.tw.Step(120);
  }
}

// A shot wears its shooter's colours: the bullet of a hero in an alternative colour set has that
// set's swaps on its sprite.
TEST_F(Projectiles, AShotWearsItsShootersColours) {
  zombie->TeleportNow({-8, 0, 2});
  Unit* alt = w.Spawn("VavaAlt", {8, 0, 4}, 1, 2);
  ASSERT_TRUE(alt && alt->GetCharacterSO() && alt->GetCharacterSO()->colorVariants);
  w.SettleSpawn(alt);
  auto* gun = FromPool("items/Gun.json", {8, 0.08f, 4})->GetComponent<Core::Weapons::Weapon>();
  ASSERT_NE(gun, nullptr);
  // Equipped directly and fired through alt's own controller, because the keyboard plays the
  // fixture's hero and not this one.
  gun->Equip(alt);
  w.tw.Step(2);
  ASSERT_TRUE(alt->Weapons()->HasWeapon(MoveType::A));
  alt->MyController()->AddMove(MoveType::A, true);
  // The press is held for two frames before its release, so that it is seen as a tap.
  w.tw.Step(2);
  alt->MyController()->AddMove(MoveType::A, false);
  ASSERT_TRUE(w.tw.StepUntil([&] { return InFlight("items/Bullet.json") > 0; }, 60));
  Engine::GameObject* bullet = Shots("items/Bullet.json").front();
  auto* setter = bullet->GetComponentInChildren<Core::ItemMaterialSetter>(true);
  ASSERT_NE(setter, nullptr) << "the bullet carries an item material setter";
  EXPECT_TRUE(setter->isSetUp);
  Engine::SpriteRenderer* sprite = setter->spriteRenderer.Get();
  ASSERT_TRUE(sprite && sprite->IsEnabled());
  // The material the sprite is drawn with, which is where the swaps have to arrive.
  const Engine::Material* m = sprite->drawMaterial();
  ASSERT_NE(m, nullptr);
  // The first swap of the set belongs to the material properties ending in 0, so its colour and
  // its enabling keyword are checked together.
  const auto& swap = alt->GetCharacterSO()->colorVariants->variants.at(0);
  const Engine::Color c = m->GetColor("_ColorToInsert_0");
  EXPECT_NEAR(c.r, swap.colorToInsert.r, 1e-4f);
  EXPECT_NEAR(c.b, swap.colorToInsert.b, 1e-4f);
  EXPECT_TRUE(m->IsKeywordEnabled("_ENABLE_0"));
}

}  // namespace
