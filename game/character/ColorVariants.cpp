/*
 * Loads palettes of colour swaps and writes them into a renderer's material as numbered properties
 * and keywords. Loading cuts the list to the number of slots the writing loop covers, so an
 * entry's index is also its slot number.
 */
#include "game/character/ColorVariants.h"

#include <string>

#include "engine/core/ClassRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/serialization/FieldVisitor.h"

namespace Core {

ENGINE_REGISTER_CLASS(ColorVariants, "Core.ColorVariants");
ENGINE_REGISTER_CLASS(UnlockableColorVariants, "Core.UnlockableColorVariants");

void ColorSwap::VisitFields(Engine::FieldVisitor& v) {
  v.Field("detectColor1", detectColor1);
  v.Field("detectColor2", detectColor2);
  v.Field("colorToInsert", colorToInsert);
  v.Field("detectTolerance", detectTolerance);
  v.Field("compareFactorsHSV", compareFactorsHSV);
}

void ColorVariants::VisitFields(Engine::FieldVisitor& v) {
  DataAsset::VisitFields(v);
  // The check only words a message for a list that is too long; the shortening itself happens
  // after the read, below.
  v.Field("variants", variants, [](const std::vector<ColorSwap>& read) {
    return read.size() > MaxSwaps ? "at most " + std::to_string(MaxSwaps) + " colour swaps (the sprite shader's slots)"
                                  : std::string();
  });
  // The shader has no slot for the rest.
  if (v.IsReading() && variants.size() > MaxSwaps) variants.resize(MaxSwaps);
}

void ColorVariants::SetupColorOnSpriteRenderer(Engine::SpriteRenderer& renderer) const {
  Engine::Material* m = renderer.material();
  if (!m) return;
  // Runs over all slots and not just the filled ones, since a material that carried a longer
  // palette before would keep its old swaps switched on. With 2 variants, slots 0 and 1 are
  // written and 2 to 5 are disabled.
  for (size_t i = 0; i < MaxSwaps; ++i) {
    const std::string n = std::to_string(i);
    if (i >= variants.size()) {
      m->DisableKeyword("_ENABLE_" + n);
      continue;
    }
    const ColorSwap& s = variants[i];
    m->SetColor("_DetectColor1_" + n, s.detectColor1);
    m->SetColor("_DetectColor2_" + n, s.detectColor2);
    m->SetColor("_ColorToInsert_" + n, s.colorToInsert);
    m->SetFloat("_DetectTolerance_" + n, s.detectTolerance);
    m->SetVector("_CompareFactorsHSV_" + n, s.compareFactorsHSV);
    m->EnableKeyword("_ENABLE_" + n);
  }
}

void UnlockableColorVariants::VisitFields(Engine::FieldVisitor& v) {
  ColorVariants::VisitFields(v);
  v.Field("unlockableModule", unlockableModule);
}

bool IsLockedColorSet(const ColorVariants* colors) {
  // The cast gives null for a null pointer as well as for a plain set, so one test covers both.
  const auto* unlockable = dynamic_cast<const UnlockableColorVariants*>(colors);
  return unlockable && !unlockable->unlockableModule.Unlocked();
}

}  // namespace Core
