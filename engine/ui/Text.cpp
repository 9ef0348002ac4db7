/*
 * Turns a label's string into textured quads in three stages. runs() parses and caches styled
 * runs, Shape turns them into glyph, sprite and newline items at a pixel scale, and Populate
 * breaks the items into lines, aligns them and fills the batch. preferredWidth shares Shape but
 * skips the wrapping. The items hold raw glyph pointers into font pages, so they live only for the
 * length of one call.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/core/TextCase.h"
#include "engine/render/Material.h"
#include "engine/scene/World.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/UiBatch.h"

namespace Engine {

void Text::SetText(std::string t) {
  // Setting the same text again keeps the parsed runs.
  if (t == text_) return;
  text_ = std::move(t);
  dirty_ = true;
}

std::shared_ptr<Font> Text::ResolvedFont() const {
  if (font) return font;
  if (World* w = world())
    if (auto* canvases = w->GetSystem<CanvasSystem>())
      if (auto f = canvases->defaultFont()) return f;
  return Font::Default();
}

std::shared_ptr<SpriteSet> Text::ResolvedSpriteAsset() const {
  if (spriteAsset) return spriteAsset;
  if (World* w = world())
    if (auto* canvases = w->GetSystem<CanvasSystem>()) return canvases->defaultSpriteAsset();
  return nullptr;
}

const std::vector<TextRun>& Text::runs() const {
  // The runs are rebuilt only while dirty_ is set. Writing fontStyle, fontSize or richText
  // directly does not set it, so such a change needs SetAllDirty or a matching setter before it
  // shows in the runs.
  if (dirty_) {
    if (richText) {
      runs_ = RichText::Parse(text_, fontSize);
    } else {
      runs_.clear();
      TextRun r;
      r.text = text_;
      runs_.push_back(r);
    }
    // Label styles are added to what the tags set and never remove it; the label's weight likewise
    // acts as a minimum for each run.
    const bool heavy = static_cast<int>(fontWeight) >= static_cast<int>(FontWeight::SemiBold);
    for (TextRun& r : runs_) {
      if ((fontStyle & FontStyles::Bold) || heavy) r.bold = true;
      if (fontStyle & FontStyles::Italic) r.italic = true;
      if (fontStyle & FontStyles::UpperCase) r.text = Utf8ToUpper(r.text);
      r.weight = std::max(r.weight, static_cast<int>(fontWeight));
    }
    dirty_ = false;
  }
  return runs_;
}

std::string Text::GetParsedText() const {
  std::string out;
  for (auto& r : runs()) out += r.text;
  return out;
}

void Text::Shape(float pixelScale, std::vector<Item>& out) {
  out.clear();
  std::shared_ptr<Font> regular = ResolvedFont();
  if (!regular) return;
  const std::shared_ptr<SpriteSet> sprites = ResolvedSpriteAsset();
  for (const TextRun& run : runs()) {
    // With fontSize 36, a run scale of 0.5 and a pixel scale of 2 this gives 36 pixels. The floor
    // of 1 keeps tiny text from asking for a zero-sized face.
    float size = std::max(1.f, fontSize * run.sizeScale * pixelScale);
    int px = static_cast<int>(std::lround(size));
    const Color base = DrawColor();
    // A tag colour multiplies the label's colour, so tinting or fading the label also affects
    // coloured runs.
    Color c = run.hasColor ? Color(run.color.r * base.r, run.color.g * base.g, run.color.b * base.b, run.color.a * base.a) : base;
    if (!run.spriteName.empty() || run.spriteIndex >= 0) {
      Item it;
      it.sprite = sprites ? (run.spriteName.empty() ? sprites->At(run.spriteIndex) : sprites->Find(run.spriteName)) : nullptr;
      // An unknown sprite is dropped and takes up no width.
      if (!it.sprite) continue;
      Rect pr = it.sprite->pixelRect();
      float aspect = pr.height > 0 ? pr.width / pr.height : 1.f;
      it.size = size;
      // The height is the text size and the width follows the sprite's shape: 64x32 at size 36
      // advances 72.
      it.advance = size * aspect;
      // Inline sprites keep their own colours and take only the alpha.
      it.color = Color(1, 1, 1, c.a);
      out.push_back(std::move(it));
      continue;
    }
    Font* f = regular.get();
    bool faux = false;
    // Without a bold face the regular one is drawn twice, one pixel apart, and each advance grows
    // by that pixel.
    if (run.bold) {
      if (regular->bold) f = regular->bold.get();
      else faux = true;
    }
    // Prepare runs before the page and glyphs are fetched; the list below makes each fallback face
    // do so once per run.
    f->Prepare(px, run.text);
    std::vector<Font*> prepared{f};
    size_t i = 0;
    uint32_t prev = 0;
    while (i < run.text.size()) {
      uint32_t cp = DecodeUtf8(run.text, i);
      // Characters the face lacks come from its fallbacks (a CJK face behind a Latin one).
      Font* use = f->FontFor(cp);
      if (std::find(prepared.begin(), prepared.end(), use) == prepared.end()) {
        use->Prepare(px, run.text);
        prepared.push_back(use);
      }
      Font::Page& page = const_cast<Font::Page&>(use->GetPage(px));
      Item it;
      it.size = static_cast<float>(px);
      it.color = c;
      it.bold = run.bold, it.italic = run.italic, it.fauxBold = faux;
      if (cp == '\n') {
        it.newline = true;
        out.push_back(it);
        prev = 0;
        continue;
      }
      const Font::Glyph& g = use->GetGlyph(page, cp);
      it.glyph = &g;
      it.texture = g.texture ? g.texture : page.texture;
      // No kerning applies at the start of a run, after a newline or to a glyph taken from a
      // fallback face.
      it.advance = g.advance + (prev && use == f ? f->Kerning(px, prev, cp) : 0.f) + (faux ? 1.f : 0.f);
      it.space = cp == ' ' || cp == '\t';
      out.push_back(it);
      prev = cp;
    }
  }
}

float Text::preferredWidth() {
  std::vector<Item> items;
  // A scale of 1 makes pixels equal canvas units. The result is the widest line between explicit
  // newlines.
  Shape(1.f, items);
  float w = 0, best = 0;
  for (auto& it : items) {
    if (it.newline) best = std::max(best, w), w = 0;
    else w += it.advance;
  }
  return std::max(best, w);
}

void Text::Populate(UiBatch& batch, const Rect& rect, float alpha, float scale) {
  std::vector<Item> items;
  Shape(scale, items);
  if (items.empty()) return;
  std::shared_ptr<Font> regular = ResolvedFont();
  // Every line uses the metrics of the label's base size, so a run with a larger size does not
  // push lines apart.
  float basePx = std::max(1.f, std::round(fontSize * scale));
  const Font::Page& basePage = regular->GetPage(static_cast<int>(basePx));
  float lineHeight = (basePage.ascent - basePage.descent + basePage.lineGap) * lineSpacing;

  // Break into lines at spaces when a word would overflow.
  struct Line {
    // Item range of the line, with end excluded.
    size_t begin, end;
    float width;
  };
  std::vector<Line> lines;
  size_t start = 0, lastSpace = std::string::npos;
  float w = 0, wAtSpace = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (items[i].newline) {
      lines.push_back({start, i, w});
      start = i + 1, w = 0, lastSpace = std::string::npos;
      continue;
    }
    // The width is noted before the space is added, so a trailing space does not shift centred or
    // right-aligned lines.
    if (items[i].space) lastSpace = i, wAtSpace = w;
    w += items[i].advance;
    // With advances of 10 and a width of 60, "aaa bbb" overflows at its last letter: the first
    // line takes items 0 to 2 at width 30, and the next starts at item 4 with 30 already used. A
    // word with no space before it on its line is left to overflow.
    if (wordWrap && w > rect.width && lastSpace != std::string::npos && lastSpace > start) {
      lines.push_back({start, lastSpace, wAtSpace});
      start = lastSpace + 1;
      w = 0;
      for (size_t k = start; k <= i; ++k) w += items[k].advance;
      lastSpace = std::string::npos;
    }
  }
  // Added even when empty, so text ending in a newline counts one more line in the height.
  lines.push_back({start, items.size(), w});

  float total = lineHeight * static_cast<float>(lines.size());
  // Y points up, and top is the upper edge of the text block. In a rect from 0 to 100, a
  // middle-aligned block 40 high starts at 70 and ends at 30.
  float top = verticalAlignment == VerticalAlignment::Top      ? rect.yMax()
              : verticalAlignment == VerticalAlignment::Middle ? rect.y + (rect.height + total) * 0.5f
                                                               : rect.y + total;
  // The outline goes under every face of the label, so a neighbour's rim never covers a glyph.
  const float outline = OutlineWidth();
  const Color rim = OutlineColor();
  const bool outlined = outline > 0.f && rim.a > 0.f;
  // Pass 0 draws the rims and pass 1 the faces and sprites; without an outline the first is
  // skipped.
  for (int pass = outlined ? 0 : 1; pass < 2; ++pass) {
    for (size_t li = 0; li < lines.size(); ++li) {
      const Line& L = lines[li];
      float x = alignment == HorizontalAlignment::Left     ? rect.x
                : alignment == HorizontalAlignment::Center ? rect.x + (rect.width - L.width) * 0.5f
                                                           : rect.xMax() - L.width;
      float baseline = top - basePage.ascent - lineHeight * static_cast<float>(li);
      for (size_t i = L.begin; i < L.end; ++i) {
        Item& it = items[i];
        Color c = it.color;
        c.a *= alpha;
        if (it.sprite) {
          float h = it.size, sw = it.advance;
          if (pass == 1)
            batch.AddRect(it.sprite->texture, Rect(x, baseline + basePage.descent * 0.5f, sw, h), it.sprite->uvRect(), c);
        } else if (it.glyph && !it.space) {
          const Font::Glyph& g = *it.glyph;
          float x0 = x + g.x0, x1 = x + g.x1, yTop = baseline - g.y0, yBottom = baseline - g.y1;
          float shear = it.italic ? (yTop - yBottom) * 0.2f : 0.f;
          // The slant pivots on the baseline. A glyph reaching 20 above and 5 below it moves 4
          // right at the top and 1 left at the bottom.
          float lean = it.italic ? (baseline - yBottom) * 0.2f : 0.f;
          Vector2 p[4] = {{x0 - lean, yBottom}, {x1 - lean, yBottom}, {x1 - lean + shear, yTop}, {x0 - lean + shear, yTop}};
          Vector2 uv[4] = {{g.uv.x, g.uv.yMax()}, {g.uv.xMax(), g.uv.yMax()}, {g.uv.xMax(), g.uv.y}, {g.uv.x, g.uv.y}};
          if (pass == 0) {
            // The glyph's coverage stamped around it in the rim colour.
            const float d = std::max(1.f, outline * it.size * kOutlinePerPixelSize);
            Color oc = rim;
            // The rim fades along with its glyph.
            oc.a *= c.a;
            for (int k = 0; k < 8; ++k) {
              // Eight stamps, 45 degrees apart. Rounding the offsets to hundredths removes float
              // noise where a sine or cosine should be zero.
              const float ang = static_cast<float>(k) * 0.78539816f;
              const Vector2 off{std::round(std::cos(ang) * d * 100.f) / 100.f, std::round(std::sin(ang) * d * 100.f) / 100.f};
              Vector2 q[4] = {p[0] + off, p[1] + off, p[2] + off, p[3] + off};
              batch.AddQuad(it.texture, q, uv, oc);
            }
          } else {
            batch.AddQuad(it.texture, p, uv, c);
            if (it.fauxBold) {
              for (auto& q : p) q.x += 1.f;
              batch.AddQuad(it.texture, p, uv, c);
            }
          }
        }
        // Advances in both passes, and for spaces and sprites too, so that rims and faces line up.
        x += it.advance;
      }
    }
  }
}

float Text::OutlineWidth() const {
  // Width and colour are looked up separately, so a material can override just one of them.
  if (fontMaterial && fontMaterial->HasProperty(kOutlineWidthProperty)) return fontMaterial->GetFloat(kOutlineWidthProperty);
  return outlineWidth;
}

Color Text::OutlineColor() const {
  if (fontMaterial && fontMaterial->HasProperty(kOutlineColorProperty)) return fontMaterial->GetColor(kOutlineColorProperty);
  return outlineColor;
}

}  // namespace Engine
