/*
 * Splits tagged text into runs of one style by a single pass from left to right. Plain characters
 * gather in a pending buffer; a known tag flushes that buffer under the old style and then changes
 * the style state. Sprite tags add a run of their own, and unknown tags go back into the buffer as
 * text. StripTags reuses the same parser and joins the texts, so it agrees with Parse on what
 * counts as a tag.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/core/TextCase.h"

namespace Engine {
namespace {

std::string Lower(std::string_view s) {
  std::string o(s);
  // The cast matters because tolower is undefined for negative char values, which UTF-8 bytes can
  // be. The length never changes, so positions in the result also fit the source.
  for (char& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return o;
}

std::string Unquote(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  // Quotes go only as a matching pair; a single quote character at one end stays.
  if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) s = s.substr(1, s.size() - 2);
  return std::string(s);
}

// Open styles at the current point of the text. On/off tags count their nesting depth, while tags
// with a value keep a stack, so that closing one brings back the value outside it.
struct Style {
  int bold = 0, italic = 0, upper = 0;
  std::vector<int> weights;
  std::vector<Color> colors;
  std::vector<float> sizes;
};

// Finds key=value inside a tag. The key is searched in a lower-case copy, but the value is cut
// from the original and keeps its case. A quoted value may hold spaces and runs to the end if its
// quote is not closed; a bare one ends at the next space. A missing key gives an empty string.
std::string AttrValue(std::string_view body, std::string_view key) {
  std::string low = Lower(body);
  size_t p = low.find(std::string(key) + "=");
  if (p == std::string::npos) return {};
  size_t start = p + key.size() + 1;
  std::string_view rest = body.substr(start);
  if (!rest.empty() && (rest[0] == '"' || rest[0] == '\'')) {
    size_t end = rest.find(rest[0], 1);
    return std::string(rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1));
  }
  size_t end = rest.find(' ');
  return std::string(rest.substr(0, end));
}

}  // namespace

// Names are tried before hex digits, and case and outer quotes do not matter. On failure `out` is
// left as it was.
bool RichText::ParseColor(std::string_view s, Color& out) {
  std::string v = Lower(Unquote(s));
  static const std::pair<const char*, Color> names[] = {
      {"white", Color::white()}, {"black", Color::black()}, {"red", Color::red()},   {"green", Color::green()},
      {"blue", Color::blue()},   {"yellow", {1, 1, 0, 1}},  {"orange", {1, 0.5f, 0, 1}}, {"purple", {0.63f, 0.13f, 0.94f, 1}},
      {"grey", Color::gray()},   {"gray", Color::gray()},   {"clear", Color::clear()}};
  for (auto& [n, c] : names)
    if (v == n) return out = c, true;
  if (v.empty() || v[0] != '#') return false;
  std::string hex = v.substr(1);
  if (!std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) return false;
  if (hex.size() == 3 || hex.size() == 4) {
    std::string e;
    // Short forms double each digit: #f80 becomes ff8800.
    for (char c : hex) e += std::string(2, c);
    hex = e;
  }
  if (hex.size() != 6 && hex.size() != 8) return false;
  auto byte = [&](int i) { return std::strtol(hex.substr(i * 2, 2).c_str(), nullptr, 16) / 255.f; };
  // Six digits mean full opacity.
  out = {byte(0), byte(1), byte(2), hex.size() == 8 ? byte(3) : 1.f};
  return true;
}

std::vector<TextRun> RichText::Parse(std::string_view text, float baseSize) {
  std::vector<TextRun> runs;
  Style st;
  std::string pending;
  // Builds an empty run from the innermost open styles. A weight of 600 or more counts as bold
  // even without a b tag.
  auto current = [&] {
    TextRun r;
    int w = st.weights.empty() ? 400 : st.weights.back();
    r.weight = w;
    r.bold = st.bold > 0 || w >= 600;
    r.italic = st.italic > 0;
    r.hasColor = !st.colors.empty();
    if (r.hasColor) r.color = st.colors.back();
    r.sizeScale = st.sizes.empty() ? 1.f : st.sizes.back();
    return r;
  };
  // Turns the pending text into a run. It must be called before the style changes, or text would
  // take the style of the tag after it. Text joins the last run if all styles match and that run
  // is no sprite, so "a<b></b>b" gives one run "ab".
  auto flush = [&] {
    if (pending.empty()) return;
    TextRun r = current();
    r.text = st.upper > 0 ? Utf8ToUpper(pending) : pending;
    if (!runs.empty() && runs.back().spriteName.empty() && runs.back().spriteIndex < 0 && runs.back().bold == r.bold &&
        runs.back().italic == r.italic && runs.back().weight == r.weight && runs.back().hasColor == r.hasColor &&
        runs.back().color == r.color && runs.back().sizeScale == r.sizeScale)
      runs.back().text += r.text;
    else
      runs.push_back(std::move(r));
    pending.clear();
  };

  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '<') {
      pending += text[i++];
      continue;
    }
    size_t close = text.find('>', i);
    // A '<' with no '>' after it is ordinary text, along with everything that follows.
    if (close == std::string_view::npos) {
      pending += text.substr(i);
      break;
    }
    std::string_view body = text.substr(i + 1, close - i - 1);
    bool closing = !body.empty() && body[0] == '/';
    std::string_view name = closing ? body.substr(1) : body;
    size_t cut = name.find_first_of("= ");
    std::string tag = Lower(name.substr(0, cut));
    // Only an '=' right after the tag name gives a value; after a space the rest is left for
    // AttrValue.
    std::string value = cut != std::string_view::npos && name[cut] == '=' ? Unquote(name.substr(cut + 1)) : std::string();
    bool known = true;
    if (tag == "b") {
      flush();
      // A stray closing tag cannot take the depth below 0, so it does not cancel a later opening
      // tag.
      st.bold = std::max(0, st.bold + (closing ? -1 : 1));
    } else if (tag == "i") {
      flush();
      st.italic = std::max(0, st.italic + (closing ? -1 : 1));
    } else if (tag == "uppercase" || tag == "allcaps") {
      flush();
      st.upper = std::max(0, st.upper + (closing ? -1 : 1));
    } else if (tag == "font-weight") {
      flush();
      if (closing) {
        if (!st.weights.empty()) st.weights.pop_back();
      } else {
        // An unusable weight still pushes 400, which gives its closing tag an entry to pop.
        st.weights.push_back(std::atoi(value.c_str()) > 0 ? std::atoi(value.c_str()) : 400);
      }
    } else if (tag == "color") {
      Color c;
      if (closing) {
        // The flush waits until the colour is known to be valid; otherwise the tag stays in the
        // same pending text.
        flush();
        if (!st.colors.empty()) st.colors.pop_back();
      } else if (ParseColor(value, c)) {
        flush();
        st.colors.push_back(c);
      } else {
        known = false;
      }
    } else if (tag == "size") {
      flush();
      if (closing) {
        if (!st.sizes.empty()) st.sizes.pop_back();
      } else {
        // Each form becomes a factor of the base size. With base 24, "150%" and "1.5em" give 1.5,
        // "48" gives 2 and "+6" gives 1.25. Forms that need the base give 1 when it is 0 or less.
        float v = static_cast<float>(std::atof(value.c_str()));
        float scale = 1.f;
        if (!value.empty() && value.back() == '%') scale = v / 100.f;
        else if (value.size() > 2 && Lower(value.substr(value.size() - 2)) == "em") scale = v;
        else if (value.size() > 2 && Lower(value.substr(value.size() - 2)) == "px") scale = baseSize > 0 ? v / baseSize : 1.f;
        else if (!value.empty() && (value[0] == '+' || value[0] == '-')) scale = baseSize > 0 ? (baseSize + v) / baseSize : 1.f;
        else scale = baseSize > 0 ? v / baseSize : 1.f;
        st.sizes.push_back(std::max(scale, 0.f));
      }
    } else if (tag == "sprite" && !closing) {
      // Text before the sprite goes out first to keep the order; the sprite's run still carries
      // the styles open around it.
      flush();
      TextRun r = current();
      r.spriteName = AttrValue(body, "name");
      if (r.spriteName.empty()) {
        std::string idx = AttrValue(body, "index");
        // The short form counts as an index only if it starts with a digit, so a set name in its
        // place is not read as sprite 0.
        if (idx.empty() && !value.empty() && std::isdigit(static_cast<unsigned char>(value[0]))) idx = value;
        r.spriteIndex = idx.empty() ? -1 : std::atoi(idx.c_str());
      }
      if (r.spriteName.empty() && r.spriteIndex < 0) known = false;
      else runs.push_back(std::move(r));
    } else {
      known = false;
    }
    if (!known) pending += std::string(text.substr(i, close - i + 1));
    i = close + 1;
  }
  flush();
  return runs;
}

std::string RichText::StripTags(std::string_view text) {
  std::string out;
  // A base size of 0 is enough, since sizes affect the factors and not the text.
  for (auto& r : Parse(text, 0)) out += r.text;
  return out;
}

}  // namespace Engine
