/*
 * Turns anchors, pivot, position and size delta into rectangles, first within a parent and then
 * within the whole canvas. CanvasRect recurses up to the nearest rect parent or the canvas, places
 * itself in that result with RectInParent, and applies its own scale last. Nothing is cached, so
 * each call sees the current fields of the whole chain.
 */
#include "engine/ui/RectTransform.h"

#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"

namespace Engine {

Vector2 RectTransform::offsetMin() const {
  return {anchoredPosition.x - sizeDelta.x * pivot.x, anchoredPosition.y - sizeDelta.y * pivot.y};
}

Vector2 RectTransform::offsetMax() const {
  return {anchoredPosition.x + sizeDelta.x * (1 - pivot.x), anchoredPosition.y + sizeDelta.y * (1 - pivot.y)};
}

void RectTransform::SetOffsetMin(Vector2 v) {
  // The opposite corner is read before any field changes, as it depends on both fields written
  // below. It stays put while the size and position are rebuilt around it.
  Vector2 max = offsetMax();
  sizeDelta = max - v;
  anchoredPosition = {v.x + sizeDelta.x * pivot.x, v.y + sizeDelta.y * pivot.y};
}

void RectTransform::SetOffsetMax(Vector2 v) {
  Vector2 min = offsetMin();
  sizeDelta = v - min;
  anchoredPosition = {min.x + sizeDelta.x * pivot.x, min.y + sizeDelta.y * pivot.y};
}

void RectTransform::Stretch() {
  anchorMin = {0, 0};
  anchorMax = {1, 1};
  anchoredPosition = {};
  sizeDelta = {};
}

Rect RectTransform::RectInParent(Vector2 parentSize) const {
  float ax0 = anchorMin.x * parentSize.x, ay0 = anchorMin.y * parentSize.y;
  float ax1 = anchorMax.x * parentSize.x, ay1 = anchorMax.y * parentSize.y;
  // The size delta adds to the anchor span: anchors 0 and 1 in a parent 200 wide with a delta of
  // -20 give 180. With equal anchors the span is 0 and the delta is the size.
  float w = (ax1 - ax0) + sizeDelta.x, h = (ay1 - ay0) + sizeDelta.y;
  // The pivot sits at the anchor reference point plus the anchored position.
  float px = ax0 + (ax1 - ax0) * pivot.x + anchoredPosition.x;
  float py = ay0 + (ay1 - ay0) * pivot.y + anchoredPosition.y;
  return Rect(px - w * pivot.x, py - h * pivot.y, w, h);
}

Rect RectTransform::CanvasRect() const {
  // Walk up to the nearest rect parent (or the canvas) and lay out downwards.
  Transform* t = transform();
  Transform* p = t->parent();
  RectTransform* parentRect = nullptr;
  if (!GetComponent<Canvas>())
    for (; p; p = p->parent())
      if ((parentRect = p->GetComponent<RectTransform>())) break;
  Rect parent;
  // A root canvas fills its own size whatever its anchors and size delta say.
  if (auto* c = GetComponent<Canvas>(); c && c->isRootCanvas()) {
    Vector2 s = c->canvasSize();
    return Rect(0, 0, s.x, s.y);
  }
  if (parentRect) {
    parent = parentRect->CanvasRect();
  } else if (Canvas* c = canvas()) {
    Vector2 s = c->canvasSize();
    parent = Rect(0, 0, s.x, s.y);
  }
  Rect r = RectInParent(parent.size());
  // RectInParent answers relative to the parent's corner, so the parent's place on the canvas is
  // added here.
  r.x += parent.x;
  r.y += parent.y;
  Vector3 sc = t->localScale();
  if (sc.x != 1.f || sc.y != 1.f) {
    // Scaling keeps the pivot point fixed: a width of 100 at scale 2 with pivot 0.5 becomes 200,
    // and the left edge moves 50 to the left.
    float px = r.x + r.width * pivot.x, py = r.y + r.height * pivot.y;
    r = Rect(px - (px - r.x) * sc.x, py - (py - r.y) * sc.y, r.width * sc.x, r.height * sc.y);
  }
  return r;
}

Canvas* RectTransform::canvas() const { return GetComponentInParent<Canvas>(true); }

}  // namespace Engine
