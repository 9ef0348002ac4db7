/*
 * Matches the selected locale to an entry of fonts and makes that entry's font the default of the
 * world's canvas system. OnEnable subscribes to locale changes and applies the font at once; each
 * later change arrives at Changed, which runs Apply again. Apply hands over a null font when no
 * entry matches, the entry names no font or the font fails to load.
 */
#include "game/ui/LanguageFonts.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/localization/Localization.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/Font.h"

ENGINE_REGISTER_CLASS(UI::LanguageFonts, "UI.LanguageFonts");

namespace UI {

void LanguageFonts::Entry::VisitFields(Engine::FieldVisitor& v) {
  v.Field("locales", locales);
  v.Field("font", font);
  v.Field("boldFont", boldFont);
}

void LanguageFonts::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("fonts", fonts);
}

// Searches twice, so an exact code anywhere in the list beats a language match placed earlier.
// With entries "zh" and then "zh-Hans", the code "zh-Hans" takes the second, while "zh-TW" has no
// exact match, is cut to "zh" and takes the first. The result points into fonts, so it holds only
// while that vector is unchanged.
const LanguageFonts::Entry* LanguageFonts::EntryFor(const std::string& code) const {
  for (const Entry& e : fonts)
    for (const std::string& l : e.locales)
      if (l == code) return &e;
  const std::string language = code.substr(0, code.find('-'));
  for (const Entry& e : fonts)
    for (const std::string& l : e.locales)
      if (l == language) return &e;
  return nullptr;
}

void LanguageFonts::OnEnable() {
  Engine::Localization::Of(*world()).OnSelectedLocaleChanged.Add({this, &LanguageFonts::Changed, "LanguageFonts"});
  Apply();
}

void LanguageFonts::OnDisable() {
  // Never create the system here: this may run while the world is torn down.
  if (auto* loc = world()->GetSystem<Engine::Localization>()) loc->OnSelectedLocaleChanged.Remove({this, &LanguageFonts::Changed});
}

void LanguageFonts::Apply() {
  auto& canvases = Engine::CanvasSystem::Of(*world());
  const Engine::Locale* selected = Engine::Localization::Of(*world()).SelectedLocale();
  const Entry* entry = selected ? EntryFor(selected->code) : nullptr;
  std::shared_ptr<Engine::Font> font;
  if (entry && !entry->font.empty()) {
    font = Engine::Font::LoadShared(entry->font);
    // Bold face and fallback are filled in only where the font has none yet, so applying again
    // keeps what is there.
    if (font && !entry->boldFont.empty() && !font->bold) font->bold = Engine::Font::LoadShared(entry->boldFont);
    // Characters the face lacks (a Latin accent in a CJK face) come from the game's own face.
    if (font && font->fallbacks.empty())
      if (auto standard = Engine::Font::LoadShared("DejaVuSans.ttf"); standard && standard != font)
        font->fallbacks.push_back(standard);
    // selected cannot be null here, since entry is only found through it.
    if (!font) Engine::Log::Warning("LanguageFonts: {} has no font; labels keep the default", selected->code);
  }
  canvases.SetDefaultFont(font);
}

}  // namespace UI
