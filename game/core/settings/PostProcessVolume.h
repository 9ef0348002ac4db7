#pragma once
// The post-processing volume the settings and presets act on (the engine's: the renderer draws
// its profile), and the preset assets the video settings choose from.
#include "engine/assets/DataAsset.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/serialization/FieldVisitor.h"

namespace Core {

using ColorAdjustments = Engine::ColorAdjustments;
using FilmGrain = Engine::FilmGrain;
using RetroEffects = Engine::RetroEffects;
using VolumeProfile = Engine::VolumeProfile;
using PostProcessVolume = Engine::PostProcessVolume;

namespace Presets {
/// A colour look: the colour adjustments it puts on a volume.
class ColorPreset : public Engine::DataAsset {
 public:
  ColorAdjustments adjustments;
  float Saturation() const { return adjustments.saturation; }
  void ApplyPreset(PostProcessVolume& volume) const { volume.profile.colorAdjustments = adjustments; }
  void VisitFields(Engine::FieldVisitor& v) override {
    DataAsset::VisitFields(v);
    v.Field("adjustments", adjustments);
  }
};
/// Which retro effects are on.
class GraphicalPreset : public Engine::DataAsset {
 public:
  RetroEffects effects;
  void ApplyPreset(PostProcessVolume& volume) const { volume.profile.retro = effects; }
  void VisitFields(Engine::FieldVisitor& v) override {
    DataAsset::VisitFields(v);
    v.Field("effects", effects);
  }
};
}  // namespace Presets

}  // namespace Core
