#pragma once
// Something drawn on a canvas inside its rect transform: colour and hit-test flag.
#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/scene/Component.h"

namespace Engine {

class UiBatch;

class Graphic : public Component {
 public:
  Color color = Color::white();
  /// Multiplies `color` when drawn: a selectable's state tint, kept apart from the authored colour.
  Color tint = Color::white();
  bool raycastTarget = true;
  Color DrawColor() const { return color * tint; }
  /// Appends this element's quads; `rect` is in screen pixels, `alpha` the canvas-group alpha.
  virtual void Populate(UiBatch& batch, const Rect& rect, float alpha, float scale) = 0;

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace Engine
