/*
 * Eases a list of elements towards target positions and heights, frame by frame. Awake sizes four
 * vectors to the list, OnEnable measures start and end values and sets isSliding, Update closes
 * part of the remaining gap, and OnDisable restores the start. The vectors share their index with
 * elementsToSlide, so Awake must run before OnEnable; entries appended after Awake are skipped by
 * the loops' second bound.
 */
#include "game/ui/MenuSlider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER_CLASS(MenuSlider, "MenuSlider");

namespace {
// Null for an empty reference or an object without a RectTransform. Callers skip such an entry but
// keep its slot, so the indexes still match.
Engine::RectTransform* RectOf(const ElementsToSlideData& e) {
  Engine::GameObject* go = e.element.Get();
  return go ? go->GetComponent<Engine::RectTransform>() : nullptr;
}
}  // namespace

void ElementsToSlideData::VisitFields(Engine::FieldVisitor& v) {
  v.Field("element", element);
  v.Field("slideSpeed", slideSpeed);
  v.Field("heightEndValue", heightEndValue);
  v.Field("moveUpFor", moveUpFor);
  v.Field("changePosition", changePosition);
  v.Field("changeHeight", changeHeight);
}

void MenuSlider::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("elementsToSlide", elementsToSlide);
}

void MenuSlider::Awake() {
  const size_t n = elementsToSlide.size();
  startPositions.assign(n, {}), endPositions.assign(n, {}), startSizes.assign(n, {}), endSizes.assign(n, {});
}

void MenuSlider::OnEnable() {
  auto* own = GetComponent<Engine::RectTransform>();
  const float height = own ? own->CanvasRect().height : 0.f;
  for (size_t i = 0; i < elementsToSlide.size() && i < startPositions.size(); ++i) {
    Engine::RectTransform* rt = RectOf(elementsToSlide[i]);
    if (!rt) continue;
    startPositions[i] = rt->anchoredPosition;
    startSizes[i] = rt->sizeDelta;
    // x keeps its start value, so the slide is purely vertical.
    endPositions[i] = {startPositions[i].x, elementsToSlide[i].moveUpFor};
    // The end height is relative to this panel: a canvas height of 1080 with heightEndValue -200
    // gives 880. Without a RectTransform of its own the panel counts as 0 high.
    endSizes[i] = {startSizes[i].x, height + elementsToSlide[i].heightEndValue};
  }
  isSliding = true;
}

void MenuSlider::Update() {
  if (!isSliding) return;
  bool arrived = true;
  for (size_t i = 0; i < elementsToSlide.size() && i < startPositions.size(); ++i) {
    const ElementsToSlideData& e = elementsToSlide[i];
    Engine::RectTransform* rt = RectOf(e);
    if (!rt) continue;
    // The share of the remaining gap covered in this frame: speed 5 at 0.02 s gives 0.1, so a gap
    // of 100 shrinks to 90, then 81. The clamp keeps a long frame from overshooting the target.
    const float t = std::clamp(e.slideSpeed * Engine::Time::deltaTime(), 0.f, 1.f);
    if (e.changePosition) {
      const Engine::Vector2 p = rt->anchoredPosition;
      rt->anchoredPosition = {p.x + (endPositions[i].x - p.x) * t, p.y + (endPositions[i].y - p.y) * t};
    }
    if (e.changeHeight) {
      const Engine::Vector2 s = rt->sizeDelta;
      rt->sizeDelta = {s.x + (endSizes[i].x - s.x) * t, s.y + (endSizes[i].y - s.y) * t};
    }
    const Engine::Vector2 p = rt->anchoredPosition;
    // Steps that shrink with the gap may never land exactly, so 0.01 units counts as arrived. One
    // element still further away keeps the whole list moving.
    if (std::hypot(p.x - endPositions[i].x, p.y - endPositions[i].y) > 0.01f) arrived = false;
  }
  if (arrived) isSliding = false;
}

// The next OnEnable measures its start values afresh, so they must be put back here; a half-slid
// element would otherwise become the new start.
void MenuSlider::OnDisable() {
  for (size_t i = 0; i < elementsToSlide.size() && i < startPositions.size(); ++i)
    if (Engine::RectTransform* rt = RectOf(elementsToSlide[i])) {
      rt->anchoredPosition = startPositions[i];
      rt->sizeDelta = startSizes[i];
    }
  isSliding = false;
}
