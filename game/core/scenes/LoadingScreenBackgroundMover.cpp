/*
 * Runs an endless back-and-forth tween on the city background from enable to disable. The position
 * recorded on waking is the fixed base: it is restored before a tween starts and after one is
 * stopped, so repeated showings do not drift.
 */
#include "game/core/scenes/LoadingScreenBackgroundMover.h"

#include "engine/core/ClassRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"

namespace Core {

ENGINE_REGISTER_CLASS(LoadingScreenBackgroundMover, "Core.LoadingScreenBackgroundMover");

void LoadingScreenBackgroundMover::Awake() {
  if (auto* r = cityBackground.Get()) originalPosition = r->anchoredPosition;
}

void LoadingScreenBackgroundMover::OnEnable() {
  if (!shouldMove) return;
  auto* r = cityBackground.Get();
  if (!r) return;
  // The tween starts from the current position. With a recorded x of 40 and destinationX of -200,
  // it runs 40 to -200 and back.
  PutBack();
  moveCoroutine.Kill();
  // Only x moves; the background keeps its height.
  moveCoroutine = Engine::Tweens::AnchorPos(*r, {destinationX, originalPosition.y}, moveDuration)
                      .SetLoops(-1, Engine::LoopType::Yoyo);
}

void LoadingScreenBackgroundMover::OnDisable() {
  // Killed before the position is restored, since a live tween would move the background again.
  moveCoroutine.Kill();
  moveCoroutine = {};
  PutBack();
}

void LoadingScreenBackgroundMover::PutBack() {
  if (auto* r = cityBackground.Get()) r->anchoredPosition = originalPosition;
}

void LoadingScreenBackgroundMover::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("cityBackground", cityBackground);
  v.Field("destinationX", destinationX);
  v.Field("moveDuration", moveDuration);
  v.Field("shouldMove", shouldMove);
}

}  // namespace Core
