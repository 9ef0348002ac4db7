/*
 * Turns a POSIX-style locale name into a SystemLanguage by lower-casing it, splitting off language
 * and region, and looking the language up in a small table. Detection feeds the first non-empty
 * environment variable through that same parser.
 */
#include "engine/localization/SystemLanguage.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace Engine {

SystemLanguage SystemLanguageFromLocaleName(std::string_view name) {
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.empty() || lower == "c" || lower == "posix" || lower.rfind("c.", 0) == 0) return SystemLanguage::Unknown;
  // "fr_CA.UTF-8" gives lang "fr" and region "ca". With no encoding suffix the length computed
  // below is huge, and substr cuts it at the end of the string.
  std::string lang = lower.substr(0, lower.find_first_of("_-.@"));
  std::string region;
  auto sep = lower.find_first_of("_-");
  if (sep != std::string::npos) region = lower.substr(sep + 1, lower.find_first_of(".@", sep) - sep - 1);
  // Chinese alone needs the region, since it selects the script; an unlisted region stays plain
  // Chinese.
  if (lang == "zh") {
    if (region == "tw" || region == "hk" || region == "mo" || region == "hant") return SystemLanguage::ChineseTraditional;
    if (region == "cn" || region == "sg" || region == "hans") return SystemLanguage::ChineseSimplified;
    return SystemLanguage::Chinese;
  }
  static const struct {
    const char* code;
    SystemLanguage lang;
  } kTable[] = {{"en", SystemLanguage::English}, {"fr", SystemLanguage::French},   {"de", SystemLanguage::German},
                {"it", SystemLanguage::Italian}, {"ja", SystemLanguage::Japanese}, {"ko", SystemLanguage::Korean},
                {"pl", SystemLanguage::Polish},  {"pt", SystemLanguage::Portuguese}, {"es", SystemLanguage::Spanish},
                {"ru", SystemLanguage::Russian}, {"nl", SystemLanguage::Dutch}};
  for (auto& e : kTable)
    if (lang == e.code) return e.lang;
  return SystemLanguage::Other;
}

SystemLanguage DetectSystemLanguage() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // An empty variable counts as unset. The first non-empty one decides, so LC_ALL=C gives
    // Unknown even when LANG names a language.
    if (v && *v) return SystemLanguageFromLocaleName(v);
  }
  return SystemLanguage::Unknown;
}

}  // namespace Engine
