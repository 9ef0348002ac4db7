#pragma once
// Language list helpers: the region that picks between the EU and US variants of some
// languages, and the list index for the system language.
#include <string>

class LanguagesHelper {
 public:
  enum class Region { EU, US };
  static void SetRegion() { region = Region::EU; }
  /// The index in the language list for the device's language (from the locale environment).
  static int GetIndexForSystemLanguage();
  /// The same for a language code such as "fr" or "pt_BR.UTF-8".
  static int IndexForLanguage(const std::string& code);
  /// Whether the selected locale is one of the list's three Asian ones (entries 11, 12 and 13).
  static bool IsCurrentLocalAsian();
  static inline Region region = Region::EU;
};
