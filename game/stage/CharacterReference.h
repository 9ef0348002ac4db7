#pragma once
// The template object a character's copies and pool instances are made from. Characters are
// authored as character templates (data that builds the object tree); a character whose data
// names no template object gets one built from the template that names it, kept asleep in the
// asset store for the world's life.
namespace Engine {
class GameObject;
class World;
}  // namespace Engine

namespace Core::Character {
class CharacterSO;
}

namespace Core::Stages {

class CharacterReference {
 public:
  /// The character's template object, built on first use; none (with one log line) when no
  /// character template names the character.
  static Engine::GameObject* Ensure(Character::CharacterSO& character);
  static Engine::GameObject* Ensure(Engine::World& world, Character::CharacterSO& character);
};

}  // namespace Core::Stages
