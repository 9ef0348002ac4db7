#pragma once
// Places the active children of its object in a row or a column, each late frame: the layout
// input passes measure, the horizontal pass then the vertical pass place the children (the
// passes are virtual, so a group may lay out one axis only or lean its children).
// Children keep their own sizes (size delta); the cross axis stretches them between the
// paddings when `childControlCross` is set.
#include <vector>

#include "engine/scene/Component.h"

namespace Engine {

class RectTransform;

struct RectOffset {
  float left = 0, right = 0, top = 0, bottom = 0;
  void VisitFields(FieldVisitor& v);
};

class HorizontalOrVerticalLayoutGroup : public Component {
 public:
  void VisitFields(FieldVisitor& v) override;

  RectOffset padding;
  float spacing = 0;
  /// Stretch children across the other axis.
  bool childControlCross = true;

  virtual void CalculateLayoutInputHorizontal();
  virtual void CalculateLayoutInputVertical();
  virtual void SetLayoutHorizontal();
  virtual void SetLayoutVertical();
  /// Runs the four passes now.
  void Layout();
  /// The size the children take along `axis` (0 x, 1 y) with paddings and spacing, as measured.
  float GetTotalPreferredSize(int axis) const { return total_[axis]; }

  void LateUpdate() override { Layout(); }

 protected:
  explicit HorizontalOrVerticalLayoutGroup(bool vertical) : vertical_(vertical) {}
  /// Measures the children along `axis` as a column (`isVertical`) or a row.
  void CalcAlongAxis(int axis, bool isVertical);
  /// Places the children along `axis` as a column (`isVertical`) or a row.
  void SetChildrenAlongAxis(int axis, bool isVertical);
  std::vector<RectTransform*> Children() const;
  bool vertical_;
  float total_[2] = {0, 0};
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
  ENGINE_CLONEABLE(VerticalLayoutGroup)
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
 public:
  HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
  ENGINE_CLONEABLE(HorizontalLayoutGroup)
};

}  // namespace Engine
