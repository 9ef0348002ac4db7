#pragma once
// The locale-index table: positions in the localisation system's list of available locales
// (assets/localization/locales.json keeps this order), the regions that pick between the
// European and American variants of some languages, and the Asian-language test the label
// formatters ask.
//
//  0 default European   1 default American   2 Polish   3 German   4 French European
//  5 French American    6 Spanish European   7 Spanish American    8 Portuguese European
//  9 Portuguese American   10 Italian   11 Japanese   12 Korean   13 Chinese
#include <array>
#include <string>

class LanguagesHelper {
 public:
  enum class Region { EU = 0, US = 1, JP = 2 };
  static constexpr std::array<int, 10> EUIndexes{0, 2, 3, 4, 6, 8, 10, 11, 12, 13};
  static constexpr std::array<int, 10> USIndexes{1, 2, 3, 5, 7, 9, 10, 11, 12, 13};
  static constexpr std::array<int, 10> JPIndexes{0, 2, 3, 4, 6, 8, 10, 11, 12, 13};

  /// Called once at start-up; no other region is ever set by the game.
  static void SetRegion() { _currentRegion = Region::EU; }
  /// The index in the language list for the device's language (from the locale environment).
  static int GetIndexForSystemLanguage();
  /// The same for a language code such as "fr" or "pt_BR.UTF-8".
  static int IndexForLanguage(const std::string& code);
  /// Whether `languageIndex` is one of the current region's languages (any index for a region
  /// outside the three).
  static bool CurrentRegionContains(int languageIndex);
  /// The identifier ("fr-FR") of the available locale at `index` in the current world; empty when
  /// there is no such locale (a data error: the list holds the 14 in the order above).
  static std::string GetLocalIdentifier(int index);
  /// Whether the selected locale is the one at index 11, 12 or 13.
  static bool IsCurrentLocalAsian();
  static inline Region _currentRegion = Region::EU;
};
