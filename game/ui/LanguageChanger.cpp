/*
 * Fills a dropdown with one option per available locale once localization has initialized, shows
 * the selected one, and only then starts listening for changes. A new dropdown value passes
 * through Changed to LocaleSelected as an index, so the options must keep the order of
 * AvailableLocales.
 */
#include "game/ui/LanguageChanger.h"

#include "engine/core/ClassRegistry.h"
#include "engine/localization/Localization.h"
#include "engine/routines/Waits.h"
#include "engine/scene/World.h"
#include "engine/ui/Dropdown.h"

ENGINE_REGISTER_CLASS(UI::LanguageChanger, "UI.LanguageChanger");

namespace UI {

void LanguageChanger::LocaleSelected(int index) {
  if (Engine::World* w = Engine::World::Current()) Engine::Localization::Of(*w).SelectLocale(index);
}

void LanguageChanger::Start() { StartRoutine(Fill()); }

Engine::Routine LanguageChanger::Fill() {
  auto& loc = Engine::Localization::Of(*world());
  (void)loc.InitializationOperation();
  co_await Engine::WaitUntil([&loc] { return loc.IsInitialized(); });
  auto* dropdown = GetComponent<Engine::Dropdown>();
  if (!dropdown) co_return;
  dropdown->ClearOptions();
  std::vector<std::string> names;
  // Keeps the name up to its first space or parenthesis: "Chinese (Simplified)" becomes "Chinese".
  // A name with neither stays whole, as substr accepts npos.
  for (const auto& l : loc.AvailableLocales()) names.push_back(l.name.substr(0, l.name.find_first_of(" (")));
  dropdown->AddOptions(names);
  int index = 0;
  // With no selected locale, or a negative index for an unlisted one, the first option is shown.
  if (const Engine::Locale* selected = loc.SelectedLocale()) index = std::max(0, loc.IndexOf(selected->code));
  dropdown->SetValueWithoutNotify(index);
  dropdown->onValueChanged += Engine::Callback<int>(this, &LanguageChanger::Changed, "LocaleSelected");
}

}  // namespace UI
