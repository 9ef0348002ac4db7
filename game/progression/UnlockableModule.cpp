/*
 * Builds the shown name of unlockable content and reads or writes its unlock fields. VisitFields
 * accepts a display name stored as one text or as a list of parts; both end up in displayName,
 * which DisplayText joins.
 */
#include "game/progression/UnlockableModule.h"

#include "engine/localization/Localization.h"

std::string UnlockableModule::DisplayText(const Engine::Localization& localization) const {
  std::string text;
  for (size_t i = 0; i < displayName.size(); ++i) {
    const Engine::LocalizedString& part = displayName[i];
    std::string name = part.table.empty() ? part.entry : part.GetLocalizedString(localization);
    if (i > 0) text += " ";
    text += name.empty() ? " " : name;
  }
  return text;
}

bool UnlockableModule::HasDisplayName() const {
  for (const Engine::LocalizedString& part : displayName)
    if (!part.entry.empty()) return true;
  return false;
}

void UnlockableModule::SetPlainDisplayName(std::string text) {
  displayName.clear();
  // An empty text leaves no part at all, so HasDisplayName stays false.
  if (!text.empty()) displayName.push_back({{}, std::move(text), {}, {}});
}

void UnlockableModule::VisitFields(Engine::FieldVisitor& v) {
  // Content written before names were localised holds one plain text.
  bool plain = false;
  // The field is entered only to see its kind and left again before the real read. When writing,
  // plain stays false, so the list form is written.
  if (v.IsReading() && v.EnterField("displayName")) {
    plain = v.CurrentKind() == Engine::NodeKind::String;
    v.ExitField();
  }
  if (plain) {
    std::string text;
    v.Field("displayName", text);
    SetPlainDisplayName(std::move(text));
  } else {
    v.Field("displayName", displayName);
  }
  v.Field("unlockedByDefault", unlockedByDefault);
  v.Field("unlocked", unlocked);
  v.Field("variableToDisplay", variableToDisplay);
}
