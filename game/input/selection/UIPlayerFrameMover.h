#pragma once
// Slides a frame horizontally and runs a callback part-way through the move.
#include <functional>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/tween/TweenHandle.h"

namespace Engine {
class RectTransform;
}

namespace UI {

class UIPlayerFrameMover : public Engine::Component {
 public:
  ENGINE_CLONEABLE(UIPlayerFrameMover)
  void VisitFields(Engine::FieldVisitor& v) override;
  /// The share of the move after which the callback runs.
  static constexpr float CallbackAt = 0.38f;

  float endPositionX = 0;
  float moveDuration = 0.3f;
  Engine::Ref<Engine::RectTransform> movingFrameTransform;
  float basePositionX = 0;

  float EndPosition() const { return endPositionX; }
  float MoveDuration() const { return moveDuration; }
  /// To `endPositionX` when `shouldMove`, else back to `basePositionX`.
  void MovePanel(bool shouldMove, float duration, std::function<void()> onComplete);
  void MovePanel(float endPosition, float duration, std::function<void()> onComplete);
  void TestMove() { MovePanel(true, moveDuration, nullptr); }
  void TestReset() { MovePanel(false, moveDuration, nullptr); }

 protected:
  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  Engine::TweenHandle tween_;
};

}  // namespace UI
