#pragma once
// Slides the loading canvas's city background back and forth while the canvas is shown.
#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/tween/TweenHandle.h"

namespace Engine {
class RectTransform;
}

namespace Core {

class LoadingScreenBackgroundMover : public Engine::Component {
 public:
  Engine::Ref<Engine::RectTransform> cityBackground;
  float destinationX = 0;
  /// Seconds each way.
  float moveDuration = 10;
  bool shouldMove = true;
  Engine::TweenHandle moveCoroutine;
  Engine::Vector2 originalPosition;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(LoadingScreenBackgroundMover)

 protected:
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void PutBack();
};

}  // namespace Core
