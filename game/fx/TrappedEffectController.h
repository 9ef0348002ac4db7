#pragma once
// An effect object that leaves by its hide animation (which ends by calling SetInactive)
// instead of being switched off at once; in chase sections it drifts with the ground.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/fx/IBlinkable.h"

namespace Engine {
class Animator;
class SpriteRenderer;
}  // namespace Engine

namespace Core {

class TrappedEffectController : public Engine::Component, public IBlinkable {
 public:
  ENGINE_CLONEABLE(TrappedEffectController)
  static constexpr const char* HIDE_TRIGGER = "Hide";
  int HIDE_TRIGGER_HASH = 0;
  Engine::Ref<Engine::Animator> animator;
  std::vector<Engine::Ref<Engine::SpriteRenderer>> visuals;

  std::vector<Engine::SpriteRenderer*> GetVisuals() override;
  float GetDuration() override { return 1.5f; }
  Engine::Component* BlinkableOwner() override { return this; }

  void Hide() { SetAnimation(); }
  void SetAnimation();
  /// The end of the hide animation: the object goes back to its pool with its visuals on.
  void SetInactive();

  void VisitFields(Engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void Update() override;
};

}  // namespace Core
