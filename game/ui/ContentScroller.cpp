/*
 * Steps through a list of entries and shows the label of the current one. A sideways move or a
 * click reaches ChangeValue, which picks the new index and calls the virtual SetContent; there the
 * plain scroller fires the entry's event, while the language scroller selects the locale and
 * writes the setting. Both then refresh the label and raise onChangedContent. The language list is
 * built by a routine once localization is ready, so until then the row may be empty and its label
 * calls do nothing.
 */
#include "game/ui/ContentScroller.h"

#include "engine/core/ClassRegistry.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizedTextBinder.h"
#include "engine/routines/Waits.h"
#include "engine/scene/Messages.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/settings/SettingsProvider.h"
#include "game/core/settings/LanguagesHelper.h"
#include "game/core/settings/SettingsID.h"

ENGINE_REGISTER_CLASS(UI::ContentScroller, "UI.ContentScroller");
ENGINE_REGISTER_CLASS(UI::LanguageScroller, "UI.LanguageScroller");
ENGINE_REGISTER_MESSAGE(UI::LanguageScroller, SaveSettings);
ENGINE_REGISTER_MESSAGE(UI::LanguageScroller, CancelChanges);
ENGINE_REGISTER_MESSAGE(UI::LanguageScroller, ResetToDefault);

namespace UI {

void ContentScroller::Content::VisitFields(Engine::FieldVisitor& v) {
  v.Field("contentEvent", contentEvent);
  v.Field("localizedString", localizedString);
}

void ContentScroller::VisitFields(Engine::FieldVisitor& v) {
  CustomSelectable::VisitFields(v);
  v.Field("content", content);
  v.Field("textField", textField);
  v.Field("onStart", onStart);
  v.Field("onChangedContent", onChangedContent);
  v.Field("blockOnSwitchIndexes", blockOnSwitchIndexes);
  v.Field("currentIndex", currentIndex);
}

void LanguageScroller::VisitFields(Engine::FieldVisitor& v) {
  ContentScroller::VisitFields(v);
  // The scene key "settings" fills the provider's name; the pointer of that name is found from it
  // at run time.
  v.Field("settings", settingsName);
}

void ContentScroller::Start() {
  CustomSelectable::Start();
  InitContentScroller();
  onStart.Invoke();
}

void ContentScroller::InitContentScroller() { SetContent(); }

void ContentScroller::ChangeValue(int moveValue) {
  const int count = static_cast<int>(content.size());
  if (count == 0) return;
  // Adding count keeps a step to the left from going negative: with 3 entries, index 0 and move
  // -1, -1 % 3 is -1, plus 3 is 2, the last entry.
  currentIndex = ((currentIndex + moveValue) % count + count) % count;
  SetContent();
}

void ContentScroller::SetContent(int index) {
  if (index == currentIndex) return;
  currentIndex = index;
  SetContent();
}

void ContentScroller::SetContent() {
  if (currentIndex < 0 || currentIndex >= static_cast<int>(content.size())) return;
  // Copied: the event may change the list.
  Core::SceneEvent event = content[static_cast<size_t>(currentIndex)].contentEvent;
  event.Invoke();
  // Read after the event, so the label follows if the event changed the list or the index.
  SetStringEvent();
  onChangedContent.Invoke();
}

void ContentScroller::SetStringEvent() { SetStringEvent(currentIndex); }

void ContentScroller::SetStringEvent(int index) {
  Engine::Text* field = textField.Get();
  if (!field || index < 0 || index >= static_cast<int>(content.size())) return;
  const Engine::LocalizedString& s = content[static_cast<size_t>(index)].localizedString;
  field->SetText(s.GetLocalizedString(Engine::Localization::Of(*world())));
  // A binder on the same text gets the new reference too, so both agree on which string is shown.
  if (auto* binder = field->GetComponent<Engine::LocalizedTextBinder>()) binder->SetStringReference(s);
}

void ContentScroller::OnMove(Engine::AxisEventData& eventData) {
  const bool sideways = eventData.moveDir == Engine::MoveDirection::Left || eventData.moveDir == Engine::MoveDirection::Right;
  // Up and down, or a row that cannot be used, fall back to the ordinary move between selectables.
  if (!IsActiveAndEnabled() || !IsInteractable() || !sideways) {
    Selectable::OnMove(eventData);
    return;
  }
  eventData.Use();
  ChangeValue(eventData.moveDir == Engine::MoveDirection::Right ? 1 : -1);
}

// ---- languages ---------------------------------------------------------------------------------
Engine::SettingsProvider& LanguageScroller::Settings() {
  // Only a provider that was found is kept; after a miss, the name is looked up again at the next
  // call.
  if (!settings) settings = Core::SettingsProviderNamed(*world(), settingsName);
  return settings ? *settings : Core::GameSettings(*world());
}

int LanguageScroller::StoredLanguage() {
  auto* s = Settings().GetOrCreate<int>(SettingsID::LanguageID, 0);
  return s ? s->Value() : 0;
}

void LanguageScroller::InitContentScroller() {
  // A second call while the list is being built would start a second routine, so it is ignored.
  // Start does not wait for the routine, and onStart may fire before the list is there.
  if (listRunning_) return;
  listRunning_ = true;
  StartRoutine(BuildList());
}

Engine::Routine LanguageScroller::BuildList() {
  auto& loc = Engine::Localization::Of(*world());
  (void)loc.InitializationOperation();
  co_await Engine::WaitUntil([&loc] { return loc.IsInitialized(); });
  std::vector<Content> list;
  for (const Engine::Locale& l : loc.AvailableLocales()) {
    Content c;
    c.localizedString.table = LANGUAGE_TABLE_NAME_CONST;
    // The entry key takes the name up to the first space or bracket: "English (United States)"
    // gives "Language English". A name with neither is used whole.
    c.localizedString.entry = "Language " + l.name.substr(0, l.name.find_first_of(" ("));
    list.push_back(std::move(c));
  }
  content = std::move(list);
  // Entries stand in the order of the available locales, so one index serves the list, the setting
  // and SelectLocale. Only the label is refreshed here; the locale is not selected again and
  // onChangedContent stays silent.
  currentIndex = StoredLanguage();
  SetStringEvent();
  listRunning_ = false;
}

void LanguageScroller::OnEnable() {
  ContentScroller::OnEnable();
  currentIndex = StoredLanguage();
  SetStringEvent();
}

void LanguageScroller::ChangeValue(int moveValue) {
  const int count = static_cast<int>(content.size());
  if (count == 0) return;
  const int start = currentIndex;
  // Languages outside the region are skipped; one full cycle at most.
  for (int steps = 0; steps < count; ++steps) {
    // With 4 languages, of which 0 and 2 are in the region, a step right from 0 passes 1 and stops
    // at 2. If no other one fits, a single step at a time comes back to the start and ends there.
    currentIndex = ((currentIndex + moveValue) % count + count) % count;
    if (LanguagesHelper::CurrentRegionContains(currentIndex)) break;
    if (currentIndex == start) break;
  }
  SetContent();
}

void LanguageScroller::SetContent() {
  // The locale is switched first, because the label is then read in the current language. The
  // setting is changed but not saved until SaveSettings.
  Engine::Localization::Of(*world()).SelectLocale(currentIndex);
  if (auto* s = Settings().GetOrCreate<int>(SettingsID::LanguageID, 0)) s->SetValue(currentIndex);
  SetStringEvent();
  FormatText(CanChangeFontStyle());
  onChangedContent.Invoke();
}

void LanguageScroller::SaveSettings() {
  Settings().Apply(true);
  Settings().Save();
}

void LanguageScroller::CancelChanges() {
  // The setting has to go back to its saved value first, since ResetToDefault reads it.
  Settings().ResetToSaved();
  ResetToDefault();
}

// Writes no default itself: it takes over what the setting holds now and brings the locale and the
// label in line with it.
void LanguageScroller::ResetToDefault() {
  currentIndex = StoredLanguage();
  Engine::Localization::Of(*world()).SelectLocale(currentIndex);
  SetStringEvent();
}

}  // namespace UI
