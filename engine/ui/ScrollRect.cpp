/*
 * Moves a content rectangle so that a chosen element shows inside a viewport. Each late frame
 * LateUpdate looks up the selected object, checks that it lies under the content and hands its
 * rectangle to ScrollTo. ScrollTo compares both rectangles in canvas units and adds the difference
 * to the content's position. An element already inside gives a zero shift, so repeated calls leave
 * the content still.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

ENGINE_REGISTER_CLASS(ScrollRect, "Engine.ScrollRect");

void ScrollRect::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("content", content);
  v.Field("viewport", viewport);
  v.Field("horizontal", horizontal);
  v.Field("vertical", vertical);
  v.Field("followSelection", followSelection);
  v.Field("followPadding", followPadding);
}

RectTransform* ScrollRect::Viewport() const {
  if (RectTransform* v = viewport.Get()) return v;
  return GetComponent<RectTransform>();
}

void ScrollRect::ScrollTo(const RectTransform& target) {
  RectTransform* c = content.Get();
  RectTransform* view = Viewport();
  if (!c || !view) return;
  const Rect t = target.CanvasRect();
  const Rect v = view->CanvasRect();
  Vector2 shift;
  const float p = followPadding;
  if (vertical) {
    // With a viewport from 0 to 100, a target from 110 to 140 and padding 5, the shift is -45 and
    // the target ends at 65 to 95. The top is tested first, so it wins when both edges stick out.
    if (t.yMax() + p > v.yMax()) shift.y = v.yMax() - (t.yMax() + p);
    else if (t.y - p < v.y) shift.y = v.y - (t.y - p);
  }
  if (horizontal) {
    // Here the left edge has the first claim.
    if (t.x - p < v.x) shift.x = v.x - (t.x - p);
    else if (t.xMax() + p > v.xMax()) shift.x = v.xMax() - (t.xMax() + p);
  }
  // Canvas units of the content's parent: the content's own scale is applied to its children only.
  c->anchoredPosition = Vector2{c->anchoredPosition.x + shift.x, c->anchoredPosition.y + shift.y};
}

void ScrollRect::LateUpdate() {
  if (!followSelection) return;
  EventSystem* es = EventSystem::Current(this);
  RectTransform* c = content.Get();
  if (!es || !c) return;
  GameObject* selected = es->currentSelectedGameObject();
  if (!selected || !selected->activeInHierarchy()) return;
  bool under = false;
  // Climbs from the selected object until it meets the content or runs out of parents.
  for (Transform* t = selected->transform(); t && !under; t = t->parent()) under = t == c->transform();
  // The content itself is no target, only what lies below it.
  if (!under || selected == c->gameObject()) return;
  if (auto* rt = selected->GetComponent<RectTransform>()) ScrollTo(*rt);
}

}  // namespace Engine
