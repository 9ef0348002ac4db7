#pragma once
// A sprite (or plain colour) filling its rect; filled images show a fraction of themselves.
#include <memory>

#include "engine/assets/Sprite.h"
#include "engine/ui/Graphic.h"

namespace Engine {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  ENGINE_CLONEABLE(Image)
  void VisitFields(FieldVisitor& v) override;
  std::shared_ptr<Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  /// 0..1 of the image shown when Filled.
  float fillAmount = 1.f;
  /// Horizontal: 0 fills from the left, 1 from the right. Vertical: 0 bottom, 1 top. Radial: start at the top.
  int fillOrigin = 0;
  /// Radial fills turn clockwise when true.
  bool fillClockwise = true;
  bool preserveAspect = false;

  void Populate(UiBatch& batch, const Rect& rect, float alpha, float scale) override;
};

}  // namespace Engine
