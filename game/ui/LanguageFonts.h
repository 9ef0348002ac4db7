#pragma once
// The font of each language: labels that name no font of their own are drawn in the selected
// locale's font, switched as the locale changes. Latin languages use the game's default font
// (whose CJK fallback still draws a stray ideograph); the Asian ones a CJK face from the
// system's font packages.
#include <string>
#include <vector>

#include "engine/scene/Component.h"

namespace Engine {
struct Locale;
}

namespace UI {

class LanguageFonts : public Engine::Component {
 public:
  struct Entry {
    /// Locale codes or language codes ("ja", "zh-Hans").
    std::vector<std::string> locales;
    /// A font file of the game's fonts folder or of the system's font folders.
    std::string font;
    std::string boldFont;
    void VisitFields(Engine::FieldVisitor& v);
  };
  ENGINE_CLONEABLE(LanguageFonts)
  void VisitFields(Engine::FieldVisitor& v) override;
  std::vector<Entry> fonts;

  /// The entry for `code` (exact, else by language), or none: the default font.
  const Entry* EntryFor(const std::string& code) const;
  /// Sets the world's default label font for the selected locale.
  void Apply();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void Changed(const Engine::Locale&) { Apply(); }
};

}  // namespace UI
