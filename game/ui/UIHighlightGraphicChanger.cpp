/*
 * Requests arrive by message name or direct call, pass the toggle rule in HighlightImages, and end
 * as one colour tween per image. Calling HighlightOperation directly skips the toggle rule.
 */
#include "game/ui/UIHighlightGraphicChanger.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

ENGINE_REGISTER_CLASS(UI::UIHighlightGraphicChanger, "UI.UIHighlightGraphicChanger");

namespace {
// A toggle's event hands its state to HighlightImages; plain events call the other two.
struct HighlightMessages {
  // Registration happens in the constructor of a static object, so the names are known before any
  // scene event needs them.
  HighlightMessages() {
    Engine::Messages::Register<UI::UIHighlightGraphicChanger>("HighlightImages", &UI::UIHighlightGraphicChanger::HighlightImages);
    Engine::Messages::Register<UI::UIHighlightGraphicChanger>("Highlight", &UI::UIHighlightGraphicChanger::Highlight);
    Engine::Messages::Register<UI::UIHighlightGraphicChanger>("Unhighlight", &UI::UIHighlightGraphicChanger::Unhighlight);
  }
} highlightMessages;
}  // namespace

namespace UI {

void UIHighlightGraphicChanger::ImagesToHighlight::VisitFields(Engine::FieldVisitor& v) {
  v.Field("image", image);
  v.Field("basicColor", basicColor);
}

void UIHighlightGraphicChanger::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("imagesToHighlight", imagesToHighlight);
  v.Field("disabledColor", disabledColor);
  v.Field("colorChangeDuration", colorChangeDuration);
  v.Field("toggle", toggle);
  v.Field("leaveHighlightOnToggleOn", leaveHighlightOnToggleOn);
}

void UIHighlightGraphicChanger::HighlightImages(bool shouldHighlight) {
  Engine::Toggle* t = toggle.Get();
  // Only the request to unhighlight is dropped, and only while the toggle is on. A request to
  // highlight goes through whatever the toggle's state, and a missing toggle blocks nothing.
  if (leaveHighlightOnToggleOn && t && t->isOn() && !shouldHighlight) return;
  HighlightOperation(shouldHighlight);
}

void UIHighlightGraphicChanger::HighlightOperation(bool shouldHighlight) {
  // Entries whose image is missing are skipped. Highlighting gives each image its own colour,
  // while the disabled colour is shared by all of them.
  for (auto& entry : imagesToHighlight)
    if (Engine::Graphic* g = entry.Image()) ChangeImageColor(*g, shouldHighlight ? entry.BasicColor() : disabledColor);
}

void UIHighlightGraphicChanger::ChangeImageColor(Engine::Graphic& image, Engine::Color color) {
  Engine::Tweens::ColorTo(image, color, colorChangeDuration).SetUnscaled();  // a paused menu still fades
}

}  // namespace UI
