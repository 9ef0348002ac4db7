#pragma once
// A viewport over a larger content rectangle. With `followSelection` the content is shifted each
// late frame so that the selected element under it lies wholly inside the viewport (the
// smallest shift that does it), and the scroll values follow.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {

class RectTransform;

class ScrollRect : public Component {
 public:
  ENGINE_CLONEABLE(ScrollRect)
  void VisitFields(FieldVisitor& v) override;

  Ref<RectTransform> content;
  /// None: this object's own rectangle.
  Ref<RectTransform> viewport;
  bool horizontal = false;
  bool vertical = true;
  bool followSelection = true;
  /// Canvas units kept free between the selected element and the viewport's edge.
  float followPadding = 0;

  /// Shifts the content so that `target` (under the content) is inside the viewport.
  void ScrollTo(const RectTransform& target);

  void LateUpdate() override;

 private:
  RectTransform* Viewport() const;
};

}  // namespace Engine
