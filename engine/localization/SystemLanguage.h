#pragma once
// The operating system's language, read from the environment (LC_ALL, LC_MESSAGES, LANG).
#include <string_view>

namespace Engine {

enum class SystemLanguage {
  Unknown, English, Chinese, ChineseSimplified, ChineseTraditional, French, German, Italian,
  Japanese, Korean, Polish, Portuguese, Spanish, Russian, Dutch, Other,
};

/// The language of a POSIX locale name such as "fr_CA.UTF-8" or "zh_TW"; "C", "POSIX" and
/// empty names are Unknown.
SystemLanguage SystemLanguageFromLocaleName(std::string_view name);
/// The language the environment asks for (the first of LC_ALL, LC_MESSAGES, LANG that is set).
SystemLanguage DetectSystemLanguage();

}  // namespace Engine
