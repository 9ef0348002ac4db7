#pragma once
// Advances every active and enabled PlayableDirector in the animation pass, after the animators.
#include <cstddef>
#include <memory>
#include <vector>

#include "engine/scene/WorldSystem.h"

namespace Engine {

class IAudioClipPlayer;
class PlayableDirector;
class World;

class TimelineSystem : public WorldSystem {
 public:
  TimelineSystem();
  ~TimelineSystem() override;
  /// The world's system, added on first use.
  static TimelineSystem& Of(World& world);

  void Animate(World& world) override;
  int Order() const override { return 10; }

  /// The player audio tracks use unless a director has its own; none: the built-in one that
  /// plays through the bound object's AudioSource. It must outlive the world's directors, or be
  /// cleared before it goes.
  void SetAudioPlayer(IAudioClipPlayer* player) { audio_ = player; }
  IAudioClipPlayer* audioPlayer() const;

 private:
  friend class PlayableDirector;
  void Add(PlayableDirector* d);
  void Remove(PlayableDirector* d);

  std::vector<PlayableDirector*> directors_;
  size_t live_ = 0;
  IAudioClipPlayer* audio_ = nullptr;
  std::unique_ptr<IAudioClipPlayer> builtInAudio_;
};

}  // namespace Engine
