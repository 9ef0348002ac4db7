#pragma once
// Plays a timeline on scene objects: activation tracks switch objects on and off, animation
// tracks write clips into bound objects (after the animators, so the timeline wins), signal
// tracks call named methods, audio tracks play through an IAudioClipPlayer. Advanced by the
// TimelineSystem in the frame's animation pass, on game time or unscaled time.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/animation/ClipSampler.h"
#include "engine/core/Multicast.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/EnumNames.h"
#include "engine/timeline/IAudioClipPlayer.h"
#include "engine/timeline/TimelineAsset.h"

namespace Engine {

enum class DirectorWrapMode { Hold, Loop, None };
ENGINE_ENUM_NAMES(DirectorWrapMode, {"Hold", 0}, {"Loop", 1}, {"None", 2})
enum class DirectorUpdateMode { GameTime, UnscaledGameTime, Manual };
ENGINE_ENUM_NAMES(DirectorUpdateMode, {"GameTime", 0}, {"UnscaledGameTime", 1}, {"Manual", 2})
enum class PlayState { Paused, Playing };

class PlayableDirector : public Component {
 public:
  PlayableDirector() = default;
  PlayableDirector(const PlayableDirector& o);
  ~PlayableDirector() override;
  ENGINE_CLONEABLE(PlayableDirector)

  /// Scene and template data: "timeline" (a timeline file under the assets folder),
  /// "playOnAwake", "extrapolationMode", "timeUpdateMode", and "bindings": a list of
  /// {"track": name, "target": object}.
  void VisitFields(FieldVisitor& v) override;

  TimelineAssetPtr playableAsset;
  std::string playableAssetPath;  // where the data's timeline came from
  /// Starts playing when the component starts.
  bool playOnAwake = true;
  /// At the end: None stops (and raises stopped), Hold keeps the last frame, Loop wraps.
  DirectorWrapMode extrapolationMode = DirectorWrapMode::None;
  DirectorUpdateMode timeUpdateMode = DirectorUpdateMode::GameTime;

  /// Plays from the current time (0 after a stop); resumes when paused.
  void Play();
  /// Stops what plays and plays `asset` from 0.
  void Play(TimelineAssetPtr asset);
  void Pause();
  void Resume();
  /// Back to time 0; activation tracks apply their post-playback state; sounds stop.
  void Stop();
  /// Seconds on the timeline.
  double time() const { return time_; }
  /// Seeks; the objects show that moment at once. Signals skipped over do not fire.
  void SetTime(double t);
  double duration() const { return playableAsset ? playableAsset->duration : 0; }
  PlayState state() const { return state_; }
  /// Applies the current time to the bound objects (what a seek does), without firing signals.
  void Evaluate();

  /// Binds the track named `track` to an object (none clears it).
  void SetGenericBinding(std::string_view track, GameObject* target);
  GameObject* GetGenericBinding(std::string_view track) const;
  /// Overrides the system's audio player for this director (none: use the system's).
  void SetAudioPlayer(IAudioClipPlayer* player) { audio_ = player; }

  Multicast<PlayableDirector&> played;
  Multicast<PlayableDirector&> paused;
  Multicast<PlayableDirector&> stopped;

  /// Advances by `dt` seconds when playing; the system calls it with the frame's delta.
  void Tick(double dt);

 protected:
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  friend class TimelineSystem;
  struct TrackRuntime {
    bool touched = false;      // activation: the director has set the object since play
    bool originalActive = false;
    std::vector<int> audioHandles;  // per clip, 0 when not playing
    std::vector<bool> animInside;   // per clip: the playhead was inside last time
  };

  void EnsureRuntime();
  void ApplyAt(double t);
  void RunAnimations(double from, double to, bool fire);
  void RunAudio(double t, bool starting);
  bool FireSignals(double from, double to, bool inclusive);
  void StopAudio();
  void PauseAudio(bool pause);
  void FinishActivations();
  IAudioClipPlayer* AudioPlayer() const;

  PlayState state_ = PlayState::Paused;
  bool graphValid_ = false;  // between Play and Stop
  bool resumeOnEnable_ = false;
  double time_ = 0;
  bool cursorInclusive_ = true;  // the first step after Play includes its start time
  unsigned generation_ = 0;      // changes when Play(asset) or Stop interrupt a step
  const TimelineAsset* runtimeFor_ = nullptr;
  std::vector<TrackRuntime> runtime_;
  std::unordered_map<std::string, Ref<GameObject>> bindings_;
  std::unordered_map<std::string, ClipSampler> samplers_;
  IAudioClipPlayer* audio_ = nullptr;
  size_t systemSlot_ = SIZE_MAX;
};

}  // namespace Engine
