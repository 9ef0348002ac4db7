#pragma once
// Rewrites the words for "button" and "key" in a localised prompt to the phone's word, in
// French, German, Chinese and Italian, when enabled and whenever the localised text updates.
#include <string>
#include <vector>

#include "engine/core/Callback.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/EnumNames.h"
#include "engine/serialization/FieldVisitor.h"

namespace Engine {
class LocalizedTextBinder;
class Text;
}  // namespace Engine

class PlatformWordsReplacer : public Engine::Component {
 public:
  ENGINE_CLONEABLE(PlatformWordsReplacer)
  enum class ReplacerModifier { None = 0, Plural = 1, SecondVariant = 2, ThirdVariant = 3, FourthVariant = 4 };
  ENGINE_ENUM_NAMES_FRIEND(ReplacerModifier, {"None", 0}, {"Plural", 1}, {"SecondVariant", 2}, {"ThirdVariant", 3},
                           {"FourthVariant", 4})

  static constexpr const char* FrenchName = "French";
  static constexpr const char* GermanName = "German";
  static constexpr const char* ChineseName = "Chinese";
  static constexpr const char* ItalianName = "Italian";

  ReplacerModifier modifier = ReplacerModifier::None;

  void VisitFields(Engine::FieldVisitor& v) override;
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  /// Replaces the words of the selected language in the text now.
  void Replace();
  /// `words` each become `replacement` in `text`: as written, with the first letter upper-cased,
  /// and all in upper case (UTF-8 aware, so "knöpfe" also matches "KNÖPFE").
  static std::string ReplaceWords(std::string text, const std::vector<std::string>& words, const std::string& replacement);

 protected:
  bool WantsFrameCallbacks() const override { return false; }
  /// The word list and replacement of `language` ("French"...); false when it has none.
  virtual bool WordsFor(const std::string& language, std::vector<std::string>& words, std::string& replacement) const;
  virtual Engine::Routine ReplaceRoutine();
  void OnUpdateString(const std::string& text);
  /// The selected locale's language among the four, or empty.
  std::string Language() const;

  Engine::Ref<Engine::Text> _text;
  Engine::Ref<Engine::LocalizedTextBinder> _locatizeStringEvent;
  Engine::Callback<const std::string&> _onUpdateStringAction;
  bool subscribed_ = false;
};

/// The plural form: its own word lists, and on enabling it also replaces again at the end of
/// the frame (after the localised text has been written).
class PlatformPluralWordsReplacer : public PlatformWordsReplacer {
 public:
  ENGINE_CLONEABLE(PlatformPluralWordsReplacer)
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnEnable() override;

 protected:
  bool WordsFor(const std::string& language, std::vector<std::string>& words, std::string& replacement) const override;
  Engine::Routine ReplaceRoutine() override;
};
