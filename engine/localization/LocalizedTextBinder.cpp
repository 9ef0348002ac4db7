#include "engine/localization/LocalizedTextBinder.h"

#include "engine/core/ClassRegistry.h"
#include "engine/localization/Localization.h"
#include "engine/scene/Messages.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"

namespace Engine {

ENGINE_REGISTER_CLASS(LocalizedTextBinder, "Engine.LocalizedTextBinder");

void LocalizedTextBinder::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("string", string_);
  v.Field("updateOwnText", updateOwnText);
}

void LocalizedTextBinder::SetStringReference(LocalizedString s) {
  string_ = std::move(s);
  RefreshString();
}

void LocalizedTextBinder::RefreshString() {
  if (!IsActiveAndEnabled() || !world()) return;
  text_ = string_.GetLocalizedString(Localization::Of(*world()));
  // The label first, then the listeners: those that rework the label's text see the new one.
  if (updateOwnText && gameObject()) {
    MessageArg arg;
    arg.kind = MessageArg::Kind::String;
    arg.stringValue = text_;
    Messages::Send(*gameObject(), "SetText", arg);
  }
  OnUpdateString.Invoke(text_);
}

void LocalizedTextBinder::OnEnable() {
  if (!world()) return;
  Localization::Of(*world()).OnSelectedLocaleChanged +=
      Callback<const Locale&>::Lambda(this, [this](const Locale&) { RefreshString(); }, "LocalizedTextBinder");
  RefreshString();
}

void LocalizedTextBinder::OnDisable() {
  // Never create the system here: this may run while the world is being torn down.
  if (auto* w = world())
    if (auto* l = w->GetSystem<Localization>()) l->OnSelectedLocaleChanged.RemoveTarget(this);
}

}  // namespace Engine
