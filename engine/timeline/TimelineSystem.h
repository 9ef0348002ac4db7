#pragma once
// Advances every active and enabled PlayableDirector in the animation pass, after the animators.
#include <cstddef>
#include <vector>

#include "engine/scene/WorldSystem.h"

namespace Engine {

class IAudioClipPlayer;
class PlayableDirector;
class World;

class TimelineSystem : public WorldSystem {
 public:
  /// The world's system, added on first use.
  static TimelineSystem& Of(World& world);

  void Animate(World& world) override;
  int Order() const override { return 10; }

  /// The player audio tracks use unless a director has its own; none: audio tracks stay silent.
  /// It must outlive the world's directors, or be cleared before it goes.
  void SetAudioPlayer(IAudioClipPlayer* player) { audio_ = player; }
  IAudioClipPlayer* audioPlayer() const { return audio_; }

 private:
  friend class PlayableDirector;
  void Add(PlayableDirector* d);
  void Remove(PlayableDirector* d);

  std::vector<PlayableDirector*> directors_;
  size_t live_ = 0;
  IAudioClipPlayer* audio_ = nullptr;
};

}  // namespace Engine
