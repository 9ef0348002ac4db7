#pragma once
// Every sound of the game plays through the scene's one sound manager: each request takes a
// pooled sound object (an AudioClipController on its audio source), routed to the mixer group of
// its clip type. The manager keeps the playing list, refuses the same clip twice within 0.1 s
// of real time, cross-fades music, stops clips one by one, by type or all together, and plays a
// dozen stage sounds set on it in the scene. It serves its world's registry while it lives.
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/Multicast.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "game/audio/AudioClipController.h"
#include "game/combat/weapons/PickupManager.h"
#include "game/core/Singleton.h"
#include "game/core/types/Pool.h"
#include "game/fx/CustomAudioClip.h"
#include "game/stage/StageServices.h"

namespace Engine {
class GameObject;
}

namespace Core::Audio {

class SoundManager : public Singleton<SoundManager>, public IPickUpSoundPlayer, public IStageSound {
 public:
  ENGINE_CLONEABLE(SoundManager)
  void VisitFields(Engine::FieldVisitor& v) override;

  static constexpr float DEF_AUDIO_FADE_TIME = 0.5f;
  /// How long a started clip refuses to start again, real seconds.
  static constexpr float JUST_STARTED_TIME = 0.1f;

  // ---- the mixer: groups by name, the sound-object template ----------------------------------
  std::string soundtrackGroup = "Soundtrack";
  std::string sfxGroup = "SFX";
  std::string voiceOverGroup = "VoiceOver";
  /// The sound object: an AudioClipController with its audio source (a template path).
  Engine::Ref<Engine::GameObject> soundObject;

  // ---- stage sounds (clip paths) and their volumes ------------------------------------------
  std::string FoodPickUpSound;
  float foodPickUpVolume = 0.5f;
  std::string OtherPickUpSound;
  float otherPickUpVolume = 0.5f;
  std::string ElevatorOpen, ElevatorClose;
  float ElevatorVolume = 0.5f;
  std::string GiloutineUp, GiloutineDown, GiloutineHit;
  float GiloutineVolumeUp = 0.5f, GiloutineVolumeDown = 0.5f, GiloutineVolumeHit = 0.5f;
  std::string HospitalBedRideSound;
  float HospitalBedRideSoundVolume = 0.5f;
  std::string PlaneIntroLV5Sound;
  float PlaneIntroLV5SoundVolume = 0.5f;
  std::string OpenCaseSound;
  float OpenCaseSoundVolume = 0.5f;
  std::string BodyBagFall;
  float BodyBagFallVolume = 0.5f;
  std::string Lightning;
  float LightningVolume = 0.5f;
  float LightningSoundDelay = 0;
  float MinimumCameraPosX = 0;
  float LightningRepeatMinTime = 0;
  float nextLightningTime = 0;  // game time
  std::string Aura;
  float AuraVolume = 0.5f;
  float AuraSoundStartTime = 0.5f;
  std::string AuraReady;
  float AuraReadyVolume = 0.5f;
  float AuraReadySoundStartTime = 2.5f;
  std::string CarriageSound;
  float CarriageVolume = 0.5f;

  /// Raised with the clip when a clip reaches its end on its own (not by a stop). The game sets
  /// no listener; scenes and tools may.
  Engine::Multicast<AudioClipPtr> FinishedPlaying;

  bool muted = false;
  bool Muted() const { return muted; }

  void Awake() override;
  void OnDestroy() override;

  /// The clip at an asset path, loaded once per world.
  AudioClipPtr Clip(const std::string& path) const;

  // ---- playing -------------------------------------------------------------------------------
  SoundHandle PlayClip(const AudioClipPtr& clip, ClipType clipType, float volume, bool loop = false,
                       float cutTime = 0, bool fadeIn = false, float fadeInTime = DEF_AUDIO_FADE_TIME,
                       bool fadeOut = false, float fadeOutTime = DEF_AUDIO_FADE_TIME);
  /// The record's clip for effect, interface and voice sounds (the new version while the
  /// original soundtrack is chosen), at its volume multiplier.
  SoundHandle PlayClip(const CustomAudioClip& customAudioClip, ClipType clipType, bool loop = false,
                       float cutTime = 0, bool fadeIn = false, float fadeInTime = DEF_AUDIO_FADE_TIME,
                       bool fadeOut = false, float fadeOutTime = DEF_AUDIO_FADE_TIME);
  /// Waits `delay` s of game time, then PlayClip; the caller starts it on an object of its choice.
  Engine::Routine PlayClipDelayed(AudioClipPtr clip, ClipType clipType, float delay, float volume, bool loop = false,
                                  float cutTime = 0, bool fadeIn = false, float fadeInTime = DEF_AUDIO_FADE_TIME,
                                  bool fadeOut = false, float fadeOutTime = DEF_AUDIO_FADE_TIME);
  void PlayCrossfade(const AudioClipPtr& enteringClip, ClipType clipType, float volume, bool shouldLoop,
                     float cutTime, float crossTime);
  /// A music record cross-faded in as Soundtrack: its first version while the original soundtrack
  /// is chosen, its new version otherwise, never both.
  void PlayMusic(const CustomAudioClip& record, bool shouldLoop = true, float crossTime = DEF_AUDIO_FADE_TIME);

