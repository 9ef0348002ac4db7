#pragma once
// A character's palette variant: colour swaps the sprite shader applies, each a pair of colours
// to find, the colour put in their place, how close a pixel must be and how hue, saturation and
// value weigh in that comparison.
#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/math/Color.h"
#include "engine/math/Vector4.h"

namespace Engine {
class FieldVisitor;
class SpriteRenderer;
}  // namespace Engine

namespace Core {

struct ColorSwap {
  Engine::Color detectColor1;
  Engine::Color detectColor2;
  Engine::Color colorToInsert;
  float detectTolerance = 0.1f;
  /// Weights of hue, saturation and value (w unused).
  Engine::Vector4 compareFactorsHSV{1, 1, 1, 0};
  void VisitFields(Engine::FieldVisitor& v);
};

class ColorVariants : public Engine::DataAsset {
 public:
  /// The sprite shader's swap slots.
  static constexpr size_t MaxSwaps = 6;
  /// Slot i of the shader takes entry i.
  std::vector<ColorSwap> variants;

  void VisitFields(Engine::FieldVisitor& v) override;
  /// Writes the swaps into `renderer`'s own material and switches on their slots (the others off).
  void SetupColorOnSpriteRenderer(Engine::SpriteRenderer& renderer) const;
};

}  // namespace Core
