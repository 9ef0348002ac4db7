/*
 * Sorts a character's colliders by layer first, then by a Unit among the parents: body hitboxes
 * and colliders without a character both give false.
 */
#include "game/combat/weapons/ContactRules.h"

#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "game/character/CharacterTemplate.h"
#include "game/character/Unit.h"

namespace Core::Weapons {

bool IsUnitsOuterVolume(const Engine::Collider& other) {
  Engine::GameObject* go = other.gameObject();
  if (!go || go->layer() == Character::CharacterTemplate::BodyHitboxLayer) return false;
  return other.GetComponentInParent<Character::Unit>(true) != nullptr;
}

}  // namespace Core::Weapons
