/*
 * Finds the canvas groups, images or labels below an object and writes one alpha value to all of
 * them. Each handler works in two steps: PopulateList stores references to the targets, and
 * ChangeOpacity walks the stored list without searching again. Children added later are therefore
 * not affected until the list is populated once more.
 */
#include "game/ui/OpacityHandlers.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

ENGINE_REGISTER_CLASS(UICanvasGroupsOpacityHandler, "UICanvasGroupsOpacityHandler");
ENGINE_REGISTER_CLASS(UIImageOpacityHandler, "UIImageOpacityHandler");
ENGINE_REGISTER_CLASS(UITextOpacityHandler, "UITextOpacityHandler");
ENGINE_REGISTER_CLASS(ImageAlphaSetter, "ImageAlphaSetter");
ENGINE_REGISTER_MESSAGE(UICanvasGroupsOpacityHandler, SetOpacityToZero);
ENGINE_REGISTER_MESSAGE(UICanvasGroupsOpacityHandler, SetOpacityToOne);
ENGINE_REGISTER_MESSAGE(UICanvasGroupsOpacityHandler, ChangeOpacity);
ENGINE_REGISTER_MESSAGE(UIImageOpacityHandler, SetOpacityToZero);
ENGINE_REGISTER_MESSAGE(UIImageOpacityHandler, SetOpacityToOne);
ENGINE_REGISTER_MESSAGE(UIImageOpacityHandler, ChangeOpacity);
ENGINE_REGISTER_MESSAGE(UITextOpacityHandler, SetOpacityToZero);
ENGINE_REGISTER_MESSAGE(UITextOpacityHandler, SetOpacityToOne);
ENGINE_REGISTER_MESSAGE(UITextOpacityHandler, ChangeOpacity);
ENGINE_REGISTER_MESSAGE(ImageAlphaSetter, SetAlpha);

namespace {
// Keeps the result only when at least one was found.
template <class T>
void Collect(const Engine::Component& self, bool includeInactive, std::vector<Engine::Ref<T>>& out) {
  auto found = self.GetComponentsInChildren<T>(includeInactive);
  // Returning before the clear lets a list loaded from the serialized fields survive a search that
  // finds nothing.
  if (found.empty()) return;
  // The new result replaces the old list, so populating twice does not enter a target twice.
  out.clear();
  for (T* c : found) out.emplace_back(c);
}
}  // namespace

void UICanvasGroupsOpacityHandler::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("canvasGroups", canvasGroups);
  v.Field("includeInactive", includeInactive);
}
void UICanvasGroupsOpacityHandler::PopulateList() { Collect(*this, includeInactive, canvasGroups); }
// Sets the group's own alpha and leaves the colours of the elements inside it alone. The value is
// stored as given, with no clamping to 0..1.
void UICanvasGroupsOpacityHandler::ChangeOpacity(float value) {
  for (auto& g : canvasGroups)
    if (auto* c = g.Get()) c->alpha = value;
}

void UIImageOpacityHandler::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("images", images);
  v.Field("includeInactive", includeInactive);
}
void UIImageOpacityHandler::PopulateList() { Collect(*this, includeInactive, images); }
// Only the alpha part of the colour changes, so each image keeps its tint. Null references are
// skipped.
void UIImageOpacityHandler::ChangeOpacity(float value) {
  for (auto& i : images)
    if (auto* c = i.Get()) c->color.a = value;
}

void UITextOpacityHandler::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("textObjects", textObjects);
  v.Field("includeInactive", includeInactive);
}
void UITextOpacityHandler::PopulateList() { Collect(*this, includeInactive, textObjects); }
// As for images, a label's red, green and blue stay as they were.
void UITextOpacityHandler::ChangeOpacity(float value) {
  for (auto& t : textObjects)
    if (auto* c = t.Get()) c->color.a = value;
}

void ImageAlphaSetter::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("image", image);
}
void ImageAlphaSetter::SetAlpha(float value) {
  if (auto* i = image.Get()) i->color.a = value;
}
