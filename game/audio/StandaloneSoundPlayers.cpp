/*
 * Resolves clip paths to loaded clips and plays them on one audio source per component, fetched in
 * Awake when the scene sets none. Awake therefore has to run before the play methods, which do
 * nothing without a source or a clip. Interface and hit sounds are one-shots that leave the
 * source's own clip alone, while music replaces that clip and starts the source. The parameterless
 * play methods registered as messages lead into these shared paths.
 */
#include "game/audio/StandaloneSoundPlayers.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"

ENGINE_REGISTER_CLASS(Core::UISoundsManager, "Core.UISoundsManager");
ENGINE_REGISTER_CLASS(Core::SoundsManager, "Core.SoundsManager");
ENGINE_REGISTER_CLASS(Core::SoundtrackManager, "Core.SoundtrackManager");
ENGINE_REGISTER_MESSAGE(Core::UISoundsManager, PlayButtonSelected);
ENGINE_REGISTER_MESSAGE(Core::UISoundsManager, PlayButtonClicked);
ENGINE_REGISTER_MESSAGE(Core::UISoundsManager, PlayButtonDud);
ENGINE_REGISTER_MESSAGE(Core::UISoundsManager, GoodChoice);
ENGINE_REGISTER_MESSAGE(Core::SoundsManager, PlayOnHit);
ENGINE_REGISTER_MESSAGE(Core::SoundsManager, PlayDyingSound);
ENGINE_REGISTER_MESSAGE(Core::SoundsManager, PlayHittingTheGround);
ENGINE_REGISTER_MESSAGE(Core::SoundtrackManager, PlayCredits);
ENGINE_REGISTER_MESSAGE(Core::SoundtrackManager, PlayAfterCredits);
ENGINE_REGISTER_MESSAGE(Core::SoundtrackManager, PlayLevelComplete);
ENGINE_REGISTER_MESSAGE(Core::SoundtrackManager, PlayGameOver);
ENGINE_REGISTER_MESSAGE(Core::SoundtrackManager, Pause);

namespace Core {

namespace {
// A source set in the scene wins; only an empty field is filled from the component's own object.
// The result is still null when that object has no audio source, so callers check it.
Engine::AudioSource* OwnSource(Engine::Component& c, Engine::Ref<Engine::AudioSource>& field) {
  if (!field) field = c.GetComponent<Engine::AudioSource>();
  return field.Get();
}
}  // namespace

// ---- interface sounds --------------------------------------------------------------------------

void UISoundsManager::VisitFields(Engine::FieldVisitor& v) {
  BaseSingleton::VisitFields(v);
  v.Field("audioSource", audioSource);
  v.Field("buttonSelected", buttonSelected);
  v.Field("goodChoice", goodChoice);
  v.Field("buttonClicked", buttonClicked);
  v.Field("buttonDud", buttonDud);
  v.Field("minTimeInterval", minTimeInterval);
}

void UISoundsManager::Awake() {
  Singleton::Awake();
  // Play overwrites the source's volume on each sound, so the starting volume is kept here as the
  // fixed base. Scaling the current volume instead would make the quietening add up from sound to
  // sound.
  if (auto* s = OwnSource(*this, audioSource)) defaultVolume = s->volume;
}

void UISoundsManager::Play(const std::string& audioClip) {
  Engine::AudioSource* s = audioSource.Get();
  Audio::AudioClipPtr clip = Audio::AudioClips::Get(*world(), audioClip);
  if (!s || !clip) return;
  const float now = Engine::Time::unscaledTime();
  float gain = 1;
  if (minTimeInterval > 0) {
    // With an interval of 0.1 s, a sound 0.05 s after the last gives t = 0.5 and a gain of 0.25;
    // from 0.1 s on the gain is 1. The very low initial lastSoundTime lets the first sound play in
    // full.
    const float t = std::clamp((now - lastSoundTime) / minTimeInterval, 0.f, 1.f);
    gain = t * t;
  } else if (lastFrame_ == Engine::Time::frameCount()) {
    return;  // no interval: one sound a frame
  }
  lastFrame_ = Engine::Time::frameCount();
  s->volume = gain * defaultVolume;
  s->PlayOneShot(clip);
  // Quietened sounds restart the interval too, so a steady run of sounds 0.05 s apart stays at a
  // quarter of the volume until a longer gap comes.
  lastSoundTime = now;
}

// ---- hit and fall sounds -----------------------------------------------------------------------

void SoundsManager::VisitFields(Engine::FieldVisitor& v) {
  BaseSingleton::VisitFields(v);
  v.Field("audioSource", audioSource);
  v.Field("hits", hits);
  v.Field("dying", dying);
  v.Field("hittingTheGround", hittingTheGround);
}

void SoundsManager::Awake() {
  Singleton::Awake();
  OwnSource(*this, audioSource);
}

void SoundsManager::PlayOnHit() {
  // An empty list has no index to draw, so this check comes before the random pick.
  if (hits.empty()) return;
  Play(hits[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(hits.size())))], 1);
}

void SoundsManager::Play(const std::string& audioClip, float volumeMultiplier) {
  Audio::AudioClipPtr clip = Audio::AudioClips::Get(*world(), audioClip);
  // The multiplier goes with this one shot and the source's volume is left as it is, unlike in the
  // interface player.
  if (auto* s = audioSource.Get(); s && clip) s->PlayOneShot(clip, volumeMultiplier);
}

// ---- music -------------------------------------------------------------------------------------

void SoundtrackManager::VisitFields(Engine::FieldVisitor& v) {
  BaseSingleton::VisitFields(v);
  v.Field("source", source);
  v.Field("credits", credits);
  v.Field("afterCredits", afterCredits);
  v.Field("levelComplete", levelComplete);
  v.Field("gameOver", gameOver);
}

void SoundtrackManager::Awake() {
  Singleton::Awake();
  OwnSource(*this, source);
}

void SoundtrackManager::Pause() {
  if (auto* s = source.Get()) s->Pause();
}

void SoundtrackManager::PlaySound(const std::string& audioClip, bool loop) {
  Engine::AudioSource* s = source.Get();
  Audio::AudioClipPtr clip = Audio::AudioClips::Get(*world(), audioClip);
  // A request for the held clip changes nothing, not even the loop flag, and does not resume it
  // after Pause.
  if (!s || !clip || clip == s->clip) return;
  // The clip and loop flag are set before Play, since Play starts whatever clip the source holds.
  s->clip = clip;
  s->loop = loop;
  s->Play();
}

}  // namespace Core
