/*
 * Steps a wrapped list of choices and writes the current one to the caption after each step.
 */
#include "engine/ui/OptionsButton.h"

#include "engine/core/ClassRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/Text.h"

namespace Engine {

ENGINE_REGISTER_CLASS(OptionsButton, "Engine.OptionsButton");

void OptionsButton::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("choices", choices);
  v.Field("caption", caption);
}

void OptionsButton::Awake() {
  // The list must hold the choices before Show asks for the current one.
  options_.SetChoices(choices);
  Show();
}

void OptionsButton::Show() {
  // Without a caption the index still moves.
  if (Text* t = caption.Get()) t->SetText(options_.Current());
}

void OptionsButton::Next() {
  options_.Next();
  Show();
}

void OptionsButton::Prev() {
  options_.Previous();
  Show();
}

}  // namespace Engine
