#pragma once
// The look of a menu label, selected or not: weight, size and, unless the language is Asian,
// bold italic upper case when selected (plain upper case otherwise).
namespace Engine {
class Text;
enum class FontWeight;
}  // namespace Engine

namespace UI {

/// Applies the selected or normal look to `label`. With `allowItalic` false, or an Asian
/// language, a selected label keeps its current style.
void FormatLabel(Engine::Text& label, bool selected, Engine::FontWeight basicWeight, Engine::FontWeight onSelectWeight,
                 int basicFontSize, int onSelectFontSize, bool allowItalic);

}  // namespace UI
