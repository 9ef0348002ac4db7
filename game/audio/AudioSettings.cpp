/*
 * Carries the stored sound settings to where they take effect: three volumes to the mixer and the
 * music version to a static flag. Start applies them and subscribes to later volume changes,
 * OnEnable reads them again, and OnDestroy unsubscribes. Switching the music version goes through
 * SoundManager, which tells what plays and does the cross-fade.
 */
#include "game/audio/AudioSettings.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/settings/SettingsProvider.h"
#include "game/audio/SoundManager.h"
#include "game/core/settings/SettingsID.h"

ENGINE_REGISTER_CLASS(Core::AudioSettings, "Core.AudioSettings");

namespace Core {

namespace {
constexpr float kDefaultVolume = 1.f;
}

void AudioSettings::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("main", main);
  v.Field("remappingCurve", remappingCurve);
  v.Field("SoundtracksC", SoundtracksC);
}

// A curve with no keys counts as not set. The fallback maps full volume 1 to 0 dB.
float AudioSettings::Remap(float volume) const {
  if (remappingCurve.length() > 0) return remappingCurve.Evaluate(volume);
  return Engine::AudioMixer::LinearToDb(volume);
}

void AudioSettings::SetMixer(const char* parameter, float volume) {
  Engine::AudioSystem::Of(*world()).mixer().SetFloat(parameter, Remap(volume));
}

void AudioSettings::SetMasterVolume(float volume) { SetMixer(masterVol_Mixer, volume); }
void AudioSettings::SetSoundTrackVolume(float volume) { SetMixer(soundtrackVol_Mixer, volume); }
void AudioSettings::SetEffectsVolume(float volume) { SetMixer(SFXVol_Mixer, volume); }

// GetOrCreate supplies the default on a first run: full volume and the second music version. The
// flag is overwritten from the store here, so a choice not yet passed to SaveSettings is lost when
// this runs.
void AudioSettings::UpdateFields() {
  auto& s = GameSettings(*world());
  SetMasterVolume(s.GetOrCreate<float>(SettingsID::masterVolID, kDefaultVolume)->Value());
  SetSoundTrackVolume(s.GetOrCreate<float>(SettingsID::soundtrackVolID, kDefaultVolume)->Value());
  SetEffectsVolume(s.GetOrCreate<float>(SettingsID::SFXVolID, kDefaultVolume)->Value());
  playOriginalSoundtrack = s.GetOrCreate<bool>(SettingsID::originalSoundtrackID, false)->Value();
}

void AudioSettings::Start() {
  if (main) UpdateFields();
  // Keeps a repeated Start from subscribing twice. An instance with main off skips the initial
  // push but still listens.
  if (listening_) return;
  // A slider's change reaches the mixer at once.
  auto& s = GameSettings(*world());
  listening_ = true;
  s.GetOrCreate<float>(SettingsID::masterVolID, kDefaultVolume)->OnValueChanged +=
      Engine::Callback<float>::Lambda(this, [this](float v) { SetMasterVolume(v); }, "SetMasterVolume");
  s.GetOrCreate<float>(SettingsID::soundtrackVolID, kDefaultVolume)->OnValueChanged +=
      Engine::Callback<float>::Lambda(this, [this](float v) { SetSoundTrackVolume(v); }, "SetSoundTrackVolume");
  s.GetOrCreate<float>(SettingsID::SFXVolID, kDefaultVolume)->OnValueChanged +=
      Engine::Callback<float>::Lambda(this, [this](float v) { SetEffectsVolume(v); }, "SetEffectsVolume");
}

void AudioSettings::OnEnable() {
  // Before Start has subscribed this does nothing; on a later enable it picks up values changed
  // meanwhile.
  if (listening_) UpdateFields();
}

void AudioSettings::OnDestroy() {
  if (!listening_ || !world()) return;
  auto& s = GameSettings(*world());
  // The lambdas capture this, so they must go before the component does. Get is used so that
  // teardown creates no settings.
  for (const char* id : {SettingsID::masterVolID, SettingsID::soundtrackVolID, SettingsID::SFXVolID})
    if (auto* setting = s.Get<float>(id)) setting->OnValueChanged.RemoveTarget(this);
}

// Both versions of each record are compared, so the match holds whichever one plays. Pointer
// comparison works because AudioClips shares one object per name.
const CustomAudioClip* AudioSettings::GetCorrectSoundtrack(bool /*original*/) const {
  auto* sound = Engine::ServiceRegistry::Find<Audio::SoundManager>(this);
  Audio::AudioClipPtr playing = sound ? sound->GetCurrentSoundtrack() : nullptr;
  if (!playing) return SoundtracksC.empty() ? nullptr : &SoundtracksC.front();
  for (const auto& r : SoundtracksC)
    if (sound->Clip(r.audioClip) == playing || sound->Clip(r.vantorAudioClip) == playing) return &r;
  return nullptr;
}

void AudioSettings::SetOriginalSoundtrack(bool original) {
  playOriginalSoundtrack = original;
  const CustomAudioClip* record = GetCorrectSoundtrack(original);
  auto* sound = Engine::ServiceRegistry::Find<Audio::SoundManager>(this);
  // Music outside SoundtracksC gives no record: the flag has changed, but the sound goes on as it
  // was.
  if (!record || !sound) return;
  // The cut time belongs to the chosen version. If that version has no clip, PlayCrossfade returns
  // before stopping anything and the old music continues.
  sound->PlayCrossfade(sound->Clip(original ? record->audioClip : record->vantorAudioClip), Audio::ClipType::Soundtrack,
                       record->volumeMultiplier, true, original ? record->cutTime : record->cutTimeVantor, 0.5f);
}

void AudioSettings::SaveSettings() {
  auto& s = GameSettings(*world());
  // The value must be in the store before Save writes it out.
  s.GetOrCreate<bool>(SettingsID::originalSoundtrackID, false)->SetAndApply(playOriginalSoundtrack);
  s.Save();
}

}  // namespace Core
