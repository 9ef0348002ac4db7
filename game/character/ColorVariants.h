#pragma once
// A character's palette variant: colour swaps the sprite shader applies, each a pair of colours
// to find, the colour put in their place, how close a pixel must be and how hue, saturation and
// value weigh in that comparison.
#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/math/Color.h"
#include "engine/math/Vector4.h"
#include "game/progression/UnlockableModule.h"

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

/// A colour set a player has to earn: until its module is unlocked the menus show it locked and
/// refuse it (the in-play picker passes over it).
class UnlockableColorVariants : public ColorVariants, public ::IUnlockable {
 public:
  ::UnlockableModule unlockableModule;
  ::UnlockableModule& Unlockable() override { return unlockableModule; }
  const ::UnlockableModule& Unlockable() const override { return unlockableModule; }
  void VisitFields(Engine::FieldVisitor& v) override;
};

/// True for an unlockable colour set whose module is not unlocked; false for none or a plain set.
bool IsLockedColorSet(const ColorVariants* colors);

}  // namespace Core
