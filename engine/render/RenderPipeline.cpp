/*
 * Draws one frame of a world: for each camera it gathers, culls, sorts and submits renderers and
 * lets the passes draw, then come overlays, full-screen effects and a pending screenshot. Render
 * sets that order and calls DrawCamera, which refills entries_ for each camera but adds to
 * records_ and stats_ over the whole frame. Passes are raw pointers that must be removed before
 * they are destroyed, while volumes are held through Ref and skipped once gone.
 */
#include "engine/render/RenderPipeline.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"

namespace Engine {

RenderPipeline::RenderPipeline() : device_(std::make_unique<NullRenderDevice>()) {}
RenderPipeline::~RenderPipeline() = default;

RenderPipeline& RenderPipeline::Of(World& world) {
  if (auto* p = world.GetSystem<RenderPipeline>()) return *p;
  return *world.AddSystem<RenderPipeline>();
}

void RenderPipeline::SetDevice(std::unique_ptr<RenderDevice> device) {
  // Null falls back to the null device, so device_ can be dereferenced everywhere without a check.
  device_ = device ? std::move(device) : std::make_unique<NullRenderDevice>();
}

void RenderPipeline::SetScreenSize(int w, int h) {
  // A 0 x 0 size is stored as 1 x 1, so cameras are not handed an empty screen.
  width_ = std::max(w, 1);
  height_ = std::max(h, 1);
}

void RenderPipeline::AddPass(RenderPass* pass) {
  if (std::find(passes_.begin(), passes_.end(), pass) != passes_.end()) return;
  passes_.push_back(pass);
  // Passes of equal order keep the order they were added in. Order() is read only here, so a later
  // change shows no effect until another pass is added.
  std::stable_sort(passes_.begin(), passes_.end(), [](auto* a, auto* b) { return a->Order() < b->Order(); });
}

void RenderPipeline::RemovePass(RenderPass* pass) { std::erase(passes_, pass); }

void RenderPipeline::AddVolume(PostProcessVolume* volume) {
  // Removing first prevents duplicates and moves a volume enabled again to the end, where
  // ActiveVolume looks first.
  RemoveVolume(volume);
  volumes_.emplace_back(volume);
}

void RenderPipeline::RemoveVolume(PostProcessVolume* volume) {
  // Entries whose volume no longer exists are swept out in the same go.
  std::erase_if(volumes_, [&](const Ref<PostProcessVolume>& v) { return v.Get() == volume || !v.Get(); });
}

PostProcessVolume* RenderPipeline::ActiveVolume() const {
  // Walks from the newest: with A then B listed, B wins while it is active, otherwise A.
  for (auto it = volumes_.rbegin(); it != volumes_.rend(); ++it)
    if (auto* v = it->Get(); v && v->IsActiveAndEnabled()) return v;
  return nullptr;
}

void RenderPipeline::RequestScreenshot(std::string path) { screenshotPath_ = std::move(path); }

void RenderPipeline::Render(World& world) {
  records_.clear();
  stats_ = {};
  device_->BeginFrame(width_, height_);
  auto cams = Camera::AllCameras(world);
  // With no camera nothing else would clear the frame, so it is made black here.
  if (cams.empty()) {
    device_->SetViewport(Rect(0, 0, static_cast<float>(width_), static_cast<float>(height_)));
    device_->Clear(true, Color::black(), true);
  }
  for (Camera* cam : cams) {
    cam->SetScreenSize(width_, height_);
    DrawCamera(world, *cam);
    for (auto* p : passes_) p->AfterCamera(world, *cam, *device_);
    ++stats_.cameras;
  }
  // The last camera may have left a smaller viewport, and overlays cover the whole screen.
  device_->SetViewport(Rect(0, 0, static_cast<float>(width_), static_cast<float>(height_)));
  for (auto* p : passes_) p->Overlay(world, *device_, width_, height_);
  // The effects go over the whole frame, canvases too: a grey look greys everything shown.
  if (PostProcessVolume* volume = ActiveVolume(); volume && volume->profile.Changes()) {
    device_->SetViewport(Rect(0, 0, static_cast<float>(width_), static_cast<float>(height_)));
    device_->PostProcess(volume->profile, static_cast<float>(world.time().unscaledTime));
    ++postProcessedFrames_;
  }
  device_->EndFrame();
  if (!screenshotPath_.empty()) {
    // The path is taken out before saving, so one request gives one attempt even if writing fails.
    // This runs after EndFrame because it reads the finished frame.
    std::string path = std::move(screenshotPath_);
    screenshotPath_.clear();
    (void)SaveScreenshot(path);  // a failure is logged; a request has no caller to tell
  }
}

void RenderPipeline::DrawCamera(World& world, Camera& cam) {
  Rect vp = cam.pixelRect();
  if (vp.width <= 0 || vp.height <= 0) return;
  device_->SetViewport(vp);
  if (cam.clearFlags != CameraClearFlags::Nothing)
    device_->Clear(cam.clearFlags == CameraClearFlags::SolidColor, cam.backgroundColor, true);
  device_->ClearMask();
  Matrix4x4 view = cam.worldToCameraMatrix();
  device_->SetViewProjection(view, cam.projectionMatrix());

  uint64_t frame = world.time().frameCount;
  entries_.clear();
  std::vector<SpriteMask*> masks;
  for (Renderer* r : world.FindObjectsOfType<Renderer>()) {
    // Marked before the layer and frustum tests, so seen means considered; MarkVisible below needs
    // both tests passed.
    r->MarkSeen(frame);
    if (!cam.DrawsLayer(r->gameObject()->layer())) continue;
    Bounds b = r->bounds();
    if (!cam.IsVisible(b)) {
      // Counted per camera, so a renderer outside two views adds 2; those skipped by layer add
      // nothing.
      ++stats_.culled;
      continue;
    }
    r->MarkVisible(frame);
    if (auto* m = dynamic_cast<SpriteMask*>(r)) {
      masks.push_back(m);
      continue;
    }
    // The camera looks down negative z in view space, so a centre at z = -5 lies at distance 5.
    float dist = -view.MultiplyPoint3x4(b.center).z;
    entries_.push_back({r, dist, SortingLayer::GetLayerValueFromID(r->sortingLayerID), r->sortingOrder,
                        r->IsTransparent()});
  }
  // Among transparent entries layer and order outrank distance: order 1 at distance 10 is drawn
  // after order 0 at distance 2. Full ties keep the order in which the renderers were found.
  std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
    if (a.transparent != b.transparent) return !a.transparent;
    if (!a.transparent) return a.distance < b.distance;
    if (a.layerValue != b.layerValue) return a.layerValue < b.layerValue;
    if (a.order != b.order) return a.order < b.order;
    return a.distance > b.distance;
  });
  DrawItem item;
  // Masks go first so that the mask is in place before the sprites that depend on it; they enter
  // neither records_ nor the draw counts.
  for (SpriteMask* m : masks) {
    item = {};
    if (m->BuildDraw(item)) device_->Draw(item);
  }
  for (const Entry& e : entries_) {
    // Starts each item blank, so fields one renderer leaves unset do not carry over from the one
    // before.
    item = {};
    if (!e.r->BuildDraw(item)) continue;
    device_->Draw(item);
    records_.push_back({e.r, &cam});
    ++stats_.drawCalls;
    // Three indices make a triangle: ten particles give 60 indices and 20 triangles.
    stats_.triangles += static_cast<int>(item.indexCount / 3);
  }
}

bool RenderPipeline::SaveScreenshot(const std::string& path) {
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  if (!device_->ReadPixels(px, w, h)) {
    Log::Warning("Screenshot: no rendered frame (headless); \"{}\" not written", path);
    return false;
  }
  // Four bytes per pixel in packed rows, so the stride is w * 4, or 5120 bytes at a width of 1280.
  // A result of 0 means the write failed.
  if (!stbi_write_png(path.c_str(), w, h, 4, px.data(), w * 4)) {
    Log::Error("Screenshot: cannot write \"{}\"", path);
    return false;
  }
  Log::Info("Screenshot saved to \"{}\" ({}x{})", path, w, h);
  return true;
}

}  // namespace Engine
