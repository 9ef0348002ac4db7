#include "engine/ui/ScreenAnchor.h"

#include "engine/core/ClassRegistry.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

ENGINE_REGISTER_CLASS(ScreenAnchor, "Engine.ScreenAnchor");

void ScreenAnchor::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("camera", camera);
  v.Field("distance", distance);
}

bool ScreenAnchor::Place() {
  Camera* cam = camera.Get();
  auto* rt = gameObject()->GetComponent<RectTransform>();
  Canvas* canvas = rt ? rt->canvas() : nullptr;
  if (!cam || !canvas) return false;
  // The canvas lays out for the screen it last drew on; the camera draws to the same screen.
  const Rect r = rt->CanvasRect();
  const float scale = canvas->scaleFactor();
  const Vector3 screen((r.x + r.width * rt->pivot.x) * scale, (r.y + r.height * rt->pivot.y) * scale, distance);
  transform()->SetPosition(cam->ScreenToWorldPoint(screen));
  return true;
}

}  // namespace Engine
