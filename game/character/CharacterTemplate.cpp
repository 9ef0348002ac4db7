/*
 * Turns a character's stored description into a live object tree with a working unit on its root.
 * Loading reads the fields and replaces an unusable capsule; Instantiate leaves the template
 * unchanged and builds a new tree on each call. It goes from the root's components through the
 * sprite branch, hitboxes and weapon holder to the optional parts, and only then runs the unit's
 * Init; carried weapons are equipped last. Volumes that must change sides with the facing hang
 * under Flip, the others under the root. The two helpers keep their object inactive until its data
 * is in place.
 */
#include "game/character/CharacterTemplate.h"

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/assets/Sprite.h"
#include "engine/behaviour/BehaviorTree.h"
#include "engine/behaviour/BehaviorTreeAsset.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/serialization/CloneRemap.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/AnimationEvents.h"
#include "game/character/CharacterSO.h"
#include "game/character/Controller.h"
#include "game/character/SlideHitDetector.h"
#include "game/character/Team.h"
#include "game/character/Unit.h"
#include "game/combat/weapons/Weapon.h"
#include "game/combat/weapons/WeaponEquiper.h"
#include "game/combat/weapons/WeaponHolder.h"
#include "game/character/UnitCombat.h"
#include "game/combat/CharacterGOActivator.h"
#include "game/combat/GrappleHandler.h"
#include "game/combat/RandomCritical.h"
#include "game/fx/EffectSO.h"

