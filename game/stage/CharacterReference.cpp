/*
 * Finds the object a character is copied from, and builds it from the character template that
 * names the character when the asset holds none. The result is stored back in the asset's
 * reference, so later calls return it at once for as long as it lives.
 */
#include "game/stage/CharacterReference.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/character/CharacterSO.h"
#include "game/character/CharacterTemplate.h"
#include "game/character/Unit.h"

namespace Core::Stages {

Engine::GameObject* CharacterReference::Ensure(Character::CharacterSO& character) {
  Engine::World* world = Engine::World::Current();
  return world ? Ensure(*world, character) : character.reference.Get();
}

Engine::GameObject* CharacterReference::Ensure(Engine::World& world, Character::CharacterSO& character) {
  if (Engine::GameObject* go = character.reference.Get()) return go;
  auto& db = Engine::AssetDatabase::Of(world);
  for (const std::string& path : db.PathsOf<Character::CharacterTemplate>()) {
    auto tpl = db.Load<Character::CharacterTemplate>(path);
    if (!tpl || tpl->character.get() != &character) continue;
    Character::Unit* unit = tpl->Instantiate(world, {}, 0, character.name());
    // A template that names the character but builds no unit ends the search: the caller gets
    // null, and later templates are not tried.
    if (!unit) return nullptr;
    Engine::GameObject* go = unit->gameObject();
    go->SetActive(false);
    world.MoveGameObjectToScene(go, db.TemplateStore());
    character.reference = go;
    return go;
  }
  Engine::Log::Error("Character \"{}\": no character template builds it; it cannot be spawned", character.name());
  return nullptr;
}

}  // namespace Core::Stages
