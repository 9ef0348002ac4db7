/*
 * Loads TrueType files, finds and shares fallback faces, and bakes glyphs into textures with
 * stb_truetype. GetPage bakes a common character set for a pixel size, and Prepare adds further
 * characters to that page; GetGlyph then only looks up what is there. A caller therefore picks the
 * face with FontFor and calls Prepare on that face before asking for less common glyphs. The stb
 * rectangle packer is included ahead of stb_truetype so that the latter uses it.
 */
#include "engine/ui/Font.h"

#define STBRP_STATIC
#define STB_RECT_PACK_IMPLEMENTATION
#include <stb_rect_pack.h>
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

#include "engine/core/Log.h"

namespace Engine {

// The stb structure points into data_, so those bytes must stay in place and unchanged for the
// font's whole life.
struct Font::Info {
  stbtt_fontinfo info;
};

namespace {
// Guards the search path, the shared font map and the statics in Default. It is not recursive, so
// it must not be held while calling FindFile or LoadShared, which lock it themselves.
std::mutex fontMutex;
std::string fontSearchPath = "assets/fonts";
const uint32_t kExtra[] = {0x2018, 0x2019, 0x201C, 0x201D, 0x2026, 0x20AC, 0x2013, 0x2014, 0x2022};
}  // namespace

// Defined here because the unique_ptr needs the complete Info type to delete it.
Font::~Font() = default;

// Needs i < s.size(). The bytes E2 82 AC give extra = 2 and a first part of 2, then 130, then
// 8364, which is U+20AC.
uint32_t DecodeUtf8(const std::string& s, size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i++]);
  if (c < 0x80) return c;
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  uint32_t cp = c & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    // The offending byte is not consumed, so the next call reads it as the start of a character.
    if (i >= s.size() || (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  }
  return cp;
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    Log::Error("Font: cannot open \"{}\"", path);
    return nullptr;
  }
  std::shared_ptr<Font> f(new Font());
  f->data_.assign(std::istreambuf_iterator<char>(in), {});
  f->info_ = std::make_unique<Info>();
  // Index 0 picks the first face of a collection file; the packing calls use the same index, so
  // metrics and glyphs come from one face.
  if (f->data_.empty() || !stbtt_InitFont(&f->info_->info, f->data_.data(), stbtt_GetFontOffsetForIndex(f->data_.data(), 0))) {
    Log::Error("Font: \"{}\" is not a TrueType font", path);
    return nullptr;
  }
  auto slash = path.find_last_of('/');
  f->name = slash == std::string::npos ? path : path.substr(slash + 1);
  return f;
}

void Font::SetSearchPath(std::string dir) {
  std::lock_guard l(fontMutex);
  fontSearchPath = std::move(dir);
}

const std::string& Font::SearchPath() { return fontSearchPath; }

namespace {
// Where Debian's font packages install their files.
const char* const kSystemFontFolders[] = {"/usr/share/fonts/truetype/droid", "/usr/share/fonts/truetype/wqy",
                                          "/usr/share/fonts/truetype", "/usr/share/fonts/opentype", "/usr/share/fonts"};
// The CJK faces behind the default font, in order: kana and ideographs (fonts-droid-fallback),
// then hangul, which that face lacks (fonts-wqy-microhei).
const char* const kCjkFallbacks[] = {"DroidSansFallbackFull.ttf", "wqy-microhei.ttc"};
// Weak references let a font go when its last user drops it; a later LoadShared then reads the
// file again.
std::map<std::string, std::weak_ptr<Font>>& SharedFonts() {
  static std::map<std::string, std::weak_ptr<Font>> fonts;
  return fonts;
}
}  // namespace

std::string Font::FindFile(const std::string& fileName) {
  std::error_code ec;
  std::string search;
  {
    std::lock_guard l(fontMutex);
    search = fontSearchPath;
  }
  // An absolute path is checked as it stands and never searched for in the folders.
  if (!fileName.empty() && fileName[0] == '/') return std::filesystem::exists(fileName, ec) ? fileName : std::string();
  if (std::filesystem::exists(search + "/" + fileName, ec)) return search + "/" + fileName;
  for (const char* dir : kSystemFontFolders) {
    const std::string p = std::string(dir) + "/" + fileName;
    if (std::filesystem::exists(p, ec)) return p;
  }
  return {};
}

std::shared_ptr<Font> Font::LoadShared(const std::string& fileName) {
  const std::string path = FindFile(fileName);
  if (path.empty()) {
    Log::Error("Font: \"{}\" is neither in {} nor in the system's font folders", fileName, SearchPath());
    return nullptr;
  }
  {
    std::lock_guard l(fontMutex);
    // A new path gets an empty entry here, whose lock() yields null, just as for a font already
    // released.
    if (auto live = SharedFonts()[path].lock()) return live;
  }
  auto f = Load(path);
  std::lock_guard l(fontMutex);
  if (f) SharedFonts()[path] = f;
  return f;
}

