#pragma once
// What a menu panel hands its view when the hero under the cursor changes.
#include <memory>
#include <string>

#include "engine/math/Vector2.h"

namespace Engine {
class Sprite;
}

namespace UI {

struct SelectedCharacterInfo {
  std::string CharacterName;
  std::shared_ptr<Engine::Sprite> CharacterBackground;
  Engine::Vector2 CharacterBackgroundOffset;
  std::shared_ptr<Engine::Sprite> CharacterAnimation;
};

}  // namespace UI
