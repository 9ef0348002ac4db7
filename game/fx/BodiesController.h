#pragma once
// Corpses: a pooled corpse effect whose Body copies the dying character's sprite renderers as
// they are at that moment (placement, frame, flips, materials), with particles emitting from
// the sprite. The controller is a plain object; the Body is the corpse template's component.
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class ParticleSystem;
class SpriteRenderer;
}  // namespace Engine

namespace Core {

class EffectManager;

class Body : public Engine::Component {
 public:
  ENGINE_CLONEABLE(Body)
  void VisitFields(Engine::FieldVisitor& v) override;

  /// The corpse's renderers, one per renderer of a character.
  std::vector<Engine::Ref<Engine::SpriteRenderer>> spriteRenderers;
  Engine::Ref<Engine::SpriteRenderer> shadow;
  std::vector<Engine::Ref<Engine::ParticleSystem>> particleSystems;
  const std::vector<Engine::Ref<Engine::SpriteRenderer>>& SpriteRenderers() const { return spriteRenderers; }

  void SetupBody(const std::vector<Engine::SpriteRenderer*>& renderers);
  static void SetRenderer(Engine::SpriteRenderer* newRenderer, Engine::SpriteRenderer* source, bool withMaterials);
  void SetShadow();
  void ParticlesSetActive(bool active);
  void Reset();

 protected:
  void OnDisable() override { Reset(); }
};

class BodiesController {
 public:
  explicit BodiesController(EffectManager* effects);
  Engine::Multicast<Body*> OnBodySetup;

  void SetupBody(Engine::Vector3 pos, const std::vector<Engine::SpriteRenderer*>& renderers);
  void RemoveAllBodies();

 private:
  Engine::Ref<EffectManager> effects_;
};

}  // namespace Core
