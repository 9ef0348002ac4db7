/*
 * Reads and writes a volume's profile, and keeps the component listed with its world's pipeline
 * from OnEnable to OnDisable.
 */
#include "engine/render/PostProcessVolume.h"

#include "engine/core/ClassRegistry.h"
#include "engine/render/RenderPipeline.h"
#include "engine/scene/World.h"

namespace Engine {

ENGINE_REGISTER_CLASS(PostProcessVolume, "Engine.PostProcessVolume");

namespace {
// An override is present in the data when its record is; null or absent leaves it off.
template <class T>
void VisitOverride(FieldVisitor& v, std::string_view name, std::optional<T>& value) {
  if (!v.IsReading()) {
    if (value) v.Field(name, *value);
    return;
  }
  // An absent record leaves the value as it was, while an explicit null clears an override that
  // was set.
  if (!v.EnterField(name)) return;
  if (v.IsNull()) {
    value.reset();
  } else {
    // Reading starts from the override already held, or from defaults if there is none, and stores
    // the result only after the visit.
    T read = value.value_or(T{});
    Visit(v, read);
    value = read;
  }
  v.ExitField();
}
}  // namespace

void VolumeProfile::VisitFields(FieldVisitor& v) {
  VisitOverride(v, "colorAdjustments", colorAdjustments);
  VisitOverride(v, "filmGrain", filmGrain);
  v.Field("retro", retro);
}

void PostProcessVolume::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("profile", profile);
}

void PostProcessVolume::OnEnable() { RenderPipeline::Of(*world()).AddVolume(this); }
void PostProcessVolume::OnDisable() { RenderPipeline::Of(*world()).RemoveVolume(this); }

}  // namespace Engine
