/*
 * Lets an effect object leave by an animation: Hide fires the animator's trigger, and the end of
 * that animation calls SetInactive by name, which switches the object off. Its renderers are
 * turned on again both at that point and on enable, so a reused object starts visible. Update
 * moves it only in chase mode.
 */
#include "game/fx/TrappedEffectController.h"

#include "engine/animation/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterServices.h"

namespace Core {

ENGINE_REGISTER_CLASS(TrappedEffectController, "Core.TrappedEffectController");
// Called by the end of the hide animation.
ENGINE_REGISTER_MESSAGE(TrappedEffectController, SetInactive);

void TrappedEffectController::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("animator", animator);
  v.Field("visuals", visuals);
}

std::vector<Engine::SpriteRenderer*> TrappedEffectController::GetVisuals() {
  std::vector<Engine::SpriteRenderer*> out;
  for (auto& r : visuals) out.push_back(r.Get());
  return out;
}

void TrappedEffectController::Awake() {
  // An animator set in the scene wins; otherwise the one on the same object is used.
  if (!animator) animator = GetComponent<Engine::Animator>();
  HIDE_TRIGGER_HASH = Engine::Animator::StringToHash(HIDE_TRIGGER);
}

void TrappedEffectController::OnEnable() {
  for (auto& r : visuals)
    if (r) r->SetEnabled(true);
}

void TrappedEffectController::Update() {
  if (!Character::CharacterMovement::ChaseMode) return;
  // Drifts left by the shared scroll speed: at speed 5, a frame of 0.02 s moves it 0.1 units.
  transform()->SetPosition(transform()->position() +
                           Engine::Vector3{-1, 0, 0} * Character::CharacterServices::TiledParalaxSpeed *
                               Engine::Time::deltaTime());
}

void TrappedEffectController::SetAnimation() {
  // Only fires the trigger; the object stays active until the animation reports its end.
  if (animator) animator->SetTrigger(HIDE_TRIGGER_HASH);
}

void TrappedEffectController::SetInactive() {
  gameObject()->SetActive(false);
  for (auto& r : visuals)
    if (r) r->SetEnabled(true);
}

}  // namespace Core
