#pragma once
// The full-screen effects over a camera's frame: colour adjustments, film grain and the retro
// screen effects. A volume component holds a profile of optional overrides; the pipeline draws
// the profile of the last enabled volume over the finished frame (cameras and canvases).
#include <optional>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/serialization/FieldVisitor.h"

namespace Engine {

struct ColorAdjustments {
  float postExposure = 0;  // stops
  float contrast = 0;      // -100..100
  float hueShift = 0;      // degrees, -180..180
  float saturation = 0;    // -100 (grey) .. 100
  Color colorFilter{1, 1, 1, 1};
  bool IsNeutral() const {
    return postExposure == 0 && contrast == 0 && hueShift == 0 && saturation == 0 && colorFilter.r == 1 &&
           colorFilter.g == 1 && colorFilter.b == 1;
  }
  void VisitFields(FieldVisitor& v) {
    v.Field("postExposure", postExposure);
    v.Field("contrast", contrast);
    v.Field("hueShift", hueShift);
    v.Field("saturation", saturation);
    v.Field("colorFilter", colorFilter);
  }
};

struct FilmGrain {
  bool active = false;
  float intensity = 0.5f;  // 0..1
  void VisitFields(FieldVisitor& v) {
    v.Field("active", active);
    v.Field("intensity", intensity);
  }
};

/// The retro screen effects the graphical presets switch.
struct RetroEffects {
  bool lowResolution = false;  // big pixels
  float pixelSize = 4;         // screen pixels per big pixel
  bool tape = false;           // colour fringes that wobble along the rows
  bool phosphor = false;       // the red, green and blue stripes of a tube
  bool scanLines = false;      // darker every other row
  bool warp = false;           // the bulge of a tube's glass
  bool Any() const { return lowResolution || tape || phosphor || scanLines || warp; }
  void VisitFields(FieldVisitor& v) {
    v.Field("lowResolution", lowResolution);
    v.Field("pixelSize", pixelSize);
    v.Field("tape", tape);
    v.Field("phosphor", phosphor);
    v.Field("scanLines", scanLines);
    v.Field("warp", warp);
  }
};

struct VolumeProfile {
  std::optional<ColorAdjustments> colorAdjustments;
  std::optional<FilmGrain> filmGrain;
  RetroEffects retro;
  /// True when drawing the profile changes the picture (a neutral grade alone costs no pass).
  bool Changes() const {
    return (colorAdjustments && !colorAdjustments->IsNeutral()) || (filmGrain && filmGrain->active) || retro.Any();
  }
  void VisitFields(FieldVisitor& v);
};

class PostProcessVolume : public Component {
 public:
  VolumeProfile profile;
  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(FieldVisitor& v) override;
  ENGINE_CLONEABLE(PostProcessVolume)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace Engine
