/*
 * Measures and places the active child rectangles of an object as a column or a row. Both
 * directions share two helpers that take an axis and test whether it is the one the children run
 * along or the one across it. Measuring adds sizes along the run and takes the largest across it;
 * placing walks a cursor along the run and stretches across it. Layout runs both measuring passes
 * before the placing passes, which overwrite anchors, positions and sometimes sizes.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

ENGINE_REGISTER_CLASS(VerticalLayoutGroup, "Engine.VerticalLayoutGroup");
ENGINE_REGISTER_CLASS(HorizontalLayoutGroup, "Engine.HorizontalLayoutGroup");

void RectOffset::VisitFields(FieldVisitor& v) {
  v.Field("left", left);
  v.Field("right", right);
  v.Field("top", top);
  v.Field("bottom", bottom);
}

void HorizontalOrVerticalLayoutGroup::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("padding", padding);
  v.Field("spacing", spacing);
  v.Field("childControlCross", childControlCross);
}

// Collects the children afresh on each call, in transform order, which is also the order of
// placement. An inactive child leaves no gap, and a child without a rect transform is ignored.
std::vector<RectTransform*> HorizontalOrVerticalLayoutGroup::Children() const {
  std::vector<RectTransform*> out;
  Transform* t = transform();
  for (int i = 0; i < t->childCount(); ++i) {
    GameObject* go = t->GetChild(i)->gameObject();
    if (!go->activeSelf()) continue;
    if (auto* rt = go->GetComponent<RectTransform>()) out.push_back(rt);
  }
  return out;
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical) {
  // True for y in a column and for x in a row; in the other two cases the axis is the cross axis.
  const bool along = (axis == 1) == isVertical;
  const float pad = axis == 0 ? padding.left + padding.right : padding.top + padding.bottom;
  float total = 0;
  auto kids = Children();
  for (size_t i = 0; i < kids.size(); ++i) {
    const float size = axis == 0 ? kids[i]->sizeDelta.x : kids[i]->sizeDelta.y;
    // Spacing goes between children only: three of 50 with spacing 10 and paddings 5 + 5 give 170.
    // Without children the total is just the padding.
    if (along) total += size + (i ? spacing : 0.f);
    else total = std::max(total, size);
  }
  total_[axis] = total + pad;
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical) {
  const bool along = (axis == 1) == isVertical;
  auto kids = Children();
  if (!along) {
    if (!childControlCross) return;
    for (RectTransform* rt : kids) {
      if (axis == 0) {
        rt->anchorMin.x = 0, rt->anchorMax.x = 1;
        // With anchors at 0 and 1 the size delta is added to the parent's width. In a parent 200
        // wide with paddings 10 left and 30 right, -40 gives a width of 160 and the offset -10
        // makes a centred pivot span 10 to 170.
        rt->sizeDelta.x = -(padding.left + padding.right);
        rt->anchoredPosition.x = (padding.left - padding.right) * 0.5f;
      } else {
        rt->anchorMin.y = 0, rt->anchorMax.y = 1;
        rt->sizeDelta.y = -(padding.top + padding.bottom);
        // The sign is turned round against the x case because y points up: a larger bottom padding
        // lifts the child.
        rt->anchoredPosition.y = (padding.bottom - padding.top) * 0.5f;
      }
    }
    return;
  }
  float pos = axis == 0 ? padding.left : padding.top;
  for (RectTransform* rt : kids) {
    if (axis == 0) {
      const float w = rt->sizeDelta.x;
      rt->anchorMin.x = rt->anchorMax.x = 0;
      // Puts the child's left edge at pos whatever its pivot. With pos 10, width 50, pivot 0.5 and
      // spacing 5, the position is 35 and the next child starts at 65.
      rt->anchoredPosition.x = pos + w * rt->pivot.x;
      pos += w + spacing;
    } else {
      // Columns run from the top down.
      const float h = rt->sizeDelta.y;
      rt->anchorMin.y = rt->anchorMax.y = 1;
      // The cursor counts down from the parent's top edge, hence the minus. With pos 10, height 40
      // and pivot 0.5 the position is -30.
      rt->anchoredPosition.y = -(pos + h * (1 - rt->pivot.y));
      pos += h + spacing;
    }
  }
}

void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputHorizontal() { CalcAlongAxis(0, vertical_); }
void HorizontalOrVerticalLayoutGroup::CalculateLayoutInputVertical() { CalcAlongAxis(1, vertical_); }
void HorizontalOrVerticalLayoutGroup::SetLayoutHorizontal() { SetChildrenAlongAxis(0, vertical_); }
void HorizontalOrVerticalLayoutGroup::SetLayoutVertical() { SetChildrenAlongAxis(1, vertical_); }

void HorizontalOrVerticalLayoutGroup::Layout() {
  CalculateLayoutInputHorizontal();
  CalculateLayoutInputVertical();
  SetLayoutHorizontal();
  SetLayoutVertical();
}

}  // namespace Engine
