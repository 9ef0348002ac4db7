/*
 * Both state callbacks funnel into PlaySound, gated by their own flag. It resolves the unit, looks
 * up the record for `audio` in the effect list and hands the record's clip and volume multiplier
 * to the sound manager. When the unit, list, record or manager is not found, the state plays
 * silently.
 */
#include "game/audio/AnimatorSFXPlayer.h"

#include "engine/animation/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/audio/OmbrakObjListManager.h"
#include "game/audio/SoundManager.h"
#include "game/character/Unit.h"

ENGINE_REGISTER_CLASS(AnimatorSFXPlayer, "AnimatorSFXPlayer");

void AnimatorSFXPlayer::VisitFields(Engine::FieldVisitor& v) {
  v.Field("audio", audio);
  v.Field("delay", delay);
  v.Field("playOnStart", playOnStart);
  v.Field("playOnExit", playOnExit);
}

void AnimatorSFXPlayer::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&, int) {
  if (playOnStart) PlaySound(animator);
}

void AnimatorSFXPlayer::OnStateExit(Engine::Animator& animator, const Engine::AnimatorStateInfo&, int) {
  if (playOnExit) PlaySound(animator);
}

void AnimatorSFXPlayer::PlaySound(Engine::Animator& animator) {
  // The animator may sit on a child of the unit's object.
  if (!unit && animator.gameObject()) unit = animator.gameObject()->GetComponentInParent<Core::Character::Unit>();
  // The unit is only a gate here: nothing is read from it, but an animator with no unit at or
  // above it makes no sound. A failed search is not remembered, so the next state change searches
  // again.
  if (!unit) return;
  auto* lists = Engine::ServiceRegistry::Find<Ombrak::OmbrakObjListManager>(&animator);
  auto* sound = Engine::ServiceRegistry::Find<Core::Audio::SoundManager>(&animator);
  const auto* sfx = lists ? lists->SFXList() : nullptr;
  const Core::CustomAudioClip* record = sfx ? (*sfx)[audio] : nullptr;
  if (!record || !sound) return;
  auto clip = sound->Clip(record->audioClip);
  // The delayed routine is started on the sound manager, not on the animator's object. A zero or
  // negative delay plays at once.
  if (delay > 0)
    sound->StartRoutine(sound->PlayClipDelayed(clip, Core::Audio::ClipType::SFX, delay, record->volumeMultiplier));
  else
    sound->PlayClip(clip, Core::Audio::ClipType::SFX, record->volumeMultiplier);
}
