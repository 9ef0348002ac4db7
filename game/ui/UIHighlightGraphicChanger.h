/*
 * Each entry pairs a graphic with the colour it takes while highlighted; the disabled colour, the
 * fade time and the optional toggle are shared by the whole set.
 */
#pragma once
// Tints a set of images between their own colours (highlighted) and a disabled colour.
#include <vector>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Graphic.h"

namespace Engine {
class Toggle;
}  // namespace Engine

namespace UI {

class UIHighlightGraphicChanger : public Engine::Component {
 public:
  struct ImagesToHighlight {
    Engine::Ref<Engine::Graphic> image;
    Engine::Color basicColor = Engine::Color::white();
    Engine::Graphic* Image() const { return image.Get(); }
    Engine::Color BasicColor() const { return basicColor; }
    void VisitFields(Engine::FieldVisitor& v);
  };
  ENGINE_CLONEABLE(UIHighlightGraphicChanger)
  void VisitFields(Engine::FieldVisitor& v) override;

  std::vector<ImagesToHighlight> imagesToHighlight;
  Engine::Color disabledColor{0.5f, 0.5f, 0.5f, 1};
  // Length of each fade in seconds of unscaled time.
  float colorChangeDuration = 0.2f;
  Engine::Ref<Engine::Toggle> toggle;
  // While this is set and the toggle is on, HighlightImages(false) and Unhighlight leave the
  // colours alone, so the images stay lit after the pointer or selection moves on.
  bool leaveHighlightOnToggleOn = false;

  void HighlightImages(bool shouldHighlight);
  void HighlightOperation(bool shouldHighlight);
  void ChangeImageColor(Engine::Graphic& image, Engine::Color color);
  /// HighlightImages(true) and (false), for scene events.
  void Highlight() { HighlightImages(true); }
  void Unhighlight() { HighlightImages(false); }

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace UI
