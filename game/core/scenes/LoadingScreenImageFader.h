#pragma once
// Pulses a loading-canvas image's alpha back and forth while the canvas is shown.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/tween/TweenHandle.h"

namespace Engine {
class Image;
}

namespace Core {

class LoadingScreenImageFader : public Engine::Component {
 public:
  Engine::Ref<Engine::Image> imageToFade;
  float endValue = 0;
  /// Seconds each way.
  float duration = 1;
  bool shouldFade = true;
  Engine::TweenHandle fadeCoroutine;

  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(LoadingScreenImageFader)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace Core
