/*
 * Builds a panel's localised texts and rebuilds them when it is enabled or the language changes.
 * SetJoinTextField decides between the two states: a non-empty text shows the player label, an
 * empty one the join label. `playerSet` remembers that choice, so later refreshes know whether the
 * player text is needed. The join sentence is resolved with the button's text inside it, then cut
 * at that text to leave room for the icon.
 */
#include "game/input/selection/UIPlayerInfoContainer.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/Text.h"
#include "game/core/settings/LanguagesHelper.h"

ENGINE_REGISTER_CLASS(UI::UIPlayerInfoContainer, "UI.UIPlayerInfoContainer");

namespace UI {

namespace {
// Text of only whitespace gives an empty string. Both ends are inclusive, hence the + 1: in "
// Press " they are 1 and 5, which gives five characters.
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\n\r");
  if (b == std::string::npos) return {};
  const auto e = s.find_last_not_of(" \t\n\r");
  return s.substr(b, e - b + 1);
}
}  // namespace

void UIPlayerInfoContainer::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("characterNameTextField", characterNameTextField);
  v.Field("playerTextField", playerTextField);
  v.Field("joinLabel", joinLabel);
  v.Field("joinTextFields", joinTextFields);
  v.Field("playerTextLocalization", playerTextLocalization);
  v.Field("joinTextLocalization", joinTextLocalization);
  v.Field("setJoinTextOnAwake", setJoinTextOnAwake);
  v.Field("playerSet", playerSet);
}

std::string UIPlayerInfoContainer::Resolve(const Engine::LocalizedString& s) const {
  if (s.IsEmpty()) return {};
  return s.GetLocalizedString(Engine::Localization::Of(*world()));
}

// Empty when there is no second entry, which UpdateFullJoinText takes as having nothing to split
// at.
std::string UIPlayerInfoContainer::ButtonString() const {
  return joinTextLocalization.size() > 1 ? Resolve(joinTextLocalization[1]) : std::string();
}

// The texts are rebuilt here because language changes are not heard while disabled. The flag keeps
// the listener from being added twice.
void UIPlayerInfoContainer::OnEnable() {
  if (!listening_)
    Engine::Localization::Of(*world()).OnSelectedLocaleChanged +=
        Engine::Callback<const Engine::Locale&>(this, &UIPlayerInfoContainer::OnLocaleChanged, "OnLocaleChanged");
  listening_ = true;
  RefreshJoinText();
  if (playerSet) RefreshPlayerText();
}

void UIPlayerInfoContainer::OnDisable() {
  if (listening_) Engine::Localization::Of(*world()).OnSelectedLocaleChanged.RemoveTarget(this);
  listening_ = false;
}

void UIPlayerInfoContainer::OnLocaleChanged(const Engine::Locale&) {
  RefreshJoinText();
  if (playerSet) RefreshPlayerText();
}

// Needs all three entries; with fewer, the labels keep their present text.
void UIPlayerInfoContainer::RefreshJoinText() {
  if (joinTextLocalization.size() < 3) return;
  const std::string action = Resolve(joinTextLocalization[2]);
  // Asian locales get the action word without the bold and italic tags.
  const std::string word = LanguagesHelper::IsCurrentLocalAsian()
                               ? "<uppercase><font-weight='600'>" + action + "</font-weight></uppercase>"
                               : "<uppercase><B><I><font-weight='600'>" + action + "</font-weight></I></B></uppercase>";
  // Filled in on a copy, so the stored sentence keeps its own arguments. The first must be the
  // same ButtonString that UpdateFullJoinText searches for, or the split fails.
  Engine::LocalizedString sentence = joinTextLocalization[0];
  sentence.arguments = {ButtonString(), word};
  UpdateFullJoinText(Resolve(sentence));
}

void UIPlayerInfoContainer::RefreshPlayerText() {
  Engine::LocalizedString text = playerTextLocalization;
  if (text.IsEmpty()) return;
  UpdatePlayerText(Resolve(text));
}

void UIPlayerInfoContainer::UpdatePlayerText(const std::string& value) {
  if (Engine::Text* t = playerTextField.Get())
    t->SetText("<font-weight='500'><uppercase>" + value + "</font-weight></uppercase>");
}

// Cuts at the first occurrence of the button text and drops it. With "[X]" as the button, "Press
// [X] to join" puts "Press" in the first field and "to join" in the second, besides the weight
// tags around the sentence.
void UIPlayerInfoContainer::UpdateFullJoinText(const std::string& value) {
  const std::string wrapped = "<font-weight='300'>" + value + "</font-weight>";
  const std::string button = ButtonString();
  std::string before = wrapped, after;
  if (const size_t at = button.empty() ? std::string::npos : wrapped.find(button); at != std::string::npos) {
    before = wrapped.substr(0, at);
    after = wrapped.substr(at + button.size());
  } else {
    // No button text to split at: the whole sentence stands in the first part.
    Engine::Log::Warning("Join text without its button text in {}", gameObject()->name());
  }
  if (!joinTextFields.empty())
    if (Engine::Text* t = joinTextFields[0].Get()) t->SetText(Trim(before));
  if (joinTextFields.size() > 1)
    if (Engine::Text* t = joinTextFields[1].Get()) t->SetText(Trim(after));
}

void UIPlayerInfoContainer::SetCharacterNameField(const std::string& text) {
  if (Engine::Text* t = characterNameTextField.Get())
    t->SetText("<font-weight='900'><uppercase><B><I>" + text + "</I></B></uppercase></font-weight>");
}

// Shows exactly one of the two labels, and changes neither unless both exist.
void UIPlayerInfoContainer::EnablePlayerTextField(bool enable) {
  Engine::Text* player = playerTextField.Get();
  Engine::GameObject* join = joinLabel.Get();
  if (!player || !join) return;
  player->gameObject()->SetActive(enable);
  join->SetActive(!enable);
}

// The text only selects the state; what is displayed comes from the localised string and the
// index. Without a player text field, `playerSet` keeps its earlier value.
void UIPlayerInfoContainer::SetJoinTextField(const std::string& text, int playerIndex) {
  if (playerTextField.Get()) {
    playerSet = !text.empty();
    EnablePlayerTextField(playerSet);
  }
  if (!playerSet) {
    if (!joinTextLocalization.empty() && joinTextLocalization[0].arguments.empty())
      joinTextLocalization[0].arguments.resize(2);
    return;
  }
  // Makes sure argument 0 exists before it is written. The index counts from zero, so player index
  // 0 is shown as 1.
  if (playerTextLocalization.arguments.empty()) playerTextLocalization.arguments.resize(1);
  playerTextLocalization.arguments[0] = std::to_string(playerIndex + 1);
  RefreshPlayerText();
}

}  // namespace UI
