/*
 * Tweens the frame's anchored x between its starting place, recorded in Awake, and `endPositionX`.
 * A new move replaces the running one, and its callback fires from the tween's updates part-way
 * through instead of at the end.
 */
#include "game/input/selection/UIPlayerFrameMover.h"

#include <memory>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER_CLASS(UI::UIPlayerFrameMover, "UI.UIPlayerFrameMover");
ENGINE_REGISTER_MESSAGE(UI::UIPlayerFrameMover, TestMove);
ENGINE_REGISTER_MESSAGE(UI::UIPlayerFrameMover, TestReset);

namespace UI {

void UIPlayerFrameMover::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("endPositionX", endPositionX);
  v.Field("moveDuration", moveDuration);
  v.Field("movingFrameTransform", movingFrameTransform);
}

// Recorded once, before any move, so that moving back returns to the layout's place.
void UIPlayerFrameMover::Awake() {
  if (Engine::RectTransform* r = movingFrameTransform.Get()) basePositionX = r->anchoredPosition.x;
  else Engine::Log::Error("rectTransform is null in {}", gameObject()->name());
}

void UIPlayerFrameMover::MovePanel(bool shouldMove, float duration, std::function<void()> onComplete) {
  MovePanel(shouldMove ? endPositionX : basePositionX, duration, std::move(onComplete));
}

void UIPlayerFrameMover::MovePanel(float endPosition, float duration, std::function<void()> onComplete) {
  Engine::RectTransform* r = movingFrameTransform.Get();
  if (!r) {
    Engine::Log::Error("rectTransform is null in {}", gameObject()->name());
    return;
  }
  // Stops the earlier move so that two tweens don't both write x; if it had not yet reached its
  // callback point, that callback is lost.
  tween_.Kill();
  Engine::Ref<Engine::RectTransform> target(r);
  // Shared because the update lambda outlives this call and must keep its state between frames.
  auto ran = std::make_shared<bool>(false);
  auto elapsed = std::make_shared<float>(0);
  tween_ = Engine::Tweens::To(
      *world(), [target] { return target.Get() ? target->anchoredPosition.x : 0.f; },
      [target](float x) {
        if (Engine::RectTransform* t = target.Get()) t->anchoredPosition.x = x;
      },
      endPosition, duration);
  tween_.SetTarget(r);
  // For the default 0.3 s this is 0.38 * 0.3 = 0.114 s, reached on the seventh update at 60 frames
  // per second.
  const float at = CallbackAt * duration;
  // The tween runs on game time: its elapsed time is the sum of the frames it updated in.
  tween_.OnUpdate([ran, elapsed, onComplete, at] {
    *elapsed += Engine::Time::deltaTime();
    // The small margin absorbs rounding in the summed frame times. `ran` is set before the call,
    // so the callback runs at most once per move.
    if (*ran || !onComplete || *elapsed + 1e-4f < at) return;
    *ran = true;
    onComplete();
  });
}

}  // namespace UI
