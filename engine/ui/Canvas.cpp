/*
 * Works out the pixel scale and unit size of a canvas, and combines the CanvasGroup settings that
 * apply to an object. Each call walks up the parent chain afresh, so nothing has to be invalidated
 * after a reparent. Scale and size rest on the last SetScreenSize.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include "engine/scene/Transform.h"

namespace Engine {

bool Canvas::isRootCanvas() const {
  for (Transform* p = transform()->parent(); p; p = p->parent())
    if (p->GetComponent<Canvas>()) return false;
  return true;
}

float Canvas::scaleFactor() const {
  if (!isRootCanvas()) {
    for (Transform* p = transform()->parent(); p; p = p->parent())
      if (auto* c = p->GetComponent<Canvas>(); c && c->isRootCanvas()) return c->scaleFactor();
  }
  if (referenceResolution.y > 0) return static_cast<float>(screenH_) / referenceResolution.y;
  return 1.f;
}

// On a 2560 x 1440 screen with a reference height of 720 the scale is 2, giving 1280 x 720 units.
// The floor on s keeps the division finite when the screen height is 0.
Vector2 Canvas::canvasSize() const {
  float s = std::max(scaleFactor(), 1e-4f);
  return {screenW_ / s, screenH_ / s};
}

float CanvasGroup::EffectiveAlpha(const GameObject* go) {
  float a = 1.f;
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    const GameObject* g = t->gameObject();
    bool stop = false;
    for (auto* cg : g->GetComponents<CanvasGroup>()) {
      if (!cg->IsEnabled()) continue;
      a *= std::clamp(cg->alpha, 0.f, 1.f);
      // The walk ends only after all groups on this object have counted, not at the first that
      // ignores its parents.
      stop = stop || cg->ignoreParentGroups;
    }
    if (stop) break;
  }
  return a;
}

bool CanvasGroup::IsInteractable(const GameObject* go) {
  for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) {
    const GameObject* g = t->gameObject();
    bool stop = false;
    for (auto* cg : g->GetComponents<CanvasGroup>()) {
      if (!cg->IsEnabled()) continue;
      if (!cg->interactable) return false;
      stop = stop || cg->ignoreParentGroups;
    }
    if (stop) break;
  }
  return true;
}

}  // namespace Engine
