#pragma once
// The post-processing volume the settings and presets act on: a profile of optional effect
// overrides. The renderer reads it to draw the effects.
#include <optional>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace Core {

struct ColorAdjustments {
  float postExposure = 0;
  float contrast = 0;
  float hueShift = 0;
  float saturation = 0;
  Engine::Color colorFilter{1, 1, 1, 1};
};
struct FilmGrain {
  bool active = false;
  float intensity = 0.5f;
};
/// The retro screen effects the graphical presets switch.
struct RetroEffects {
  bool lowResolution = false, tape = false, phosphor = false, scanLines = false, warp = false;
};

struct VolumeProfile {
  std::optional<ColorAdjustments> colorAdjustments;
  std::optional<FilmGrain> filmGrain;
  RetroEffects retro;
};

class PostProcessVolume : public Engine::Component {
 public:
  VolumeProfile profile;
  ENGINE_CLONEABLE(PostProcessVolume)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

namespace Presets {
/// A colour look: the colour adjustments it puts on a volume.
struct ColorPreset {
  ColorAdjustments adjustments;
  float Saturation() const { return adjustments.saturation; }
  void ApplyPreset(PostProcessVolume& volume) const { volume.profile.colorAdjustments = adjustments; }
};
/// Which retro effects are on.
struct GraphicalPreset {
  RetroEffects effects;
  void ApplyPreset(PostProcessVolume& volume) const { volume.profile.retro = effects; }
};
}  // namespace Presets

}  // namespace Core