std::shared_ptr<Font> Font::Default() {
  static std::shared_ptr<Font> font;
  static std::string loadedFrom;
  std::string search;
  {
    std::lock_guard l(fontMutex);
    // Changing the search path makes the next call load again; a failed load leaves font null, so
    // it is retried as well.
    if (font && loadedFrom == fontSearchPath) return font;
    search = fontSearchPath;
  }
  auto made = Load(search + "/DejaVuSans.ttf");
  if (made) {
    made->bold = Load(search + "/DejaVuSans-Bold.ttf");
    for (const char* file : kCjkFallbacks)
      if (!FindFile(file).empty())
        if (auto cjk = LoadShared(file)) {
          made->fallbacks.push_back(cjk);
          if (made->bold) made->bold->fallbacks.push_back(cjk);
        }
  }
  std::lock_guard l(fontMutex);
  font = made;
  // Stores the path that was really used, so a change made during loading is noticed by the next
  // call.
  loadedFrom = search;
  return font;
}

// Glyph index 0 is the font's missing-glyph shape.
bool Font::HasGlyph(uint32_t cp) const { return info_ && stbtt_FindGlyphIndex(&info_->info, static_cast<int>(cp)) != 0; }

Font* Font::FontFor(uint32_t cp) {
  if (HasGlyph(cp) || cp == '\n') return this;
  // Breadth first over the fallbacks, each face once (chains may meet or loop).
  std::vector<Font*> queue{this};
  // Direct fallbacks are tried before their own fallbacks: with A and B here and C behind A, the
  // order is A, B, C. Once 32 faces are queued, no further lists are opened. The index stays valid
  // when push_back moves the queue.
  for (size_t i = 0; i < queue.size() && queue.size() < 32; ++i)
    for (auto& f : queue[i]->fallbacks) {
      if (!f || std::find(queue.begin(), queue.end(), f.get()) != queue.end()) continue;
      if (f->HasGlyph(cp)) return f.get();
      queue.push_back(f.get());
    }
  return this;
}

void Font::Prepare(int pixelSize, const std::string& utf8) {
  Page& page = const_cast<Page&>(GetPage(pixelSize));
  std::vector<int> cps;
  size_t i = 0;
  while (i < utf8.size()) {
    const uint32_t cp = DecodeUtf8(utf8, i);
    // Characters this face lacks are skipped; they have to be prepared on the face that FontFor
    // returns.
    if (page.glyphs.count(cp) || !HasGlyph(cp)) continue;
    if (std::find(cps.begin(), cps.end(), static_cast<int>(cp)) == cps.end()) cps.push_back(static_cast<int>(cp));
  }
  if (cps.empty()) return;
  // The page's size is the clamped one, so the new glyphs match those already in it.
  const int px = page.pixelSize;
  int side = 64;
  // Starts from about twice the area of the padded glyph cells: 10 characters at 24 pixels need 10
  // * 26 * 26 * 2 = 13520, so 64 grows to 128, whose square is 16384.
  while (side < 4096 && static_cast<long long>(side) * side < static_cast<long long>(cps.size()) * (px + 2) * (px + 2) * 2)
    side *= 2;
  std::vector<stbtt_packedchar> packed(cps.size());
  std::vector<unsigned char> alpha;
  for (;;) {
    // Each try starts from a cleared image, because a failed packing may have drawn some glyphs
    // already.
    alpha.assign(static_cast<size_t>(side) * side, 0);
    stbtt_pack_context pc;
    stbtt_PackBegin(&pc, alpha.data(), side, side, 0, 1, nullptr);
    stbtt_pack_range range{};
    range.font_size = static_cast<float>(px);
    range.array_of_unicode_codepoints = cps.data();
    range.num_chars = static_cast<int>(cps.size());
    range.chardata_for_range = packed.data();
    const int ok = stbtt_PackFontRanges(&pc, data_.data(), 0, &range, 1);
    stbtt_PackEnd(&pc);
    if (ok || side >= 4096) break;
    side *= 2;
  }
  std::vector<uint8_t> rgba(alpha.size() * 4);
  // Texels are white with the glyph coverage in alpha.
  for (size_t k = 0; k < alpha.size(); ++k) rgba[k * 4] = rgba[k * 4 + 1] = rgba[k * 4 + 2] = 255, rgba[k * 4 + 3] = alpha[k];
  // The glyph count grows with each batch, which keeps the names of a page's textures apart: the
  // first batch at 24 pixels ends in "@24+201".
  auto texture = Texture::FromPixels(side, side, std::move(rgba), name + "@" + std::to_string(px) + "+" + std::to_string(page.glyphs.size()));
  texture->pointFilter = false;
  for (size_t k = 0; k < cps.size(); ++k) {
    const stbtt_packedchar& p = packed[k];
    Glyph g;
    // Texel bounds become fractions of the texture: x0 = 32 in a side of 128 gives 0.25.
    g.uv = Rect(p.x0 / static_cast<float>(side), p.y0 / static_cast<float>(side), (p.x1 - p.x0) / static_cast<float>(side),
                (p.y1 - p.y0) / static_cast<float>(side));
    g.x0 = p.xoff, g.y0 = p.yoff, g.x1 = p.xoff2, g.y1 = p.yoff2;
    g.advance = p.xadvance;
    g.texture = texture;
    page.glyphs[static_cast<uint32_t>(cps[k])] = g;
  }
}

