/*
 * Draws a world's root canvases as a render pass. AfterCamera takes the canvases bound to one
 * camera and Overlay takes the rest; both get the sorted list from RootCanvases and pass each
 * canvas to DrawCanvas, which walks its objects depth first and lets their Graphic components fill
 * one UiBatch. Element and draw counts add up over both entry points within a frame.
 */
#include "engine/ui/CanvasSystem.h"

#include <cmath>

#include <algorithm>
#include <functional>

#include "engine/render/Camera.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBatch.h"
#include "engine/platform/Window.h"

namespace Engine {

CanvasSystem::CanvasSystem() : material_(Material::Create("UI-Default")) {}

CanvasSystem::~CanvasSystem() {
  if (world_)
    if (auto* p = world_->GetSystem<RenderPipeline>()) p->RemovePass(this);
}

CanvasSystem& CanvasSystem::Of(World& world) {
  if (auto* s = world.GetSystem<CanvasSystem>()) return *s;
  auto* s = world.AddSystem<CanvasSystem>();
  // The destructor needs world_ to find the pipeline and remove the pass; a system constructed
  // without Of has it null and skips that.
  s->world_ = &world;
  RenderPipeline::Of(world).AddPass(s);
  return *s;
}

// Nested canvases are left out because DrawCanvas reaches them through their root. The stable sort
// keeps the found order among equal sortingOrder values.
static std::vector<Canvas*> RootCanvases(World& world) {
  auto all = world.FindObjectsOfType<Canvas>();
  std::erase_if(all, [](Canvas* c) { return !c->isRootCanvas(); });
  std::stable_sort(all.begin(), all.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  return all;
}

void CanvasSystem::AfterCamera(World& world, Camera& camera, RenderDevice& device) {
  // The first call in a new frame clears the counts, whichever entry point it is, so Overlay
  // repeats this test.
  if (frame_ != world.time().frameCount) frame_ = world.time().frameCount, elements_ = draws_ = 0;
  for (Canvas* c : RootCanvases(world))
    if (c->renderMode == RenderMode::ScreenSpaceCamera && c->worldCamera.Get() == &camera) {
      // The canvas covers the full screen even if the camera renders to a part of it; the camera's
      // own rectangle is put back afterwards.
      device.SetViewport(Rect(0, 0, static_cast<float>(camera.screenWidth()), static_cast<float>(camera.screenHeight())));
      DrawCanvas(*c, device, camera.screenWidth(), camera.screenHeight());
      device.SetViewport(camera.pixelRect());
    }
}

void CanvasSystem::Overlay(World& world, RenderDevice& device, int width, int height) {
  if (frame_ != world.time().frameCount) frame_ = world.time().frameCount, elements_ = draws_ = 0;
  for (Canvas* c : RootCanvases(world)) {
    // A camera canvas whose camera is missing or inactive gets no AfterCamera draw, so it is drawn
    // here instead.
    bool cameraCanvas = c->renderMode == RenderMode::ScreenSpaceCamera && c->worldCamera &&
                        c->worldCamera->IsActiveAndEnabled();
    if (!cameraCanvas) DrawCanvas(*c, device, width, height);
  }
}

void CanvasSystem::DrawCanvas(Canvas& canvas, RenderDevice& device, int width, int height) {
  // Must come before scaleFactor, which reads the stored screen height.
  canvas.SetScreenSize(width, height);
  float scale = canvas.scaleFactor();
  device.SetViewProjection(Matrix4x4::identity(),
                           Matrix4x4::Ortho(0, static_cast<float>(width), 0, static_cast<float>(height), -1, 1));
  UiBatch batch(&device, material_.get());
  std::function<void(GameObject*, float, const UiAffine&)> visit = [&](GameObject* go, float parentAlpha,
                                                                       const UiAffine& parentMap) {
    if (!go->activeInHierarchy()) return;
    UiAffine map = parentMap;
    float alpha = parentAlpha;
    bool stopped = false;
    for (auto* g : go->GetComponents<CanvasGroup>())
      if (g->IsEnabled()) {
        if (g->ignoreParentGroups) alpha = 1.f, stopped = true;
        alpha *= std::clamp(g->alpha, 0.f, 1.f);
      }
    (void)stopped;
    if (auto* rt = go->GetComponent<RectTransform>()) {
      Rect r = rt->CanvasRect();
      r = Rect(r.x * scale, r.y * scale, r.width * scale, r.height * scale);
      // Layout ignores rotation; a turned element turns its quads and its children about its pivot.
      const Vector3 right = go->transform()->localRotation() * Vector3(1, 0, 0);
      const float angle = std::atan2(right.y, right.x);
      // The pivot is in pixels here: x 100, width 200 and pivot 0.5 turn about x = 200. The canvas
      // object's own rotation is not applied.
      if (go != canvas.gameObject() && std::fabs(angle) > 1e-6f)
        map = map.Rotated(angle, {r.x + r.width * rt->pivot.x, r.y + r.height * rt->pivot.y});
      batch.SetTransform(map);
      for (auto* gr : go->GetComponents<Graphic>()) {
        // Only the drawing is skipped at zero alpha; children are still visited, since a group
        // below may ignore its parents and start again from 1.
        if (!gr->IsEnabled() || alpha <= 0.f) continue;
        gr->Populate(batch, r, alpha, scale);
        ++elements_;
      }
    }
    for (int i = 0; i < go->transform()->childCount(); ++i)
      visit(go->transform()->GetChild(i)->gameObject(), alpha, map);
  };
  visit(canvas.gameObject(), 1.f, UiAffine{});
  batch.Flush();
  draws_ += batch.draws();
}

namespace {
// Holds the last requested state, which visible() returns without asking the window.
bool cursorVisible = true;
}

void Cursor::SetVisible(bool visible) {
  cursorVisible = visible;
  Window::SetCursorVisible(visible);
}

bool Cursor::visible() { return cursorVisible; }

}  // namespace Engine
