/*
 * Turns character asset data into what the game asks for: a behaviour object made from a class
 * name, whether the sprite uses the improved shader, and the colour variant chosen for a slot. The
 * shader check prefers the live template object and falls back to searching template assets.
 */
#include "game/character/CharacterSO.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "game/character/CharacterSelectSO.h"
#include "game/character/CharacterTemplate.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/scene/World.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"

namespace Core::Character {

// This name must match DefaultBehaviourClass, or characters left at the default would get no
// behaviour.
ENGINE_REGISTER_CLASS(CharacterBehaviour, "Core.Character.CharacterBehaviour");

std::shared_ptr<CharacterBehaviour> CharacterSO::CopyCharacterBehaviour() {
  // The old behaviour is let go first, so a failed lookup leaves none; anyone still sharing it
  // keeps it alive.
  characterBehaviour.reset();
  if (!Engine::ClassRegistry::IsA<CharacterBehaviour>(character)) {
    Engine::Log::Error("Character \"{}\": \"{}\" is not a character behaviour class", name(), character);
    return nullptr;
  }
  characterBehaviour = Engine::ClassRegistry::Create<CharacterBehaviour>(character);
  return characterBehaviour;
}

bool CharacterSO::IsImprovedShader() const {
  if (const Engine::GameObject* t = reference.Get()) {
    auto* sprite = t->GetComponentInChildren<Engine::SpriteRenderer>(true);
    auto* material = sprite ? sprite->sharedMaterial().get() : nullptr;
    return material && material->shader() && material->shader()->name() == ImprovedShaderName;
  }
  // Before a stage builds the template object (the menu's previews ask), the character template
  // that builds it tells which shader its sprite will get.
  Engine::World* world = Engine::World::Current();
  if (!world) return false;
  auto& db = Engine::AssetDatabase::Of(*world);
  // Loads templates one by one until one refers to this very object, so the cost grows with their
  // number.
  for (const std::string& path : db.PathsOf<CharacterTemplate>())
    if (auto tpl = db.Load<CharacterTemplate>(path); tpl && tpl->character.get() == this)
      return tpl->spriteShader == ImprovedShaderName;
  return false;
}

CharacterSelection CharacterSelectSO::GetCurrentSelection(int slotID) const {
  // With no variants listed this is an empty selection, so callers must check characterVariant.
  const CharacterSelection fallback = character.empty() ? CharacterSelection{} : character.front();
  if (slotID < 0 || slotID >= SlotCount) return fallback;
  const CharacterSelection& chosen = currentSelection[slotID];
  return chosen.characterVariant ? chosen : fallback;
}

void CharacterSelectSO::SetCurrentSelection(int slotID, CharacterSelection selection) {
  if (slotID < 0 || slotID >= SlotCount) {
    Engine::Log::Error("Character selection \"{}\": slot {} does not exist", name(), slotID);
    return;
  }
  currentSelection[slotID] = std::move(selection);
}

}  // namespace Core::Character
