// Data-file fields of the audio source. Clips are set in code (the sound manager's tables).
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"

namespace Engine {

ENGINE_REGISTER_CLASS(AudioSource, "Engine.AudioSource");

void AudioSource::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("volume", volume);
  v.Field("pitch", pitch);
  v.Field("loop", loop);
  v.Field("mute", mute);
  v.Field("playOnAwake", playOnAwake);
  // The group by name: "Master", "Soundtrack", "SFX" or "VoiceOver".
  std::string group = outputAudioMixerGroup ? outputAudioMixerGroup->name() : "";
  v.Field("output", group);
  if (v.IsReading() && !group.empty()) {
    outputAudioMixerGroup = gameObject() ? AudioSystem::Of(*world()).mixer().FindGroup(group) : nullptr;
    if (!outputAudioMixerGroup) v.Error("no mixer group of that name");
  }
}

}  // namespace Engine
