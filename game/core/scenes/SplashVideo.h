#pragma once
// A splash clip: plays once through the front end's video player and continues the sequence at
// its last frame; a skip cuts it at once.
#include "engine/scene/Ref.h"
#include "game/core/scenes/SplashElement.h"

namespace Engine {
class Image;
class VideoPlayer;
}  // namespace Engine

class SplashVideo : public SplashElement {
 public:
  Engine::Ref<Engine::VideoPlayer> _videoPlayer;
  Engine::Ref<Engine::Image> _background;
  bool setSkipOnDrop = false;

  void Activate(SplashEnd onEnd) override;
  void Deactivate(SplashEnd onEnd) override;
  void Skip(SplashEnd onEnd) override;
  bool CanSkip() const override { return true; }
  void OnDestroy() override;
  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(SplashVideo)

 private:
  void OnVideoEnd(Engine::VideoPlayer* player);
  void StopListening();
  void StopVideo(SplashEnd onEnd);
  SplashEnd pending_;
  Engine::Ref<Engine::VideoPlayer> listening_;
};
