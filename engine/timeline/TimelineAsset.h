#pragma once
// A timeline: tracks of clips and markers on one time axis, played by a PlayableDirector.
// Each track is bound by name to a scene object on the director.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/scene/Messages.h"

namespace Engine {

enum class TimelineTrackType { Activation, Animation, Signal, Audio };

/// What an activation track leaves on its object when the director stops.
enum class ActivationPostPlayback { LeaveAsIs, Active, Inactive, Revert };

struct TimelineClip {
  double start = 0;     // seconds on the timeline
  double duration = 0;  // seconds
  double clipIn = 0;    // seconds into the source clip at `start`
  AnimationClipPtr animation;  // animation tracks
  std::string audioClip;       // audio tracks: the clip's name or path for the audio player
  float volume = 1;
  bool loop = false;

  double end() const { return start + duration; }
};

struct TimelineSignal {
  double time = 0;
  std::string method;  // called on the components of the track's bound object
  MessageArg arg;
};

struct TimelineTrack {
  TimelineTrackType type = TimelineTrackType::Activation;
  std::string name;  // the binding key
  bool muted = false;
  ActivationPostPlayback postPlayback = ActivationPostPlayback::LeaveAsIs;
  std::vector<TimelineClip> clips;      // sorted by start
  std::vector<TimelineSignal> signals;  // sorted by time
};

class TimelineAsset {
 public:
  std::string name;
  double duration = 0;  // seconds; the end of the last clip or marker unless data sets it
  std::vector<TimelineTrack> tracks;

  /// Reads a timeline from JSON; bad data is one log line naming the asset and no result.
  /// Animation clips given by file are read relative to `baseDir` (no absolute or ".." paths).
  [[nodiscard]] static std::shared_ptr<const TimelineAsset> Parse(std::string_view json, std::string_view assetName,
                                                                  const std::string& baseDir = {});
  [[nodiscard]] static std::shared_ptr<const TimelineAsset> Load(const std::string& path);
  /// A timeline by its path under the assets folder of the current world (or the default one),
  /// shared while anyone holds it.
  [[nodiscard]] static std::shared_ptr<const TimelineAsset> LoadAsset(std::string_view assetPath);
};

using TimelineAssetPtr = std::shared_ptr<const TimelineAsset>;

}  // namespace Engine
