/*
 * Offsets scene layers from their pivot by how far the camera is from a reference point. A layer
 * registers a stage-start step, which takes the camera and, after a short wait, records the
 * reference; horizontal offsets stay zero until then. The late update then places the layer afresh
 * from the pivot. Tiled layers reuse that placing, but move the pivot itself to scroll and to
 * leapfrog tiles.
 */
#include "game/stage/Parallax.h"

#include "engine/core/ClassRegistry.h"
#include "engine/render/Camera.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/core/StageChangeRegistry.h"
#include "game/stage/CameraMovement.h"

namespace Core {

ENGINE_REGISTER_CLASS(Parallax, "Core.Parallax");
ENGINE_REGISTER_CLASS(TiledParalax, "Core.TiledParalax");

namespace {
OrderedActionList::Action StartAction(Parallax* p) {
  return OrderedActionList::Action(p, &Parallax::StageStart, "Parallax.StageStart");
}
StageChangeRegistry* Registry() { return StageChangeRegistry::HasInstance() ? StageChangeRegistry::Instance() : nullptr; }
}  // namespace

void Parallax::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("startOrder", startOrder);
  v.Field("focalPoint", focalPoint);
  v.Field("axisXMultiplier", axisXMultiplier);
  v.Field("axisYMultiplier", axisYMultiplier);
  v.Field("SectionBegin", SectionBegin);
  v.Field("DisableOnCameraReachThisDistance", DisableOnCameraReachThisDistance);
  v.Field("virtualDistance", virtualDistance);
  v.Field("vertical", vertical);
  v.Field("horizontal", horizontal);
}

// A virtual distance of 5 gives 0.5, so a camera 4 units to the right shifts the layer 2 to the
// left.
void Parallax::OnValidate() { parallaxMultiplier = (10 - virtualDistance) / 10; }

void Parallax::Awake() {
  defaultPosition = pivotStartPos = transform()->position();
  OnValidate();
  TryRegister();
}

void Parallax::Start() { TryRegister(); }

void Parallax::TryRegister() {
  // The lists live in the managers' scene, which may arrive after a stage scene woke alone.
  StageChangeRegistry* r = registered_ ? nullptr : Registry();
  if (!r) return;
  r->RegisterOnStageStart(StartAction(this), StartOrder);
  registered_ = true;
}

void Parallax::OnDestroy() {
  // Removal rebuilds the same action and passes the same order as the registration.
  if (StageChangeRegistry* r = registered_ ? Registry() : nullptr) r->RemoveFromOnStageStart(StartAction(this), StartOrder, true);
  registered_ = false;
}

void Parallax::StageStart() {
  CameraMovement* cam = CameraMovement::HasInstance() ? CameraMovement::Instance() : nullptr;
  myCamera = cam ? cam->transform() : nullptr;
  if (gameObject()->activeInHierarchy()) StartRoutine(StartAfterDelay());
}

Engine::Routine Parallax::StartAfterDelay() {
  co_await Engine::WaitForSeconds(StartDelay);
  if (Engine::Transform* cam = myCamera.Get()) {
    started = true;
    // With SectionBegin 20 and a camera starting at 0, the horizontal offset reaches zero when the
    // camera is at 20.
    camStartPos = cam->position() + Engine::Vector3::right() * SectionBegin;
  }
}

void Parallax::PositionStep() {
  Engine::Transform* cam = myCamera.Get();
  const Engine::Camera* main = Engine::Camera::main(*world());
  float offsetY = 0, offsetX = 0;
  // Height is measured from a fixed 10 and does not wait for the start: camera y 8 with multiplier
  // 0.5 raises the layer by 1.
  if (vertical && main) offsetY = axisYMultiplier * parallaxMultiplier * (10 - main->transform()->position().y);
  if (started && horizontal && cam) offsetX = axisXMultiplier * parallaxMultiplier * (camStartPos.x - cam->position().x);
  const float z = transform()->position().z;
  transform()->SetPosition({pivotStartPos.x + offsetX, pivotStartPos.y + offsetY, z});
  CameraMovement* movement = CameraMovement::HasInstance() ? CameraMovement::Instance() : nullptr;
  if (started && movement && movement->GetLeftXPos() > DisableOnCameraReachThisDistance) {
    transform()->SetPosition({pivotStartPos.x, pivotStartPos.y, z});
    SetEnabled(false);
  }
}

// ---- tiled ---------------------------------------------------------------------------------

void TiledParalax::VisitFields(Engine::FieldVisitor& v) {
  Parallax::VisitFields(v);
  v.Field("pixelLenght", pixelLenght);
  v.Field("tileCount", tileCount);
  v.Field("bounds", bounds);
  v.Field("turnOffSpritesOnDisable", turnOffSpritesOnDisable);
}

void TiledParalax::Awake() {
  UP = transform()->up();
  // The speed is shared, so a tiled layer waking up stops the scroll of all of them.
  speed = 0;
  Parallax::Awake();
}

void TiledParalax::OnDisable() {
  if (turnOffSpritesOnDisable) gameObject()->SetActive(false);
}

void TiledParalax::LateUpdate() {
  if (speed != 0) {
    const float step = speed * Engine::Time::deltaTime();
    if (horizontal) {
      // The reference moves with the pivot, so the step is scaled too: at multiplier 0.5 a step of
      // 1 moves a started layer by 1.5.
      pivotStartPos = pivotStartPos - Engine::Vector3::right() * step;
      camStartPos = camStartPos - Engine::Vector3::right() * step;
    }
    if (vertical) {
      pivotStartPos = pivotStartPos - UP * step;
      camStartPos = camStartPos - UP * step;
    }
  }
  PositionStep();
  // The placing step may just have disabled the layer, and its resting place must not be shifted.
  if (IsEnabled()) PushAhead();
}

void TiledParalax::PushAhead() {
  const Engine::Camera* cam = Engine::Camera::main(*world());
  if (!cam) return;
  const float L = static_cast<float>(pixelLenght) / 100.f;
  const float N = static_cast<float>(tileCount);
  const Engine::Vector3 p = transform()->position();
  auto viewport = [&](Engine::Vector3 q) { return cam->WorldToViewportPoint(q); };
  if (horizontal) {
    const Engine::Vector3 r = Engine::Vector3::right();
    // A tile wholly past the left edge jumps the length of the whole strip. With length 10, two
    // tiles and the edge at 0, a layer at -10 goes to 10; the backward test below then sees 10 -
    // 10 = 0, not above 0, so it does not jump back. The new pivot shows at the next placing.
    if ((viewport(p + r * L).x <= 0 || bounds.x > p.x + L) && bounds.y > p.x + L * N) {
      pivotStartPos = pivotStartPos + r * (L * N);
    }
    if ((viewport(p - r * (L * (N - 1))).x > 0 || p.x > bounds.y) && bounds.x < p.x - L * (N - 1)) {
      pivotStartPos = pivotStartPos - r * (L * N);
    }
  }
  // The same leapfrog along the layer's own up axis against the bottom edge; the bounds do not
  // apply here.
  if (vertical) {
    if (viewport(p + UP * L).y <= 0)
      pivotStartPos = pivotStartPos + UP * (L * N);
    else if (viewport(p - UP * (L * (N - 1))).y > 0)
      pivotStartPos = pivotStartPos - UP * (L * N);
  }
}

}  // namespace Core
