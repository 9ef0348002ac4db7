/*
 * Hands its sprites to the stage's blinking controller each time the component is enabled, passing
 * itself as the blinkable object and timeTostart as the delay.
 */
#include "game/fx/StartBlinking.h"

#include "engine/core/ClassRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/fx/BlinkingController.h"
#include "game/fx/StageEffectServices.h"

namespace Core {

ENGINE_REGISTER_CLASS(StartBlinking, "Core.StartBlinking");

void StartBlinking::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("visual", visual);
  v.Field("timeTostart", timeTostart);
}

std::vector<Engine::SpriteRenderer*> StartBlinking::GetVisuals() {
  std::vector<Engine::SpriteRenderer*> out;
  // Unset references stay in the list as null pointers.
  for (auto& r : visual) out.push_back(r.Get());
  return out;
}

void StartBlinking::OnEnable() {
  auto* s = Engine::ServiceRegistry::Find<IBlinkingService>(this);
  // Without a service or controller at this moment the object simply does not blink, and nothing
  // tries again until the next enable.
  if (BlinkingController* blinking = s ? s->StageBlinking() : nullptr) blinking->StartBlinking(this, {}, 6, 12, timeTostart);
}

}  // namespace Core
