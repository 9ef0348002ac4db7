/*
 * Plays, stops and tracks a world's sounds on pooled sound objects. PlayClip takes a controller
 * from the pool, lists it in run_.playingClips, keeps its pool item in run_.handles and starts it;
 * the controller's finished event leads to OnFinished, which undoes all of that. Music, stage
 * sounds and delayed plays end up in the same PlayClip. Searches by clip or type walk the playing
 * list in start order. A clip started a moment ago is held in run_.justStarted and refused until a
 * short real-time wait has passed.
 */
#include "game/audio/SoundManager.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/ClassRegistry.h"
#include "engine/render/Camera.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "game/audio/AudioSettings.h"
#include "game/audio/OmbrakObjListManager.h"

ENGINE_REGISTER_CLASS(Core::Audio::SoundManager, "Core.Audio.SoundManager");

namespace Core::Audio {

void SoundManager::VisitFields(Engine::FieldVisitor& v) {
  BaseSingleton::VisitFields(v);
  v.Field("soundtrackGroup", soundtrackGroup);
  v.Field("sfxGroup", sfxGroup);
  v.Field("voiceOverGroup", voiceOverGroup);
  v.Field("soundObject", soundObject);
  v.Field("FoodPickUpSound", FoodPickUpSound);
  v.Field("foodPickUpVolume", foodPickUpVolume);
  v.Field("OtherPickUpSound", OtherPickUpSound);
  v.Field("otherPickUpVolume", otherPickUpVolume);
  v.Field("ElevatorOpen", ElevatorOpen);
  v.Field("ElevatorClose", ElevatorClose);
  v.Field("ElevatorVolume", ElevatorVolume);
  v.Field("GiloutineUp", GiloutineUp);
  v.Field("GiloutineDown", GiloutineDown);
  v.Field("GiloutineHit", GiloutineHit);
  v.Field("GiloutineVolumeUp", GiloutineVolumeUp);
  v.Field("GiloutineVolumeDown", GiloutineVolumeDown);
  v.Field("GiloutineVolumeHit", GiloutineVolumeHit);
  v.Field("HospitalBedRideSound", HospitalBedRideSound);
  v.Field("HospitalBedRideSoundVolume", HospitalBedRideSoundVolume);
  v.Field("PlaneIntroLV5Sound", PlaneIntroLV5Sound);
  v.Field("PlaneIntroLV5SoundVolume", PlaneIntroLV5SoundVolume);
  v.Field("OpenCaseSound", OpenCaseSound);
  v.Field("OpenCaseSoundVolume", OpenCaseSoundVolume);
  v.Field("BodyBagFall", BodyBagFall);
  v.Field("BodyBagFallVolume", BodyBagFallVolume);
  v.Field("Lightning", Lightning);
  v.Field("LightningVolume", LightningVolume);
  v.Field("LightningSoundDelay", LightningSoundDelay);
  v.Field("MinimumCameraPosX", MinimumCameraPosX);
  v.Field("LightningRepeatMinTime", LightningRepeatMinTime);
  v.Field("Aura", Aura);
  v.Field("AuraVolume", AuraVolume);
  v.Field("AuraSoundStartTime", AuraSoundStartTime);
  v.Field("AuraReady", AuraReady);
  v.Field("AuraReadyVolume", AuraReadyVolume);
  v.Field("AuraReadySoundStartTime", AuraReadySoundStartTime);
  v.Field("CarriageSound", CarriageSound);
  v.Field("CarriageVolume", CarriageVolume);
}

void SoundManager::Awake() {
  Singleton::Awake();
  if (IsDestroyRequested()) return;
  // The oldest returned sound object is reused first; none is made ahead.
  run_.pool = std::make_unique<PoolType>([this] { return MakeController(); }, nullptr, 8);
  // Room for eight sounds up front, matching the number given to the pool; the list can still
  // grow.
  run_.playingClips.reserve(8);
  // A stand-in that already serves keeps its slot.
  auto& r = world()->services();
  // Each of the three services is offered on its own, so a provider already present for one leaves
  // the other two to this manager.
  if (!r.Get<SoundManager>()) r.Provide<SoundManager>(this);
  if (!r.Get<IPickUpSoundPlayer>()) r.Provide<IPickUpSoundPlayer>(this);
  if (!r.Get<IStageSound>()) r.Provide<IStageSound>(this);
}

void SoundManager::OnDestroy() {
  world()->services().WithdrawAll(this);
  // Lets go of the pool items of sounds still playing while the manager is intact, before the base
  // teardown.
  run_.handles.clear();
  Singleton::OnDestroy();
}

AudioClipPtr SoundManager::Clip(const std::string& path) const { return AudioClips::Get(*world(), path); }

// The pool's factory. It copies the soundObject template under this transform, or builds a bare
// "Sound" object when there is no template or the copy fails, then adds whichever of controller
// and source is lacking.
Engine::Ref<AudioClipController> SoundManager::MakeController() {
  Engine::GameObject* go = nullptr;
  if (Engine::GameObject* t = soundObject.Get()) go = world()->Instantiate(*t, transform());
  if (!go) go = world()->CreateGameObject("Sound", transform());
  auto* c = go->GetComponent<AudioClipController>();
  if (!c) c = go->AddComponent<AudioClipController>();
  // A template may come with its source already linked; that link is kept.
  if (!c->_source) {
    auto* s = go->GetComponent<Engine::AudioSource>();
    c->_source = s ? s : go->AddComponent<Engine::AudioSource>();
  }
  // New objects enter the pool inactive.
  go->SetActive(false);
  ++run_.made;
  return c;
}

// Gets a controller for one play and stores its pool item under the controller's address. The item
// has to stay in run_.handles for the length of the play, because OnFinished needs it to give the
// object back.
AudioClipController* SoundManager::TakeController() {
  // A destroyed sound object is dropped by the pool, which then makes a new one; one that died
  // while it played leaves its dead entries behind here.
  std::erase_if(run_.playingClips, [](const Engine::Ref<AudioClipController>& r) { return r.IsNone(); });
  // Cleared before the new item is stored, since a dead controller's address could be used again
  // by a new one.
  std::erase_if(run_.handles, [](const auto& h) { return h.second->WrappedObject.IsNone(); });
  auto item = run_.pool->GetItem();
  AudioClipController* c = item->WrappedObject.Get();
  if (!c) return nullptr;
  run_.handles[c] = std::move(item);
  return c;
}

// Returns a snapshot rather than the list itself: stopping a sound can lead to OnFinished, which
// erases from run_.playingClips and would break a loop over it. Destroyed controllers are left
// out, and the order is that of starting.
std::vector<AudioClipController*> SoundManager::PlayingClips() const {
  std::vector<AudioClipController*> out;
  for (auto& r : run_.playingClips)
    if (auto* c = r.Get()) out.push_back(c);
  return out;
}

// ---- playing -----------------------------------------------------------------------------------

SoundHandle SoundManager::PlayClip(const AudioClipPtr& clip, ClipType clipType, float volume, bool loop,
                                   float cutTime, bool fadeIn, float fadeInTime, bool fadeOut, float fadeOutTime) {
  // Three cases give an empty handle: no clip, a clip started a moment ago, and a call before
  // Awake has made the pool. So when two hits ask for the same clip in one frame, it sounds once
  // and not at double loudness.
  if (!clip || run_.justStarted.count(clip) || !run_.pool) return {};
  run_.justStarted.insert(clip);
  StartRoutine(ForgetJustStarted(clip));
  AudioClipController* c = TakeController();
  if (!c) return {};
  // Appending keeps the list in start order, which First and Last in StopClip depend on.
  run_.playingClips.emplace_back(c);
  // Set on every play, because a reused source still has the group of its previous use.
  if (auto* s = c->_source.Get()) s->outputAudioMixerGroup = GetAudioGroup(clipType);
  // The object may have served before; a leftover listener would run OnFinished twice for one
  // play.
  c->FinishedPlayingEvent.RemoveAllListeners();
  // The lambda holds a Ref instead of the raw pointer, so a controller destroyed in the meantime
  // is noticed and skipped.
  c->FinishedPlayingEvent.AddListener(Engine::Callback<>::Lambda(this, [this, ref = Engine::Ref<AudioClipController>(c)] {
    if (auto* done = ref.Get()) OnFinished(done);
  }, "OnFinished"));
  c->Play(clip, clipType, volume, loop, cutTime, fadeIn, fadeInTime, fadeOut, fadeOutTime);
  return {c, c->Generation()};
}

// The record supplies the version and the volume, but the cut time is the caller's; the record's
// own cut times are not read here.
SoundHandle SoundManager::PlayClip(const CustomAudioClip& customAudioClip, ClipType clipType, bool loop,
                                   float cutTime, bool fadeIn, float fadeInTime, bool fadeOut, float fadeOutTime) {
  return PlayClip(Clip(AudioSettings::EffectClipOf(customAudioClip)), clipType, customAudioClip.volumeMultiplier, loop,
                  cutTime, fadeIn, fadeInTime, fadeOut, fadeOutTime);
}

// Ends a play: off the list, listeners gone, controller released, and the pool item disposed last,
// when nothing here refers to the play any more.
void SoundManager::OnFinished(AudioClipController* c) {
  auto& list = run_.playingClips;
  // Finds nothing when StopAll or StopAllSFX has already taken the sound off the list.
  list.erase(std::remove(list.begin(), list.end(), c), list.end());
  c->FinishedPlayingEvent.RemoveAllListeners();
  c->Release();
  auto it = run_.handles.find(c);
  if (it != run_.handles.end()) {
    // The item is moved out and its entry erased before Dispose, so the map never names an object
    // that is already back in the pool.
    auto item = std::move(it->second);
    run_.handles.erase(it);
    item->Dispose();
  }
}

// The clip is taken by value: the routine outlives the call that started it, and a reference could
// dangle across the wait.
Engine::Routine SoundManager::ForgetJustStarted(AudioClipPtr clip) {
  co_await Engine::WaitForSecondsRealtime(JUST_STARTED_TIME);
  run_.justStarted.erase(clip);
}

namespace {
// A free function with a Ref to the manager, so a manager destroyed during the delay means no
// play. All arguments are copies for the same reason: they must last beyond the wait.
Engine::Routine DelayedPlay(Engine::Ref<SoundManager> manager, AudioClipPtr clip, ClipType clipType, float delay,
                            float volume, bool loop, float cutTime, bool fadeIn, float fadeInTime, bool fadeOut,
                            float fadeOutTime) {
  co_await Engine::WaitForSeconds(delay);
  if (auto* m = manager.Get()) m->PlayClip(clip, clipType, volume, loop, cutTime, fadeIn, fadeInTime, fadeOut, fadeOutTime);
}
}  // namespace

// Hands the routine to the caller and starts nothing itself. The later play yields no handle, so
// stop it by clip or by type. The just-started test happens after the delay, not now.
Engine::Routine SoundManager::PlayClipDelayed(AudioClipPtr clip, ClipType clipType, float delay, float volume,
                                              bool loop, float cutTime, bool fadeIn, float fadeInTime, bool fadeOut,
                                              float fadeOutTime) {
  return DelayedPlay(this, std::move(clip), clipType, delay, volume, loop, cutTime, fadeIn, fadeInTime, fadeOut,
                     fadeOutTime);
}

void SoundManager::PlayCrossfade(const AudioClipPtr& enteringClip, ClipType clipType, float volume, bool shouldLoop,
                                 float cutTime, float crossTime) {
  // Tested before anything is stopped. PlayClip would refuse such a clip as well, but by then the
  // old sounds would be fading and nothing would follow them.
  if (!enteringClip || run_.justStarted.count(enteringClip)) return;
  // Applies to music alone; an effect or voice clip that is already playing is faded out and
  // started afresh.
  if (clipType == ClipType::Soundtrack)
    for (auto* c : PlayingClips())
      if (c->Clip() == enteringClip) return;  // the music goes on undisturbed
  StopClip(clipType, true, crossTime, ListSearchMode::All);
  PlayClip(enteringClip, clipType, volume, shouldLoop, cutTime, true, crossTime, false, DEF_AUDIO_FADE_TIME);
}

// The clip and the cut time must come from the same version, so both follow the one flag: cutTime
// goes with the first version, cutTimeVantor with the second.
void SoundManager::PlayMusic(const CustomAudioClip& record, bool shouldLoop, float crossTime) {
  const bool original = AudioSettings::playOriginalSoundtrack;
  PlayCrossfade(Clip(AudioSettings::MusicClipOf(record)), ClipType::Soundtrack, record.volumeMultiplier, shouldLoop,
                original ? record.cutTime : record.cutTimeVantor, crossTime);
}

// The id is a SoundtrackTypes value. The list draws at random among the id's records, so two calls
// can return different ones; keep the result if the same record is needed again. Null without a
// manager, a list or a match.
const CustomAudioClip* SoundManager::Soundtrack(int id) const {
  auto* lists = Engine::ServiceRegistry::Find<Ombrak::OmbrakObjListManager>(this);
  const auto* music = lists ? lists->SoundtrackList() : nullptr;
  return music ? (*music)[static_cast<Ombrak::Audio::SoundtrackTypes>(id)] : nullptr;
}

bool SoundManager::PlayOriginalSoundtrack() const { return AudioSettings::playOriginalSoundtrack; }

// ---- stage sounds ------------------------------------------------------------------------------

SoundHandle SoundManager::PlayStageSound(const std::string& clip, float volume, bool loop) {
  // An unset name resolves to no clip, so a sound left empty gives silence and an empty handle
  // without a log line.
  return PlayClip(Clip(clip), ClipType::SFX, volume, loop, 0, false, DEF_AUDIO_FADE_TIME, false, DEF_AUDIO_FADE_TIME);
}

void SoundManager::PlayPickUpSound(bool isFood) {
  PlayStageSound(isFood ? FoodPickUpSound : OtherPickUpSound, isFood ? foodPickUpVolume : otherPickUpVolume, false);
}
void SoundManager::PlayElevatorOpenSound() { PlayStageSound(ElevatorOpen, ElevatorVolume, false); }
void SoundManager::PlayElevatorCloseSound() { PlayStageSound(ElevatorClose, ElevatorVolume, false); }
SoundHandle SoundManager::PlayGiloutineMoveSound(bool up) {
  return PlayStageSound(up ? GiloutineUp : GiloutineDown, up ? GiloutineVolumeUp : GiloutineVolumeDown, false);
}
void SoundManager::PlayGiloutineHitSound() { PlayStageSound(GiloutineHit, GiloutineVolumeHit, false); }
// Loops until stopped, so the caller has to keep the handle; the carriage sound works the same
// way.
SoundHandle SoundManager::PlayHospitalBedRideSound() {
  return PlayStageSound(HospitalBedRideSound, HospitalBedRideSoundVolume, true);
}
void SoundManager::PlayPlaneIntroLV5Sound() { PlayStageSound(PlaneIntroLV5Sound, PlaneIntroLV5SoundVolume, false); }
void SoundManager::PlayOpenCaseSound() { PlayStageSound(OpenCaseSound, OpenCaseSoundVolume, false); }
void SoundManager::PlayBodyBagFallSound() { PlayStageSound(BodyBagFall, BodyBagFallVolume, false); }
SoundHandle SoundManager::PlayAuraSound(bool ready) {
  // The ready clip belongs to a charged aura; the charging clip plays while it builds up.
  return ready ? PlayStageSound(AuraReady, AuraReadyVolume, false) : PlayStageSound(Aura, AuraVolume, false);
}
SoundHandle SoundManager::PlayCarriageSound() { return PlayStageSound(CarriageSound, CarriageVolume, true); }

void SoundManager::PlayLightningSound() {
  Engine::Camera* cam = Engine::Camera::main(*world());
  const float camX = cam ? cam->transform()->position().x : 0.f;
  // Both conditions must hold: the camera is past the minimum x and the last accepted strike is
  // long enough ago. Without a main camera x counts as 0.
  if (!(camX > MinimumCameraPosX && nextLightningTime < Engine::Time::time())) return;
  StartRoutine(LightningAfterDelay());
}

Engine::Routine SoundManager::LightningAfterDelay() {
  // The pause counts from the request, not from the sound. With a repeat time of 10 and a delay of
  // 1, a request at 20 sounds at 21, and the next is accepted once the time has passed 30.
  nextLightningTime = Engine::Time::time() + LightningRepeatMinTime;
  co_await Engine::WaitForSeconds(LightningSoundDelay);
  PlayStageSound(Lightning, LightningVolume, false);
}

// ---- stopping ----------------------------------------------------------------------------------

void SoundManager::StopController(AudioClipController* c, bool fadeOut, float fadeOutTime) {
  // A controller without a clip has nothing to stop.
  if (!c || !c->Clip()) return;
  // A deliberate stop lifts the just-started mark, so the same clip may be played again at once.
  run_.justStarted.erase(c->Clip());
  if (fadeOut)
    c->FadeOutAndStop(fadeOutTime);
  else
    c->Stop();
}

void SoundManager::StopClip(const SoundHandle& audioClipController, bool fadeOut, float fadeOutTime) {
  // A handle of an ended play never reaches the sound that reuses its object.
  StopController(audioClipController.Get(), fadeOut, fadeOutTime);
}

// Stops the earliest started play of the clip and leaves further plays of it running.
void SoundManager::StopClip(const AudioClipPtr& audioClip, bool fadeOut, float fadeOutTime) {
  if (!audioClip) return;
  for (auto* c : PlayingClips())
    if (c->Clip() == audioClip) return StopController(c, fadeOut, fadeOutTime);
}

// Picks the version by the same rule as the record overload of PlayClip, so it finds plays begun
// under the current music choice.
void SoundManager::StopClip(const CustomAudioClip& customAudioClip, bool fadeOut, float fadeOutTime) {
  StopClip(Clip(AudioSettings::EffectClipOf(customAudioClip)), fadeOut, fadeOutTime);
}

// Gathers the matching sounds first and stops them afterwards, so that searchMode can choose by
// start order: First is the oldest, Last the newest.
void SoundManager::StopClip(ClipType clipType, bool fadeOut, float fadeOutTime, ListSearchMode searchMode) {
  std::vector<AudioClipController*> ofType;
  for (auto* c : PlayingClips())
    if (c->GetClipType() == clipType) ofType.push_back(c);
  // front() and back() below need at least one element.
  if (ofType.empty()) return;
  switch (searchMode) {
    case ListSearchMode::First: return StopController(ofType.front(), fadeOut, fadeOutTime);
    case ListSearchMode::Last: return StopController(ofType.back(), fadeOut, fadeOutTime);
    case ListSearchMode::All:
      for (auto* c : ofType) StopController(c, fadeOut, fadeOutTime);
      return;
  }
}

void SoundManager::StopAll(bool fadeOut, float fadeOutTime) {
  for (auto* c : PlayingClips()) {
    if (fadeOut)
      c->FadeOutAndStop(fadeOutTime);
    else
      c->Stop();
  }
  // Sounds still fading leave the list here, so searches by clip or type no longer find them.
  // Their pool items stay in run_.handles until OnFinished returns them.
  run_.playingClips.clear();
}

void SoundManager::StopAllSFX(bool fadeOut, float fadeOutTime) {
  for (auto* c : PlayingClips()) {
    if (c->GetClipType() != ClipType::SFX) continue;
    if (fadeOut)
      c->FadeOutAndStop(fadeOutTime);
    else
      c->Stop();
    // As in StopAll, a fading effect is unlisted at once, but here one by one, so music and voices
    // keep their places.
    auto& list = run_.playingClips;
    list.erase(std::remove(list.begin(), list.end(), c), list.end());
  }
}

// ---- other -------------------------------------------------------------------------------------

void SoundManager::PauseClip(ClipType clipType, bool pause) {
  for (auto* c : PlayingClips())
    if (c->GetClipType() == clipType) {
      if (pause)
        c->Pause();
      else
        c->Unpause();
      // Ends after the oldest sound of the type; others of that type are not touched.
      return;
    }
}

// With several music clips listed, as during a cross-fade, the one started first is returned.
AudioClipPtr SoundManager::GetCurrentSoundtrack() const {
  for (auto* c : PlayingClips())
    if (c->GetClipType() == ClipType::Soundtrack) return c->Clip();
  return nullptr;
}

// 0 also stands for nothing of that type playing, so it can't be told apart from a clip at its
// very start.
float SoundManager::GetCurrentClipTime(ClipType clipType) const {
  for (auto* c : PlayingClips())
    if (c->GetClipType() == clipType) return c->currentTrackTime();
  return 0;
}

Engine::AudioMixerGroup* SoundManager::GetAudioGroup(ClipType clipType) const {
  // Looked up by name for every play, so a changed group name counts from the next sound on.
  auto& mixer = Engine::AudioSystem::Of(*world()).mixer();
  switch (clipType) {
    case ClipType::Soundtrack: return mixer.FindGroup(soundtrackGroup);
    case ClipType::SFX: return mixer.FindGroup(sfxGroup);
    case ClipType::VoiceOver: return mixer.FindGroup(voiceOverGroup);
  }
  // Reached for a value outside the enum, such as a cast integer.
  return nullptr;
}

void SoundManager::Mute() {
  // -80 dB is a gain of 10^(-80/20) = 0.0001, practically silent. Sounds run on meanwhile.
  // AudioSettings::SetMasterVolume writes the same parameter, so the later write wins.
  Engine::AudioSystem::Of(*world()).mixer().SetFloat("MasterVol", -80);
  muted = true;
}

void SoundManager::Unmute() {
  Engine::AudioSystem::Of(*world()).mixer().SetFloat("MasterVol", 0);
  muted = false;
}

}  // namespace Core::Audio
