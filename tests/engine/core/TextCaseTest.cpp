// Upper-casing by code point: localised names keep every character whole.
#include <gtest/gtest.h>

#include "engine/core/TextCase.h"
#include "engine/input/ControlPath.h"

using namespace Engine;

// Each row feeds one input to both functions, so a row covers full upper-casing and first-letter
// casing together. Both Greek sigma forms, σ and ς, map to Σ.
TEST(TextCase, UpperCasesByCodePointAndKeepsWhatHasNoCase) {
  struct Case {
    const char* in;
    const char* upper;
    const char* first;
  } cases[] = {
      {"knöpfe", "KNÖPFE", "Knöpfe"},
      {"ärger", "ÄRGER", "Ärger"},
      {"tasteneingabe", "TASTENEINGABE", "Tasteneingabe"},
      {"straße", "STRAßE", "Straße"},  // ß has no single upper case
      {"ÿ ł ž ı", "Ÿ Ł Ž I", "Ÿ ł ž ı"},
      {"σας", "ΣΑΣ", "Σας"},
      {"клавиша", "КЛАВИША", "Клавиша"},
      {"按下按鈕", "按下按鈕", "按下按鈕"},
      {"", "", ""},
      // bytes that are not UTF-8 pass through
      {"a\xC3", "A\xC3", "A\xC3"},
      {"\xFFz", "\xFFZ", "\xFFz"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToUpper(c.in), c.upper) << c.in;
    // Only the first code point may change. In "\xFFz" the stray byte takes that place, so z stays
    // lower-case.
    EXPECT_EQ(Utf8UpperFirst(c.in), c.first) << c.in;
  }
}

TEST(TextCase, ControlNamesOfLocalisedKeysStayWhole) {
  EXPECT_EQ(HumanizeControlName("öffnen"), "Öffnen");
  // The capital after é opens a new word and the slash becomes a space, which gives three words.
  EXPECT_EQ(HumanizeControlName("éTaste/ü"), "É Taste Ü");
  // The device part in angle brackets is left out of the text.
  EXPECT_EQ(PathDisplayString("<Keyboard>/ä", false), "Ä");
  EXPECT_EQ(PathDisplayString("<Keyboard>/鍵", true), "鍵");
  EXPECT_EQ(HumanizeControlName("leftBracket"), "Left Bracket");
}
