#pragma once
// Layout rectangle of an interface element, relative to its parent's rectangle (or the canvas):
// anchors (0..1 of the parent), pivot (0..1 of itself), anchored position and size delta in
// canvas units. x right, y up.
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"

namespace Engine {

class Canvas;

class RectTransform : public Component {
 public:
  ENGINE_CLONEABLE(RectTransform)
  void VisitFields(FieldVisitor& v) override;

  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;
  Vector2 sizeDelta{100.f, 100.f};

  /// Lower-left corner relative to the lower-left anchor.
  Vector2 offsetMin() const;
  /// Upper-right corner relative to the upper-right anchor.
  Vector2 offsetMax() const;
  void SetOffsetMin(Vector2 v);
  void SetOffsetMax(Vector2 v);
  /// Stretches over the whole parent.
  void Stretch();

  /// The rectangle in the parent's space given the parent's size.
  Rect RectInParent(Vector2 parentSize) const;
  /// The rectangle in canvas units from the canvas's lower-left corner (scale of the transforms applied).
  Rect CanvasRect() const;
  /// The canvas this element belongs to (nearest in its parents), or none.
  Canvas* canvas() const;

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace Engine
