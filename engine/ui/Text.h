#pragma once
// A label: rich text laid out in its rect with word wrap and alignment, in a font and size.
#include <memory>
#include <string>
#include <vector>

#include "engine/serialization/EnumNames.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RichText.h"
#include "engine/ui/SpriteSet.h"

namespace Engine {

enum class HorizontalAlignment { Left, Center, Right };

/// Style flags applied to the whole label, on top of its rich-text tags.
namespace FontStyles {
enum : int { Normal = 0, Bold = 1, Italic = 2, UpperCase = 16 };
}
/// Font weights as labels name them (400 regular, 700 bold).
enum class FontWeight { Thin = 100, Light = 300, Regular = 400, Medium = 500, SemiBold = 600, Bold = 700, Black = 900 };
enum class VerticalAlignment { Top, Middle, Bottom };
// Named here, beside the enums, so every data reader of a label's fields sees the names.
ENGINE_ENUM_NAMES(HorizontalAlignment, {"Left", 0}, {"Center", 1}, {"Right", 2})
ENGINE_ENUM_NAMES(VerticalAlignment, {"Top", 0}, {"Middle", 1}, {"Bottom", 2})
ENGINE_ENUM_NAMES(FontWeight, {"Thin", 100}, {"Light", 300}, {"Regular", 400}, {"Medium", 500}, {"SemiBold", 600},
                  {"Bold", 700}, {"Black", 900})

class Text : public Graphic {
 public:
  ENGINE_CLONEABLE(Text)
  void VisitFields(FieldVisitor& v) override;

  const std::string& text() const { return text_; }
  void SetText(std::string t);
  void SetTextRef(const std::string& t) { SetText(t); }
  /// Font of the label; none uses the world's default font (CanvasSystem), else Font::Default().
  std::shared_ptr<Font> font;
  /// The font the label is drawn in now.
  std::shared_ptr<Font> ResolvedFont() const;
  /// Canvas units.
  float fontSize = 36.f;
  /// FontStyles flags for the whole label.
  int fontStyle = FontStyles::Normal;
  /// SemiBold and heavier draw the bold face.
  FontWeight fontWeight = FontWeight::Regular;
  void SetFontStyle(int style) { fontStyle = style, dirty_ = true; }
  void SetFontWeight(FontWeight w) { fontWeight = w, dirty_ = true; }
  bool richText = true;
  bool wordWrap = true;
  HorizontalAlignment alignment = HorizontalAlignment::Left;
  VerticalAlignment verticalAlignment = VerticalAlignment::Top;
  /// Multiplies the font's line height.
  float lineSpacing = 1.f;
  /// The rim drawn around every glyph: its width is a fraction of the glyph size (0 draws none),
  /// a quarter of the size at 1.
  float outlineWidth = 0.f;
  Color outlineColor = Color(0, 0, 0, 1);
  /// The label's own font material: its "_OutlineWidth" and "_OutlineColor", when set, take the
  /// place of the two fields above (a per-language material copy switches the rim off).
  std::shared_ptr<class Material> fontMaterial;
  static constexpr const char* kOutlineWidthProperty = "_OutlineWidth";
  static constexpr const char* kOutlineColorProperty = "_OutlineColor";
  static constexpr float kOutlinePerPixelSize = 0.25f;
  /// The rim drawn now, from the material when it carries one, else from the fields.
  float OutlineWidth() const;
  Color OutlineColor() const;
  /// Inline sprites come from here (scene data: an atlas path).
  std::shared_ptr<SpriteSet> spriteAsset;
  /// The set inline sprites are drawn from now: the label's own, else the world's default.
  std::shared_ptr<SpriteSet> ResolvedSpriteAsset() const;
  /// Redraw after the sprite set changed.
  void SetAllDirty() { dirty_ = true; }

  /// The styled runs of the current text.
  const std::vector<TextRun>& runs() const;
  /// The visible characters without tags.
  std::string GetParsedText() const;
  /// Width of the text laid out on one line, in canvas units.
  float preferredWidth();

  void Populate(UiBatch& batch, const Rect& rect, float alpha, float scale) override;

 private:
  struct Item {
    const Font::Glyph* glyph = nullptr;
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Sprite> sprite;
    float advance = 0, size = 0;
    bool bold = false, italic = false, fauxBold = false, space = false, newline = false;
    Color color;
  };
  void Shape(float pixelScale, std::vector<Item>& out);
  std::string text_;
  mutable std::vector<TextRun> runs_;
  mutable bool dirty_ = true;
};

}  // namespace Engine
