#pragma once
// A character's object tree as data: the root with its unit, move controller, capsule and
// animator; `Flip` > `Offset` > `Sprite`; a body box on layer 7 and an attack hitbox child on
// layer 6; with a grab handler, a `GrappleHandler` grab volume under `Flip` holding the
// `GrappleOffset` marker (and, for players, the struggle prompt `WiggleArrows`). Instantiate builds the tree and initialises the unit from its character data.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Ref.h"
#include "game/combat/weapons/WeaponType.h"

namespace Engine {
class FieldVisitor;
class GameObject;
class World;
}  // namespace Engine

namespace Core {
class GrappleHandler;
class IDyingHandler;
}
namespace Engine::BT {
class BehaviorTreeAsset;
}

namespace Core::Character {

class CharacterSO;
class Controller;
class Unit;

struct TemplateBox {
  Engine::Vector3 center;
  Engine::Vector3 size{1, 1, 1};
  void VisitFields(Engine::FieldVisitor& v);
};

/// An attach point of the weapon holder for one kind of weapon, at its place in the holder.
struct TemplateWeaponTransform {
  Core::Weapons::WeaponType weaponType = Core::Weapons::WeaponType::None;
  Engine::Vector3 position;
  void VisitFields(Engine::FieldVisitor& v);
};

class CharacterTemplate : public Engine::DataAsset {
 public:
  static constexpr int BodyHitboxLayer = 7;
  static constexpr int AttackHitboxLayer = 6;
  static constexpr int CharacterLayer = 9;
  /// Enemies stand on their own layer, so their shots and throws pass each other by.
  static constexpr int EnemyCharacterLayer = 10;
  /// The slide-attack range volumes, on the layer named "Enemy".
  static constexpr int SlideHitDetectorLayer = 10;

  std::shared_ptr<CharacterSO> character;
  std::string controller;   // animator controller under the assets folder
  std::string firstSprite;  // "atlas.json#sprite" shown before the animator's first pass
  float spriteScale = 1;
  /// The sprite's shader by name; empty keeps the sprite renderer's own.
  std::string spriteShader;
  float capsuleRadius = 0.3f;
  float capsuleHeight = 1.45f;
  TemplateBox bodyBox;
  TemplateBox hitBox;
  bool useFixed = false;
  bool playerSlot = false;
  /// The unit is a player character (its designer field).
  bool isPlayer = false;
  /// The unit's criticals are on (its critical roll's switch).
  bool enableSmashCrushEffect = false;
  /// The critical roll's chance in percent, and whether it rolls at all.
  int criticalChance = 1;
  bool canRandomCrit = true;
  /// The move controller the root carries, with its fields (an AI controller for enemies);
  /// none gives the plain one that players' input drives.
  std::unique_ptr<Controller> moveController;
  /// The grab handler on the unit's grab volume, with its fields; none: nothing grabs or holds
  /// this unit.
  std::unique_ptr<Core::GrappleHandler> grappleHandler;
  /// The grab volume in the unit's facing space; a unit whose body it touches becomes this one's
  /// grab candidate. Short of the attack's reach, so blows land from farther than grabs do.
  TemplateBox grabBox{{0.3f, 0.75f, 0}, {0.2f, 1.0f, 0.4f}};
  /// The object groups the character's object activator switches, one child object each (off
  /// at first), keyed by these assets; none: no activator.
  std::vector<std::shared_ptr<Engine::DataAsset>> activatorKeys;
  /// The weapon holder's attach points, one child each; none: weapons hang on the holder itself.
  std::vector<TemplateWeaponTransform> weaponTransforms;
  /// Weapons the character carries from the start (object templates): each is built under the
  /// weapon holder and equips itself on the unit; none: empty hands.
  std::vector<Engine::Ref<Engine::GameObject>> weapons;
  /// The player marker (an object template) built under the unit; none: no marker.
  Engine::Ref<Engine::GameObject> indicator;
  /// The behaviour tree the root runs (with a behaviour-tree AI controller); none: no tree.
  std::shared_ptr<Engine::BT::BehaviorTreeAsset> behaviorTree;

  CharacterTemplate();
  ~CharacterTemplate() override;

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnLoaded() override;

  /// Builds the character at `position` (feet) and initialises its unit on `team`; none, with one
  /// log line, when the data is incomplete.
  /// `dyingHandler` is the one the unit keeps (the spawner's); none leaves the unit without.
  Unit* Instantiate(Engine::World& world, Engine::Vector3 position, int team, const std::string& name = {},
                    Core::IDyingHandler* dyingHandler = nullptr) const;

 private:
  void AddGrappleHandler(Engine::World& world, Engine::GameObject& flip) const;
  void AddObjectActivator(Engine::World& world, Engine::GameObject& flip) const;
};

}  // namespace Core::Character
