/*
 * When the scene starts, the stored audio settings are applied and the music record then goes to
 * the sound manager; a missing settings object or manager skips just its own step.
 */
#include "game/audio/SoundtrackPlay.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/audio/SoundManager.h"

ENGINE_REGISTER_CLASS(Core::SoundtrackPlay, "Core.SoundtrackPlay");

namespace Core {

void SoundtrackPlay::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("audioSettings", audioSettings);
  v.Field("audioClipC", audioClipC);
}

void SoundtrackPlay::Start() {
  // Must run before PlayMusic, which picks the record's version by the music choice these settings
  // may change.
  if (auto* settings = audioSettings.Get()) settings->UpdateFields();
  if (auto* sound = Engine::ServiceRegistry::Find<Audio::SoundManager>(this)) sound->PlayMusic(audioClipC, true, 0.5f);
}

}  // namespace Core
