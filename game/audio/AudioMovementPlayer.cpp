/*
 * Turns a step request into a sound: Play looks up the record in the movement table and hands its
 * clip to the world's SoundManager. Awake offers the component as itself and as the step player
 * interface, and OnDestroy withdraws both.
 */
#include "game/audio/AudioMovementPlayer.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/audio/SoundManager.h"

ENGINE_REGISTER_CLASS(Core::Audio::AudioMovementPlayer, "Core.Audio.AudioMovementPlayer");

namespace Core::Audio {

void AudioMovementPlayer::VisitFields(Engine::FieldVisitor& v) {
  BaseSingleton::VisitFields(v);
  v.Field("movementAudioSoundsSO", movementAudioSoundsSO);
}

void AudioMovementPlayer::Awake() {
  Singleton::Awake();
  // The base Awake may have marked this instance for destruction; such an instance must not
  // register.
  if (IsDestroyRequested()) return;
  auto& r = world()->services();
  // The two slots are tested separately, so an earlier provider of one doesn't block the other.
  if (!r.Get<AudioMovementPlayer>()) r.Provide<AudioMovementPlayer>(this);
  if (!r.Get<Character::IMovementSoundPlayer>()) r.Provide<Character::IMovementSoundPlayer>(this);
}

void AudioMovementPlayer::OnDestroy() {
  world()->services().WithdrawAll(this);
  Singleton::OnDestroy();
}

void AudioMovementPlayer::Play(CharacterAudioType characterAudioType, SurfaceType surface, MovementType movementType,
                               float volumeMultiplier) {
  const CustomAudioClip* c =
      movementAudioSoundsSO ? movementAudioSoundsSO->GetClip(characterAudioType, surface, movementType) : nullptr;
  // Without a table, a matching record or a SoundManager the step stays silent. Multipliers
  // combine by product: 0.5 in the record and 0.8 from the caller give 0.4.
  auto* sound = c ? Engine::ServiceRegistry::Find<SoundManager>(this) : nullptr;
  if (sound) sound->PlayClip(sound->Clip(c->audioClip), ClipType::SFX, c->volumeMultiplier * volumeMultiplier);
}

}  // namespace Core::Audio
