/*
 * Turns language codes and the device's locale into positions in the localisation list, and
 * answers questions about those positions. GetIndexForSystemLanguage hands the locale text to
 * IndexForLanguage, whose result depends on the current region, so the region has to be set before
 * either is called. The last two methods go the other way and read the current world's list, with
 * a neutral answer when there is no world.
 */
#include "game/core/settings/LanguagesHelper.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/scene/World.h"

// Compares just the leading letters, in lower case: "pt_BR.UTF-8" stops at the underscore, gives
// "pt" and yields 8, or 9 in the US region. The country part plays no role. Text that matches no
// branch, such as "C" or an empty string, ends at 0 or 1.
int LanguagesHelper::IndexForLanguage(const std::string& code) {
  std::string lang;
  for (char c : code) {
    if (!std::isalpha(static_cast<unsigned char>(c))) break;
    lang += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  const bool us = _currentRegion == Region::US;
  if (lang == "zh") return 13;
  if (lang == "fr") return us ? 5 : 4;
  if (lang == "de") return 3;
  if (lang == "it") return 10;
  if (lang == "ja") return 11;
  if (lang == "ko") return 12;
  if (lang == "pl") return 2;
  if (lang == "pt") return us ? 9 : 8;
  if (lang == "es") return us ? 7 : 6;
  return us ? 1 : 0;
}

int LanguagesHelper::GetIndexForSystemLanguage() {
  // The order is the usual POSIX precedence; a variable that is set but empty counts as unset.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) return IndexForLanguage(v);
  return IndexForLanguage("");
}

bool LanguagesHelper::CurrentRegionContains(int languageIndex) {
  auto in = [&](const std::array<int, 10>& a) { return std::find(a.begin(), a.end(), languageIndex) != a.end(); };
  switch (_currentRegion) {
    case Region::EU: return in(EUIndexes);
    case Region::US: return in(USIndexes);
    case Region::JP: return in(JPIndexes);
  }
  return true;
}

std::string LanguagesHelper::GetLocalIdentifier(int index) {
  Engine::World* world = Engine::World::Current();
  if (!world) return {};
  const auto& locales = Engine::Localization::Of(*world).AvailableLocales();
  if (index < 0 || index >= static_cast<int>(locales.size())) {
    Engine::Log::Error("LanguagesHelper: no locale at index {} (the list holds {})", index, locales.size());
    return {};
  }
  return locales[static_cast<size_t>(index)].code;
}

bool LanguagesHelper::IsCurrentLocalAsian() {
  Engine::World* world = Engine::World::Current();
  if (!world) return false;
  const Engine::Locale* selected = Engine::Localization::Of(*world).SelectedLocale();
  if (!selected) return false;
  const auto& locales = Engine::Localization::Of(*world).AvailableLocales();
  // The size test skips positions that a shorter list lacks.
  for (int i : {13, 12, 11})
    if (i < static_cast<int>(locales.size()) && locales[static_cast<size_t>(i)].code == selected->code) return true;
  return false;
}