namespace Core::Character {

ENGINE_REGISTER_CLASS(CharacterTemplate, "Core.Character.CharacterTemplate");

void TemplateBox::VisitFields(Engine::FieldVisitor& v) {
  v.Field("center", center);
  v.Field("size", size);
}

void TemplateWeaponTransform::VisitFields(Engine::FieldVisitor& v) {
  v.Field("weaponType", weaponType);
  v.Field("position", position);
}

void TemplateActivatorContent::VisitFields(Engine::FieldVisitor& v) {
  v.Field("key", key);
  v.Field("content", content);
  v.Field("switched", switched);
}

// Both are defined here, not in the header, because the unique_ptr members point to Controller and
// GrappleHandler, which the header only declares; deleting them needs the full types included
// above.
CharacterTemplate::CharacterTemplate() = default;
CharacterTemplate::~CharacterTemplate() = default;

// Instantiate takes its settings from these fields. A new setting has to be added here as well as
// in the header, or the visitor never sees it and it keeps its default.
void CharacterTemplate::VisitFields(Engine::FieldVisitor& v) {
  v.Field("character", character);
  v.Field("controller", controller);
  v.Field("firstSprite", firstSprite);
  v.Field("spriteScale", spriteScale);
  v.Field("spriteShader", spriteShader);
  v.Field("capsuleRadius", capsuleRadius);
  v.Field("capsuleHeight", capsuleHeight);
  v.Field("bodyBox", bodyBox);
  v.Field("hitBox", hitBox);
  v.Field("useFixed", useFixed);
  v.Field("playerSlot", playerSlot);
  v.Field("isPlayer", isPlayer);
  v.Field("enableSmashCrushEffect", enableSmashCrushEffect);
  v.Field("criticalChance", criticalChance);
  v.Field("canRandomCrit", canRandomCrit);
  v.Field("moveController", moveController);
  v.Field("grappleHandler", grappleHandler);
  v.Field("grabBox", grabBox);
  v.Field("activatorKeys", activatorKeys);
  v.Field("activatorContents", activatorContents);
  v.Field("characterEffects", characterEffects);
  v.Field("effectRouter", effectRouter);
  v.Field("behaviorTree", behaviorTree);
  v.Field("weaponTransforms", weaponTransforms);
  v.Field("weapons", weapons);
  v.Field("indicator", indicator);
}

// Missing character data is only logged here, so the template still loads; Instantiate is what
// refuses to build from it. A bad capsule is repaired on the spot, as every later height in the
// tree is derived from it.
void CharacterTemplate::OnLoaded() {
  if (!character) Engine::Log::Error("Character template {}: no character data", name());
  // A capsule has two round ends, so its height must be at least twice its radius. With radius 0.4
  // a height of 0.7 fails, since 0.7 < 0.8, and both values are replaced, not just the wrong one.
  // A height of exactly 0.8 passes.
  if (capsuleRadius <= 0 || capsuleHeight < 2 * capsuleRadius) {
    Engine::Log::Error("Character template {}: capsule {} x {} is not a capsule; 0.3 x 1.45 used", name(),
                       capsuleRadius, capsuleHeight);
    capsuleRadius = 0.3f;
    capsuleHeight = 1.45f;
  }
}

// Builds the grab volume below Flip, so it stays in front of the unit when the facing changes. The
// template must have a grappleHandler: it is dereferenced here unchecked, and Instantiate tests it
// before calling.
void CharacterTemplate::AddGrappleHandler(Engine::World& world, Engine::GameObject& flip) const {
  // Built inactive so the handler wakes with its data and below its unit.
  Engine::GameObject* grab = world.CreateGameObject("GrappleHandler", flip.transform());
  grab->SetLayer(CharacterLayer);
  grab->SetActive(false);
  auto* col = grab->AddComponent<Engine::BoxCollider>();
  col->center = grabBox.center;
  col->size = grabBox.size;
  col->SetTrigger(true);
  auto* handler = grab->AddComponent<Core::GrappleHandler>();
  // The template's handler serves only as a source of field values. The copy comes before the two
  // object links below are set, so it cannot overwrite them.
  Engine::Serialization::CopyComponentFields(*grappleHandler, *handler);
  handler->GrappleOffset = world.CreateGameObject("GrappleOffset", grab->transform())->transform();
  // This is the copied handler's own flag, not the template's isPlayer, so the two have to be kept
  // in step in the data.
  if (handler->isPlayer) {
    Engine::GameObject* arrows = world.CreateGameObject("WiggleArrows", grab->transform());
    // Positions are measured from the feet, so this lies 0.3 above the capsule's top: 1.75 for the
    // default height of 1.45. The prompt starts hidden.
    arrows->transform()->SetLocalPosition({0, capsuleHeight + 0.3f, 0});
    arrows->SetActive(false);
    handler->wiggleArrows = arrows;
  }
  grab->SetActive(true);
}

// Gives each non-null key exactly one switchable object. The object is built from the key's
// content where there is some, and is otherwise an empty placeholder, so a key is never left
// without an entry.
void CharacterTemplate::AddObjectActivator(Engine::World& world, Engine::GameObject& flip) const {
  // Built inactive so the activator wakes with its entries.
  Engine::GameObject* holder = world.CreateGameObject("GOActivator", flip.transform());
  holder->SetActive(false);
  auto* activator = holder->AddComponent<Core::CharacterGOActivator>();
  for (const auto& key : activatorKeys) {
    if (!key) continue;
    Engine::GameObject* go = nullptr;
    for (const auto& c : activatorContents) {
      // The test on go makes the first usable content win; later entries with the same key are not
      // even built. An entry whose named part was not found leaves go null, so the search goes on
      // to the next one.
      if (c.key != key || !c.content || go) continue;
      Engine::GameObject* built = world.Instantiate(*c.content, holder->transform());
      // With a name in switched, only that part of the built object becomes the switchable. The
      // rest stays active and is not affected by the switch-off below.
      Engine::Transform* part = c.switched.empty() ? built->transform() : built->transform()->Find(c.switched);
      if (part) {
        go = part->gameObject();
      } else {
        Engine::Log::Error("Character template {}: {} has no part {}", name(), built->name(), c.switched);
      }
    }
    if (!go) go = world.CreateGameObject(key->name(), holder->transform());
    go->SetActive(false);
    activator->switchables.push_back({Engine::Ref<Engine::GameObject>(go), key, -1});
  }
  holder->SetActive(true);
}

// Returns the unit on the new root, or null before anything is created when the character or its
// playstyle is missing. Problems found later, such as an animator controller that does not load,
// are logged and the unit is still returned. An empty objectName falls back to the character's
// name.
Unit* CharacterTemplate::Instantiate(Engine::World& world, Engine::Vector3 position, int team,
                                     const std::string& objectName, Core::IDyingHandler* dyingHandler) const {
  if (!character || !character->playstyle) {
    Engine::Log::Error("Character template {} cannot be built: no character data with a playstyle", name());
    return nullptr;
  }
  auto& db = Engine::AssetDatabase::Of(world);
  Engine::GameObject* root = world.CreateGameObject(objectName.empty() ? character->name() : objectName);
  // Only team 1 goes on the character layer; any other team number counts as enemy.
  root->SetLayer(team == 1 ? CharacterLayer : EnemyCharacterLayer);
  root->transform()->SetPosition(position);

  auto* cc = root->AddComponent<Engine::CharacterController>();
  cc->radius = capsuleRadius;
  cc->height = capsuleHeight;
  // Half the height puts the capsule's bottom at the root's origin, so the root's position is the
  // feet: 0.725 for a height of 1.45.
  cc->center = {0, capsuleHeight * 0.5f, 0};
  cc->skinWidth = 0.02f;
  Controller* moveCtl = nullptr;
  if (moveController) {
    // The component is created by the registered name of the template controller's actual class,
    // so a derived controller comes out as that same derived type. Its fields are then copied
    // across.
    moveCtl = dynamic_cast<Controller*>(root->AddComponent(Engine::ClassRegistry::NameOf(*moveController)));
    if (moveCtl) Engine::Serialization::CopyComponentFields(*moveController, *moveCtl);
  }
  // Covers both a template without a controller and a created component that is not a Controller.
  if (!moveCtl) root->AddComponent<Controller>();
  if (behaviorTree) root->AddComponent<Engine::BT::BehaviorTree>()->behavior = behaviorTree;
  auto* animator = root->AddComponent<Engine::Animator>();
  root->AddComponent<AnimationEvents>();
  auto* roll = root->AddComponent<Core::RandomCritical>();
  roll->enableSmashCrushEffect = enableSmashCrushEffect;
  roll->criticalChance = criticalChance;
  roll->canRandomCrit = canRandomCrit;

  // CharacterVisual finds Offset and Flip as the sprite's parent and grandparent, so this nesting
  // must stay as it is. Flip carries the facing in the sign of its x scale, Offset the placement
  // and rotation, and Sprite the size.
  Engine::GameObject* flip = world.CreateGameObject("Flip", root->transform());
  Engine::GameObject* offset = world.CreateGameObject("Offset", flip->transform());
  offset->transform()->SetLocalPosition(character->spriteOffset);
  Engine::GameObject* spriteGo = world.CreateGameObject("Sprite", offset->transform());
  spriteGo->transform()->SetLocalScale({spriteScale, spriteScale, 1});
  auto* sprite = spriteGo->AddComponent<Engine::SpriteRenderer>();
  if (!firstSprite.empty()) sprite->SetSprite(db.Load<Engine::Sprite>(firstSprite));
  if (!spriteShader.empty()) {
    // The queue is read before the material is replaced and put back on the new one, so a change
    // of shader does not alter the draw order. Without a material to read from, 3000 is used.
    const int queue = sprite->sharedMaterial() ? sprite->sharedMaterial()->renderQueue : 3000;
    sprite->SetSharedMaterial(Engine::Material::Create(spriteShader));
    sprite->sharedMaterial()->renderQueue = queue;
  }

  // Under the root rather than Flip, so the body box does not change sides when the unit turns
  // around.
  Engine::GameObject* body = world.CreateGameObject("BodyHitbox", root->transform());
  body->SetLayer(BodyHitboxLayer);
  auto* bodyCol = body->AddComponent<Engine::BoxCollider>();
  bodyCol->center = bodyBox.center;
  bodyCol->size = bodyBox.size;
  bodyCol->SetTrigger(true);

  // Under Flip, so a centre offset in x always lies on the side the unit faces. The collider
  // starts disabled, so the box touches nobody while the unit is being set up.
  Engine::GameObject* hit = world.CreateGameObject("AttackHitbox", flip->transform());
  hit->SetLayer(AttackHitboxLayer);
  auto* hitCol = hit->AddComponent<Engine::BoxCollider>();
  hitCol->center = hitBox.center;
  hitCol->size = hitBox.size;
  hitCol->SetTrigger(true);
  hitCol->SetEnabled(false);

  // The slide-attack range; the volumes of two units meet on the "Enemy" layer.
  Engine::GameObject* slide = world.CreateGameObject(Ombrak::SlideHitDetector::ObjectName, root->transform());
  slide->SetLayer(SlideHitDetectorLayer);
  auto* slideCol = slide->AddComponent<Engine::BoxCollider>();
  // Centred at half the capsule's height and just as tall, so the range covers the body from feet
  // to top whatever the template's height is.
  slideCol->center = {0, capsuleHeight * 0.5f, 0};
  slideCol->size = {1.2f, capsuleHeight, 0.8f};
  slideCol->SetTrigger(true);
  slide->AddComponent<Ombrak::SlideHitDetector>();

  // Where a carried weapon hangs, level with the hands. The unit scales its own children with
  // depth; the holder sits one level below, so its own scale is its facing alone.
  Engine::GameObject* hands = world.CreateGameObject("Hands", root->transform());
  Engine::GameObject* holder = world.CreateGameObject("WeaponHolder", hands->transform());
  holder->transform()->SetLocalPosition({0, capsuleHeight * 0.5f, 0});
  // It turns with the sprite, so a weapon is held in front whichever way the unit faces.
  auto* weaponHolder = holder->AddComponent<Core::WeaponHolder>();
  weaponHolder->renderer = sprite;
  for (const auto& point : weaponTransforms) {
    Engine::GameObject* go = world.CreateGameObject("WeaponTransform", holder->transform());
    go->transform()->SetLocalPosition(point.position);
    auto* attach = go->AddComponent<Core::Weapons::WeaponTransform>();
    attach->weaponType = point.weaponType;
    weaponHolder->weaponTransforms.emplace_back(attach);
  }

  // The unit goes on the root before the grab handler is built, because the handler wakes inside
  // AddGrappleHandler and must then be below its unit.
  auto* unit = root->AddComponent<Unit>();
  root->AddComponent<Core::Character::UnitCombat>();
  if (grappleHandler) AddGrappleHandler(world, *flip);
  if (!activatorKeys.empty()) AddObjectActivator(world, *flip);
  if (const Engine::GameObject* effects = characterEffects.Get()) world.Instantiate(*effects, root->transform());
  // These fields are written straight from the template and have to be in place before Init
  // further down.
  unit->myWeaponHolder = holder->transform();
  unit->visual = {Engine::Ref<Engine::SpriteRenderer>(sprite)};
  unit->useFixed = useFixed;
  unit->hasPlayerSlot = playerSlot;
  unit->isPlayer = isPlayer;
  unit->effectRouter = effectRouter;
  // Before the unit's first set-up, which finds its marker among its children.
  if (const Engine::GameObject* marker = indicator.Get()) world.Instantiate(*marker, root->transform());

  if (!controller.empty()) {
    // Shared by every unit of the kind: the controller is read-only, and one copy stays in cache.
    auto ctrl = Engine::AnimationAssets::LoadControllerAsset(db, controller);
    if (ctrl)
      animator->SetController(ctrl);
    else
      Engine::Log::Error("Character template {}: animator controller {} did not load", name(), controller);
  }
  // Init comes after the children, the fields and the animator's controller, so the unit is set up
  // with all of them there. The team needs the unit's pointer, so it can only be made now.
  // dyingHandler may be null.
  unit->Init(character, dyingHandler, std::make_shared<Team>(team, unit));
  if (!weapons.empty()) {
    // The unit's equiper copies the carried weapons from their templates and equips them.
    auto* equiper = root->AddComponent<Core::Weapons::WeaponEquiper>();
    // References that are empty, or whose object has no Weapon component, are skipped without a
    // log line. The list must be complete before EquipWeapons runs.
    for (const auto& w : weapons)
      if (const Engine::GameObject* original = w.Get())
        if (auto* weapon = original->GetComponent<Core::Weapons::Weapon>()) equiper->weapons.emplace_back(weapon);
    equiper->EquipWeapons();
  }
  return unit;
}

}  // namespace Core::Character