  // ---- the stage's music ---------------------------------------------------------------------
  void PlayCrossfade(const std::string& clip, float volume, bool loop, float cutTime, float crossTime) override {
    PlayCrossfade(Clip(clip), ClipType::Soundtrack, volume, loop, cutTime, crossTime);
  }
  void StopAll(bool fadeOut, float fadeOutTime) override;
  /// The soundtrack list's record of `id` (an Ombrak::Audio::SoundtrackTypes value).
  const CustomAudioClip* Soundtrack(int id) const override;
  bool PlayOriginalSoundtrack() const override;

  // ---- stage sounds --------------------------------------------------------------------------
  void PlayPickUpSound(bool isFood) override;
  void PlayElevatorOpenSound();
  void PlayElevatorCloseSound();
  SoundHandle PlayGiloutineMoveSound(bool up);
  void PlayGiloutineHitSound();
  SoundHandle PlayHospitalBedRideSound();
  void PlayPlaneIntroLV5Sound();
  void PlayOpenCaseSound();
  void PlayBodyBagFallSound();
  /// The ready clip once the aura is charged, the charging clip before.
  SoundHandle PlayAuraSound(bool ready);
  SoundHandle PlayCarriageSound();
  void PlayLightningSound();

  // ---- stopping ------------------------------------------------------------------------------
  void StopClip(const SoundHandle& audioClipController, bool fadeOut = false, float fadeOutTime = DEF_AUDIO_FADE_TIME);
  void StopClip(const AudioClipPtr& audioClip, bool fadeOut = false, float fadeOutTime = DEF_AUDIO_FADE_TIME);
  void StopClip(const CustomAudioClip& customAudioClip, bool fadeOut = false, float fadeOutTime = DEF_AUDIO_FADE_TIME);
  void StopClip(ClipType clipType, bool fadeOut, float fadeOutTime, ListSearchMode searchMode);
  void StopAll() { StopAll(false, DEF_AUDIO_FADE_TIME); }
  void StopAllSFX(bool fadeOut = false, float fadeOutTime = DEF_AUDIO_FADE_TIME);

  // ---- other ---------------------------------------------------------------------------------
  void PauseClip(ClipType clipType, bool pause);
  AudioClipPtr GetCurrentSoundtrack() const;
  /// The play position of the first playing clip of the type; 0 when none plays.
  float GetCurrentClipTime(ClipType clipType) const;
  Engine::AudioMixerGroup* GetAudioGroup(ClipType clipType) const;
  void Mute();
  void Unmute();

  /// Controllers in play, in the order they started.
  std::vector<AudioClipController*> PlayingClips() const;
  /// Clips started less than 0.1 s of real time ago.
  bool JustStarted(const AudioClipPtr& clip) const { return clip && run_.justStarted.count(clip) > 0; }
  /// Sound objects made so far (busy and free).
  int PoolSize() const { return run_.made; }

 private:
  using PoolType = Types::Pool<Engine::Ref<AudioClipController>>;
  // Run-time state: a copy of the manager starts without any.
  struct Run {
    Run() = default;
    Run(const Run&) {}
    Run& operator=(const Run&) { return *this; }
    std::unique_ptr<PoolType> pool;
    std::vector<Engine::Ref<AudioClipController>> playingClips;
    std::set<AudioClipPtr> justStarted;
    std::unordered_map<const AudioClipController*, std::unique_ptr<PoolType::Item>> handles;
    int made = 0;
  };
  Engine::Ref<AudioClipController> MakeController();
  AudioClipController* TakeController();
  void StopController(AudioClipController* c, bool fadeOut, float fadeOutTime);
  void OnFinished(AudioClipController* c);
  Engine::Routine ForgetJustStarted(AudioClipPtr clip);
  Engine::Routine LightningAfterDelay();
  SoundHandle PlayStageSound(const std::string& clip, float volume, bool loop);
  Run run_;
};

}  // namespace Core::Audio
