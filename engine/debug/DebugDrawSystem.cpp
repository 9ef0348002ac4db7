/*
 * Draws the debug view as a render pass that a key switches on and off. After the chosen camera
 * has drawn, AfterCamera collects shapes and text from the world's sources, draws the shapes as
 * lines and stores the text at its screen positions. Overlay later turns those stored labels into
 * glyph quads and empties the list, so it depends on AfterCamera having run first.
 */
#include "engine/debug/DebugDrawSystem.h"

#include "engine/input/InputControl.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/scene/World.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiBatch.h"

namespace Engine {

namespace {
constexpr int kLabelPixels = 14;
}

DebugDrawSystem::DebugDrawSystem() = default;

// Systems go only with their world, when nothing draws any more: the pipeline, which may be
// gone already, is not asked to forget this pass.
DebugDrawSystem::~DebugDrawSystem() = default;

DebugDrawSystem& DebugDrawSystem::Of(World& world) {
  if (auto* s = world.GetSystem<DebugDrawSystem>()) return *s;
  auto* s = world.AddSystem<DebugDrawSystem>();
  // Reached only when the system is first added, so the pass is registered once per world.
  RenderPipeline::Of(world).AddPass(s);
  return *s;
}

bool DebugDrawSystem::IsOn(const World& world) {
  auto* s = world.GetSystem<DebugDrawSystem>();
  return s && s->enabled_;
}

void DebugDrawSystem::Collect(World& world, DebugDraw& out) const {
  for (auto* system : world.Systems())
    if (auto* source = dynamic_cast<const DebugDrawSource*>(system)) source->DrawDebug(out);
  for (auto* source : world.FindObjectsOfType<DebugDrawSource>()) source->DrawDebug(out);
}

void DebugDrawSystem::EarlyUpdate(World& world) {
  auto* input = world.GetSystem<InputSystem>();
  if (!input) return;
  for (InputDevice* d : input->devices()) {
    if (!dynamic_cast<Keyboard*>(d)) continue;
    InputControl* key = d->GetControl(kToggleKey);
    if (key && key->IsPressed() && !key->IsPressed(0.5f, true)) {
      enabled_ = !enabled_;
      // Stops at the first keyboard that toggles, so two of them pressed in the same frame don't
      // cancel each other out.
      return;
    }
  }
}

void DebugDrawSystem::AfterCamera(World& world, Camera& camera, RenderDevice& device) {
  if (!enabled_ || device.IsNull()) return;
  Camera* main = Camera::main(world);
  // Draws for one camera only: the main one, or the first in the list when there is no main
  // camera.
  if (main ? main != &camera : Camera::AllCameras(world).front() != &camera) return;
  batch_.Clear();
  labels_.clear();
  Collect(world, batch_);
  for (auto& l : batch_.labels()) {
    Vector3 p = camera.WorldToScreenPoint(l.at);
    // Points behind the camera have no meaningful screen position, so their labels are dropped.
    if (p.z > 0) labels_.push_back({p, l.text, l.color});
  }
  const auto& v = batch_.vertices();
  // Comes after the labels are stored, so a frame with text but no lines still reaches Overlay
  // with its labels.
  if (v.empty()) return;
  indices_.resize(v.size());
  // The vertices are already laid out in drawing order, so the indices simply count 0, 1, 2 and
  // on.
  for (uint32_t i = 0; i < indices_.size(); ++i) indices_[i] = i;
  DrawItem item;
  item.vertices = v.data();
  item.vertexCount = static_cast<uint32_t>(v.size());
  item.indices = indices_.data();
  item.indexCount = static_cast<uint32_t>(indices_.size());
  item.lines = true;
  // Without the depth test, lines behind scene geometry stay visible.
  item.depthTest = false;
  device.Draw(item);
}

void DebugDrawSystem::Overlay(World&, RenderDevice& device, int width, int height) {
  if (!enabled_ || device.IsNull() || labels_.empty()) return;
  auto font = Font::Default();
  if (!font) return;
  if (!textMaterial_) textMaterial_ = Material::Create("UI-Default");
  // One unit is one pixel here, matching the screen points AfterCamera stored.
  device.SetViewProjection(Matrix4x4::identity(),
                           Matrix4x4::Ortho(0, static_cast<float>(width), 0, static_cast<float>(height), -1, 1));
  auto& page = const_cast<Font::Page&>(font->GetPage(kLabelPixels));
  UiBatch batch(&device, textMaterial_.get());
  for (auto& l : labels_) {
    float x = l.at.x, baseline = l.at.y;
    for (size_t i = 0; i < l.text.size();) {
      const Font::Glyph& g = font->GetGlyph(page, DecodeUtf8(l.text, i));
      // Glyph offsets grow downwards while screen y grows upwards, hence the subtraction: with
      // baseline 100, a y0 of -10 puts the top at 110 and a y1 of 2 puts the bottom at 98.
      float x0 = x + g.x0, x1 = x + g.x1, top = baseline - g.y0, bottom = baseline - g.y1;
      const Vector2 p[4] = {{x0, bottom}, {x1, bottom}, {x1, top}, {x0, top}};
      const Vector2 uv[4] = {{g.uv.x, g.uv.yMax()}, {g.uv.xMax(), g.uv.yMax()}, {g.uv.xMax(), g.uv.y}, {g.uv.x, g.uv.y}};
      batch.AddQuad(page.texture, p, uv, l.color);
      x += g.advance;
    }
  }
  batch.Flush();
  // Emptied once drawn, so old labels don't show again if the next frame has no camera pass.
  labels_.clear();
}

}  // namespace Engine
