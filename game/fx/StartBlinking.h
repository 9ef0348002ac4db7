#pragma once
// Blinks its sprites for a second, `timeTostart` after it is enabled (objects that flash when
// they appear).
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/fx/IBlinkable.h"

namespace Engine {
class SpriteRenderer;
}

namespace Core {

class StartBlinking : public Engine::Component, public IBlinkable {
 public:
  ENGINE_CLONEABLE(StartBlinking)
  std::vector<Engine::Ref<Engine::SpriteRenderer>> visual;
  float timeTostart = 0;

  std::vector<Engine::SpriteRenderer*> GetVisuals() override;
  float GetDuration() override { return 1; }
  Engine::Component* BlinkableOwner() override { return this; }

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnEnable() override;
};

}  // namespace Core
