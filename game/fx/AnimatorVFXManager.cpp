/*
 * On entering an animation state, finds the unit above the animator and has its effect manager
 * play or stop one effect, as the flags say. The unit found on entry is kept in context, and the
 * exit handler works from it without searching again.
 */
#include "game/fx/AnimatorVFXManager.h"

#include "engine/animation/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/Unit.h"

ENGINE_REGISTER_CLASS(AnimatorVFXManager, "AnimatorVFXManager");

void AnimatorVFXManager::VisitFields(Engine::FieldVisitor& v) {
  v.Field("PlayVFX", PlayVFX);
  v.Field("delayAction", delayAction);
  v.Field("delayToDisableVFX", delayToDisableVFX);
  v.Field("PlayOnEnter", PlayOnEnter);
  v.Field("StopOnExit", StopOnExit);
  v.Field("StopOnEnter", StopOnEnter);
  v.Field("PlayOnExit", PlayOnExit);
  v.Field("ignoreRotation", ignoreRotation);
}

// Null when the unit is gone or its manager is of another type; both handlers then do nothing.
CharacterVFXManager* AnimatorVFXManager::Manager() const {
  Core::Character::Unit* u = context.Get();
  return u ? dynamic_cast<CharacterVFXManager*>(u->myCharacterVFXManager.Get()) : nullptr;
}

void AnimatorVFXManager::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&, int) {
  context = animator.gameObject() ? animator.gameObject()->GetComponentInParent<Core::Character::Unit>() : nullptr;
  CharacterVFXManager* m = Manager();
  if (!m) return;
  const auto* state = m->ActiveState();
  // Without an active state nothing is recorded or played on entry. The exit handler makes no such
  // check.
  if (!state) return;
  m->enterState = state;
  if (PlayOnEnter) {
    m->currentVfx = PlayVFX;
    m->PlayVFX(PlayVFX, delayAction, ignoreRotation);
  }
  if (StopOnEnter) m->StopVFX(PlayVFX, delayToDisableVFX);
}

void AnimatorVFXManager::OnStateExit(Engine::Animator&, const Engine::AnimatorStateInfo&, int) {
  CharacterVFXManager* m = Manager();
  if (!m) return;
  // Stopping comes before playing, so with both flags set the play request is the last one made.
  if (StopOnExit) m->StopVFX(PlayVFX, delayToDisableVFX);
  if (PlayOnExit) {
    m->currentVfx = PlayVFX;
    m->PlayVFX(PlayVFX, delayAction, ignoreRotation);
  }
}
