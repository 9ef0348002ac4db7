#pragma once
// A language the game can be shown in: a code ("fr-CA") and a display name ("French (Canada)").
#include <string>

namespace Engine {

struct Locale {
  std::string code;  // the identifier: a language tag, e.g. "en-GB", "pt-BR", "zh-Hans"
  std::string name;  // display name, "Language (Region)"
  /// The language part of the code ("fr" for "fr-CA").
  std::string LanguageCode() const { return code.substr(0, code.find('-')); }
  bool operator==(const Locale& o) const { return code == o.code; }
};

}  // namespace Engine
