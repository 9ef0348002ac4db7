#pragma once
// The audio tracks' default player: plays through the AudioSource on the track's bound object
// (one is added when the object has none). Clips are files under the assets folder.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/timeline/IAudioClipPlayer.h"

namespace Engine {

class AudioClip;
class AudioSource;

class TimelineAudioPlayer final : public IAudioClipPlayer {
 public:
  int Play(const std::string& clip, float volume, double offsetSeconds, bool loop, GameObject* source) override;
  void Stop(int handle) override;
  void SetPaused(int handle, bool paused) override;

 private:
  AudioSource* SourceOf(int handle) const;
  std::map<std::string, std::shared_ptr<AudioClip>> clips_;
  std::vector<Ref<AudioSource>> voices_;  // handle - 1
};

}  // namespace Engine
