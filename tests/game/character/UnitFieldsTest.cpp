// The unit's designer fields as a template file gives them, and as a clone of a unit keeps them.
#include <gtest/gtest.h>

#include <string>

#include "engine/animation/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/scene/Messages.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterSO.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/CoreModule.h"
#include "game/character/Team.h"
#include "tests/game/character/UnitFixtures.h"
#include "tests/game/core/TempAssets.h"

using namespace CharacterTesting;

namespace {

/// A scratch assets folder: the game's own content (linked) and one template written by the test.
// A puppet laid out as designers lay out a character: the unit's references are ids in the file.
constexpr const char* kPuppet = R"({"root": {"id": 1, "name": "Puppet", "layer": 9, "components": [
  {"type": "CharacterController", "id": 2, "radius": 0.3, "height": 1.45, "center": [0, 0.725, 0]},
  {"type": "Core.Character.Controller", "id": 3},
  {"type": "Engine.Animator", "id": 4},
  {"type": "Core.Character.Unit", "id": 5, "visual": [13], "flippingTransforms": [30], "myAnimator": 4,
   "myWeaponHolder": 40, "isBoss": true, "dontShowWiggleArrowsWhenGrabbed": true, "isPlayer": true,
   "useFixed": true}],
 "children": [
  {"id": 10, "name": "Flip", "children": [{"id": 11, "name": "Offset", "children": [
    {"id": 12, "name": "Sprite", "components": [{"type": "Engine.SpriteRenderer", "id": 13}]}]}]},
  {"id": 20, "name": "Body", "layer": 7, "components": [
    {"type": "BoxCollider", "id": 21, "center": [0, 0.75, 0], "size": [0.7, 1.5, 0.4], "isTrigger": true}]},
  {"id": 30, "name": "Turner"},
  {"id": 40, "name": "Hands"}]}})";

Engine::GameObject* Named(Engine::GameObject* root, const std::string& name) {
  for (auto* t : root->GetComponentsInChildren<Engine::Transform>(true))
    if (t->gameObject()->name() == name) return t->gameObject();
  return nullptr;
}

// Every reference of the unit lands inside `root` on the object of that name.
void ExpectWiredInside(Unit* u, Engine::GameObject* root) {
  ASSERT_EQ(u->visual.size(), 1u);
  ASSERT_TRUE(u->visual[0].Get());
  EXPECT_EQ(u->visual[0]->gameObject(), Named(root, "Sprite"));
  ASSERT_EQ(u->flippingTransforms.size(), 1u);
  EXPECT_EQ(u->flippingTransforms[0].Get(), Named(root, "Turner")->transform());
  EXPECT_EQ(u->MyWeaponHolder(), Named(root, "Hands")->transform());
  EXPECT_EQ(u->MyAnimator(), root->GetComponent<Engine::Animator>());
  EXPECT_TRUE(u->isBoss && u->dontShowWiggleArrowsWhenGrabbed && u->isPlayer && u->useFixed);
}

TEST(UnitFields, ATemplateFileWiresTheUnitAndACloneKeepsItsOwnParts) {
  CoreTesting::TempAssets content;
  content.LinkGameAssets();
  content.Write("test/Puppet.json", kPuppet);
  UnitWorld w;
  auto& db = Engine::AssetDatabase::Of(w.tw.world());
  content.Use(w.tw.world());
  Engine::GameObject* tpl = db.LoadTemplate("test/Puppet.json");
  ASSERT_NE(tpl, nullptr);
  Engine::GameObject* puppet = w.tw.world().Instantiate(*tpl);
  Unit* u = puppet->GetComponent<Unit>();
  ASSERT_NE(u, nullptr);
  ExpectWiredInside(u, puppet);

  // Built from the file's parts: the visual turns the file's flip, the movement the file's turner.
  u->Init(db.Load<CharacterSO>("characters/heroes/Vava/Vava.json"), nullptr, std::make_shared<Team>(1, u));
  ASSERT_TRUE(u->IsInitialised());
  EXPECT_EQ(u->MyCharacterVisual()->Flip.Get(), Named(puppet, "Flip")->transform());
  EXPECT_TRUE(u->IsBoss());
  u->MyCharacterMovement()->ForceFlip({-1, 0, 0});
  EXPECT_TRUE(u->MyCharacterVisual()->LooksLeft());
  EXPECT_NEAR(Named(puppet, "Turner")->transform()->localEulerAngles().y, 180.f, 0.5f);

  // A pool's copy of a unit points at the copy's own sprite, turner, hands and animator.
  Engine::GameObject* copy = w.tw.world().Instantiate(*puppet);
  ExpectWiredInside(copy->GetComponent<Unit>(), copy);
}

TEST(UnitClipEvents, TheCloseEventShutsAnOpenHitboxBeforeItLands) {
  for (bool closed : {false, true}) {
    UnitWorld w;
    Unit* hero = w.Spawn("Vava", {0, 0, 2}, 1, 0);
    Unit* zombie = w.Spawn("Zombie", {3, 0, 2}, 2, 2);
    ASSERT_TRUE(hero && zombie);
    auto* dealer = hero->GetComponent<UnitCombat>()->MyAttackDealer();
    auto cfg = Core::AttackConfig::DullAttack({Core::HitTrigger::HitSelect::DefaultHit, Core::HitTrigger::HitVariant::Variant1});
    cfg->CoreModule()->damage = 5;
    dealer->SetAttackConfig(cfg);
    dealer->EnableAttackCollider(2.f);
    w.tw.StepSeconds(0.1);  // past the shortest window a hitbox keeps
    ASSERT_TRUE(dealer->ColliderOn());
    if (closed) {
      ASSERT_TRUE(Engine::Messages::Send(*hero->gameObject(), "DisableAttackCollider"));
      EXPECT_FALSE(dealer->ColliderOn());
    }
    // The zombie steps into the window: it lands only while the window is open.
    const float hp = zombie->MyStats()->hp;
    zombie->MyCharacterMovement()->TeleportTo({0.8f, 0, 2}, false);
    w.tw.Step(10);
    EXPECT_EQ(zombie->MyStats()->hp < hp, !closed) << "closed: " << closed;
  }
}

}  // namespace
