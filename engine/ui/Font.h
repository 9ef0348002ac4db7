#pragma once
// A TrueType font rendered with stb_truetype into one glyph texture per pixel size (Latin-1 and a
// few typographic marks); other characters the font has (kana, hangul, ideographs) are baked on
// demand into further textures of the same page. A character the font lacks is drawn from the
// first of `fallbacks` that has it. Bold runs use `bold` when set, else a thickened regular face.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Rect.h"
#include "engine/assets/Texture.h"

namespace Engine {

class Font {
 public:
  struct Glyph {
    Rect uv;                           // in the page texture, v down
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // quad from the pen in pixels, y down from the baseline
    float advance = 0;
    /// The texture holding it when baked on demand; none: the page's own texture.
    std::shared_ptr<Texture> texture;
  };
  struct Page {
    int pixelSize = 0;
    std::shared_ptr<Texture> texture;
    std::map<uint32_t, Glyph> glyphs;
    float ascent = 0, descent = 0, lineGap = 0;  // pixels; descent is negative
  };

  /// Reads a .ttf; logs and gives none when missing or not a font.
  [[nodiscard]] static std::shared_ptr<Font> Load(const std::string& path);
  /// Folder of the game's fonts (default "assets/fonts").
  static void SetSearchPath(std::string dir);
  static const std::string& SearchPath();
  /// The font shipped with the game (DejaVu Sans, with its bold face), loaded once, with the
  /// system's CJK fallback faces (see FindFile) behind it when they are installed.
  static std::shared_ptr<Font> Default();
  /// The path of font file `fileName`: in the search path, else in the system's font folders
  /// (where Debian's font packages put theirs); empty when it is nowhere.
  static std::string FindFile(const std::string& fileName);
  /// Loads `fileName` found by FindFile, once per path; none (logged) when missing.
  static std::shared_ptr<Font> LoadShared(const std::string& fileName);

  /// Whether the font itself has a glyph for `codepoint`.
  bool HasGlyph(uint32_t codepoint) const;
  /// This font, or the first fallback (depth first) that has `codepoint`; this font when none has it.
  Font* FontFor(uint32_t codepoint);
  /// Bakes every character of `utf8` that this font has and `pixelSize`'s page lacks, in one texture.
  void Prepare(int pixelSize, const std::string& utf8);

  /// The glyph page for `pixelSize` (1..256), baked on first use.
  const Page& GetPage(int pixelSize);
  /// The glyph of `codepoint` or '?' when the font has none.
  const Glyph& GetGlyph(Page& page, uint32_t codepoint);
  float Kerning(int pixelSize, uint32_t a, uint32_t b) const;

  std::string name;
  std::shared_ptr<Font> bold;
  std::vector<std::shared_ptr<Font>> fallbacks;

  ~Font();

 private:
  Font() = default;
  std::vector<unsigned char> data_;
  struct Info;
  std::unique_ptr<Info> info_;
  std::map<int, Page> pages_;
};

/// Decodes one UTF-8 code point at `i`, advancing it; bad bytes read as U+FFFD.
uint32_t DecodeUtf8(const std::string& s, size_t& i);

}  // namespace Engine
