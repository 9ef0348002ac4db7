#pragma once
// How timelines play sound: the audio module implements it and hands it to the
// TimelineSystem (or to one director). Handles are the player's own; 0 means nothing plays.
#include <string>

namespace Engine {

class GameObject;

class IAudioClipPlayer {
 public:
  virtual ~IAudioClipPlayer() = default;
  /// Starts `clip` `offsetSeconds` into it; `source` is the track's bound object (may be none).
  virtual int Play(const std::string& clip, float volume, double offsetSeconds, bool loop, GameObject* source) = 0;
  virtual void Stop(int handle) = 0;
  virtual void SetPaused(int handle, bool paused) = 0;
};

}  // namespace Engine
