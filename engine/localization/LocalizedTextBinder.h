#pragma once
// Keeps a label's text up to date with a localized string: refreshed when enabled, when the
// string changes and whenever the selected locale changes. The label is reached through
// OnUpdateString, and, with `updateOwnText`, by the message "SetText" sent to its own object
// (the label beside it in scene data).
#include <string>

#include "engine/core/Multicast.h"
#include "engine/localization/LocalizedString.h"
#include "engine/scene/Component.h"

namespace Engine {

class LocalizedTextBinder : public Component {
 public:
  ENGINE_CLONEABLE(LocalizedTextBinder)
  void VisitFields(FieldVisitor& v) override;
  bool updateOwnText = true;
  const LocalizedString& StringReference() const { return string_; }
  /// Points the binder at another string and refreshes.
  void SetStringReference(LocalizedString s);
  /// Re-resolves the string now and raises OnUpdateString (only while enabled).
  void RefreshString();
  const std::string& CurrentText() const { return text_; }

  /// Raised with the resolved text.
  Multicast<const std::string&> OnUpdateString;

  void OnEnable() override;
  void OnDisable() override;

 private:
  LocalizedString string_;
  std::string text_;
};

}  // namespace Engine