const Font::Page& Font::GetPage(int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, 256);
  // The key is the clamped size, so 300 and 256 share one page. References to a page stay valid as
  // others are added, since a std::map does not move its entries.
  auto it = pages_.find(pixelSize);
  if (it != pages_.end()) return it->second;
  Page& page = pages_[pixelSize];
  page.pixelSize = pixelSize;
  // Converts font units to pixels so that ascent minus descent equals pixelSize: 1600 and -400 at
  // size 20 give a scale of 0.01, hence 16 and -4.
  float scale = stbtt_ScaleForPixelHeight(&info_->info, static_cast<float>(pixelSize));
  int asc, desc, gap;
  stbtt_GetFontVMetrics(&info_->info, &asc, &desc, &gap);
  page.ascent = asc * scale, page.descent = desc * scale, page.lineGap = gap * scale;

  std::vector<int> cps;
  for (int c = 32; c < 256; ++c)
    if (c < 127 || c >= 160) cps.push_back(c);
  for (uint32_t c : kExtra) cps.push_back(static_cast<int>(c));
  // DecodeUtf8 returns this code for bad bytes, so it gets an entry in every page.
  cps.push_back(0xFFFD);
  // Only a first guess by size; the loop below doubles it when the set does not fit.
  int side = pixelSize <= 24 ? 256 : pixelSize <= 48 ? 512 : pixelSize <= 96 ? 1024 : 2048;
  std::vector<stbtt_packedchar> packed(cps.size());
  std::vector<unsigned char> alpha;
  for (;;) {
    alpha.assign(static_cast<size_t>(side) * side, 0);
    stbtt_pack_context pc;
    stbtt_PackBegin(&pc, alpha.data(), side, side, 0, 1, nullptr);
    stbtt_pack_range range{};
    range.font_size = static_cast<float>(pixelSize);
    range.array_of_unicode_codepoints = cps.data();
    range.num_chars = static_cast<int>(cps.size());
    range.chardata_for_range = packed.data();
    int ok = stbtt_PackFontRanges(&pc, data_.data(), 0, &range, 1);
    stbtt_PackEnd(&pc);
    if (ok || side >= 4096) break;
    side *= 2;
  }
  std::vector<uint8_t> px(alpha.size() * 4);
  for (size_t i = 0; i < alpha.size(); ++i) px[i * 4] = px[i * 4 + 1] = px[i * 4 + 2] = 255, px[i * 4 + 3] = alpha[i];
  page.texture = Texture::FromPixels(side, side, std::move(px), name + "@" + std::to_string(pixelSize));
  page.texture->pointFilter = false;
  for (size_t i = 0; i < cps.size(); ++i) {
    const stbtt_packedchar& p = packed[i];
    Glyph g;
    g.uv = Rect(p.x0 / static_cast<float>(side), p.y0 / static_cast<float>(side), (p.x1 - p.x0) / static_cast<float>(side),
                (p.y1 - p.y0) / static_cast<float>(side));
    g.x0 = p.xoff, g.y0 = p.yoff, g.x1 = p.xoff2, g.y1 = p.yoff2;
    g.advance = p.xadvance;
    page.glyphs[static_cast<uint32_t>(cps[i])] = g;
  }
  return page;
}

// Needs a page filled by GetPage, which always includes '?', so the second lookup succeeds. It
// bakes nothing itself.
const Font::Glyph& Font::GetGlyph(Page& page, uint32_t cp) {
  auto it = page.glyphs.find(cp);
  if (it != page.glyphs.end()) return it->second;
  it = page.glyphs.find('?');
  return it->second;
}

// The order of the pair matters, a before b. Pass the page's own pixelSize so that the spacing has
// the same scale as its glyphs.
float Font::Kerning(int pixelSize, uint32_t a, uint32_t b) const {
  float scale = stbtt_ScaleForPixelHeight(&info_->info, static_cast<float>(pixelSize));
  return stbtt_GetCodepointKernAdvance(&info_->info, static_cast<int>(a), static_cast<int>(b)) * scale;
}

}  // namespace Engine
