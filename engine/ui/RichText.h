#pragma once
// The rich-text tags labels understand: <b>, <i>, <uppercase>, <font-weight=N>, <color=#RRGGBB[AA]
// or a name>, <size=N | N% | Nem>, <sprite name="..."> (also <sprite="set" name="...">, <sprite=N>).
// Tag names are case-insensitive; a tag we do not know stays in the text as typed.
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"

namespace Engine {

struct TextRun {
  std::string text;          // UTF-8, already upper-cased when the run is
  bool bold = false;
  bool italic = false;
  int weight = 400;
  bool hasColor = false;
  Color color = Color::white();
  /// Multiplies the label's font size (absolute sizes are turned into a factor).
  float sizeScale = 1.f;
  /// Set for an inline sprite; `text` is then empty.
  std::string spriteName;
  int spriteIndex = -1;
};

class RichText {
 public:
  /// Splits `text` into runs of equal style; `baseSize` turns absolute <size> values into factors.
  static std::vector<TextRun> Parse(std::string_view text, float baseSize);
  /// The text without tags (sprites dropped), as a label would show it.
  static std::string StripTags(std::string_view text);
  /// "#RRGGBB", "#RRGGBBAA", "#RGB" or a common colour name; false when it is neither.
  [[nodiscard]] static bool ParseColor(std::string_view s, Color& out);
};

}  // namespace Engine
