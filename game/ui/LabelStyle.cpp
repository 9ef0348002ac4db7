/*
 * Gives a label its selected or normal look, asking for the current language when a selected label
 * may be italic.
 */
#include "game/ui/LabelStyle.h"

#include "engine/ui/Text.h"
#include "game/core/settings/LanguagesHelper.h"

namespace UI {

void FormatLabel(Engine::Text& label, bool selected, Engine::FontWeight basicWeight, Engine::FontWeight onSelectWeight,
                 int basicFontSize, int onSelectFontSize, bool allowItalic) {
  using namespace Engine::FontStyles;
  if (selected) {
    label.SetFontWeight(onSelectWeight);
    label.fontSize = static_cast<float>(onSelectFontSize);
    // When this fails the style stays as it was; the unselected path sets plain upper case, so a
    // label deselected earlier keeps that.
    if (allowItalic && !LanguagesHelper::IsCurrentLocalAsian()) label.SetFontStyle(Bold | Italic | UpperCase);
    return;
  }
  label.SetFontWeight(basicWeight);
  label.fontSize = static_cast<float>(basicFontSize);
  label.SetFontStyle(UpperCase);
}

}  // namespace UI
