/*
 * Computes each frame where the stage camera should stand and moves it there at a limited speed.
 * Awake() measures the visible width first, because the offset, the padding and all limit
 * arithmetic rest on it. LateUpdate() decides whether to move; Step() then asks
 * CalculateCameraPosition() for a target and adds the shake. `cameraRawPosition` holds that target
 * without shake and is kept when there is no one to follow. Set pieces steer the result through
 * the limits, the lock, `EnemyToThrow` and the one-time step.
 */
#include "game/stage/CameraMovement.h"

#include <algorithm>
#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/math/Vector2.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/core/StageChangeRegistry.h"
#include "game/input/InputServices.h"

namespace Core {

ENGINE_REGISTER_CLASS(CameraMovement, "Core.CameraMovement");

namespace {
OrderedActionList::Action ResetAction(CameraMovement* c) {
  return OrderedActionList::Action(c, &CameraMovement::ResetOnLevelChange, "ResetOnLevelChange");
}
constexpr int ResetOrder = 80;
}  // namespace

void CameraMovement::VisitFields(Engine::FieldVisitor& v) {
  Singleton::VisitFields(v);
  v.Field("cameraMode", cameraMode);
  v.Field("Offset", Offset);
  v.Field("maxTravelSpeed", maxTravelSpeed);
  v.Field("followDepth", followDepth);
  v.Field("LockCamera", LockCamera_);
  v.Field("blockBackward", blockBackward);
  v.Field("myCamera", myCamera);
  v.Field("boundColliders", boundColliders);
}

Engine::Camera* CameraMovement::Cam() const {
  if (Engine::Camera* c = myCamera.Get()) return c;
  return world() ? Engine::Camera::main(*world()) : nullptr;
}

Engine::Transform* CameraMovement::Moved() const {
  // Without any camera the object itself is moved, so the stage still scrolls its bounds.
  Engine::Camera* c = Cam();
  return c ? c->transform() : transform();
}

// Twice the depth times the tangent of half the view angle gives the height, and the aspect turns
// it into a width. At 90 degrees the tangent is 1, so depth 13 and aspect 1.5 give 39.
float CameraMovement::VisibleWidth() const {
  const Engine::Camera* c = Cam();
  if (!c) return screenLenght;
  if (c->orthographic) return 2 * c->orthographicSize * c->aspect();
  constexpr float degToRad = 3.14159265358979f / 180.f;
  return 2 * followDepth * std::tan(c->fieldOfView * 0.5f * degToRad) * c->aspect();
}

void CameraMovement::Awake() {
  _DontDestroyOnLoad = false;
  Singleton::Awake();
  // An object the base class has marked for destruction must not offer itself as the camera
  // service.
  if (IsDestroyRequested()) return;
  auto& services = world()->services();
  services.Provide<ICameraManager>(this);
  services.Provide<ICameraLock>(this);
  services.Provide<ICameraShake>(this);
  if (!myCamera.Get()) myCamera = Cam();
  cameraRawYPositionConstant = Moved()->position().y;
  screenLenght = VisibleWidth();
  offset = Offset * screenLenght;
  const Engine::Collider* right = RightBoundCollider();
  const float edge = right ? std::fabs(right->transform()->localPosition().x) : screenLenght * 0.5f;
  // The margin players keep from the picture's edge: the strip outside the edge collider plus
  // 0.75. With a width of 17 and the collider at local x 8 it is 8.5 - 8 + 0.75 = 1.25; without a
  // collider, 0.75.
  padding = screenLenght * 0.5f - edge + 0.75f;
  TryRegister();
}

void CameraMovement::TryRegister() {
  // The lists live in the managers' scene, which may arrive after a stage scene started alone.
  StageChangeRegistry* r = !registered_ && StageChangeRegistry::HasInstance() ? StageChangeRegistry::Instance() : nullptr;
  if (!r) return;
  r->RegisterOnStageStart(ResetAction(this), ResetOrder);
  registered_ = true;
}

void CameraMovement::OnEnable() {
  const Engine::Vector3 p = Moved()->position();
  // The height comes from Awake(), so a height shifted by a shake isn't taken as the new base.
  cameraRawPosition = {p.x, cameraRawYPositionConstant, p.z};
}

void CameraMovement::OnDestroy() {
  if (StageChangeRegistry* r = registered_ && StageChangeRegistry::HasInstance() ? StageChangeRegistry::Instance() : nullptr)
    r->RemoveFromOnStageStart(ResetAction(this), ResetOrder, true);
  world()->services().WithdrawAll(this);
  Singleton::OnDestroy();
}

void CameraMovement::ResetOnLevelChange() {
  Engine::Transform* moved = Moved();
  // Puts the picture's left edge at x 0.
  cameraRawPosition = {screenLenght * 0.5f, cameraRawYPositionConstant, moved->position().z};
  moved->SetPosition(cameraRawPosition);
  // The limits in force at this moment become those ResetBounds() returns to, so they have to be
  // set before this runs.
  defaultMinX = minX_;
  defaultMaxX = maxX_;
  OnCameraReset.Invoke(Cam());
}

float CameraMovement::CameraX() const { return Moved()->position().x; }

// Measured from this object's own x, while GetCurrentView() measures from the camera being moved.
float CameraMovement::GetLeftXPos() const { return transform()->position().x - screenLenght * 0.5f; }
float CameraMovement::GetRightXPos() const { return transform()->position().x + screenLenght * 0.5f; }

Engine::Vector2 CameraMovement::GetCurrentView() const {
  const float x = CameraX();
  return {x - screenLenght * 0.5f, x + screenLenght * 0.5f};
}

Engine::Collider* CameraMovement::RightBoundCollider() const {
  return boundColliders.size() > 0 ? boundColliders[0].Get() : nullptr;
}
Engine::Collider* CameraMovement::LeftBoundCollider() const {
  return boundColliders.size() > 1 ? boundColliders[1].Get() : nullptr;
}

float CameraMovement::EdgeX(bool right) const {
  // Players stop at the edge colliders; without them, at the picture's edge.
  if (const Engine::Collider* c = right ? RightBoundCollider() : LeftBoundCollider())
    return c->transform()->position().x;
  return right ? GetRightXPos() : GetLeftXPos();
}

void CameraMovement::SetCameraCollidersEnabled(bool value) {
  for (const auto& c : boundColliders)
    if (Engine::Collider* col = c.Get()) col->SetEnabled(value);
  collidersEnabled_ = value;
  OnCameraCollidersChanged.Invoke(value);
}

void CameraMovement::SetBounds(float lo, float hi, float transitTime) {
  (void)transitTime;  // the speed limit makes the move gradual
  minX_ = std::min(lo, hi);
  maxX_ = std::max(lo, hi);
  const float range = maxX_ - minX_;
  // Limits narrower than the picture are widened evenly, otherwise the lowest camera x would
  // exceed the highest. With a width of 17, limits 0 and 10 become -3.5 and 13.5, which pins the
  // camera at 5.
  if (range <= screenLenght) {
    const float widen = (screenLenght - range) * 0.5f;
    minX_ -= widen;
    maxX_ += widen;
  }
}

void CameraMovement::SetCenter(float centerX, float maxDistance, float transitTime) {
  // `maxDistance` is how far the camera's centre may stray. With a width of 17, centre 50 and
  // distance 3 give limits 38.5 and 61.5, so the camera moves between 47 and 53.
  const float h = screenLenght * 0.5f;
  SetBounds(centerX - (h + maxDistance), centerX + (h + maxDistance), transitTime);
}

void CameraMovement::ResetBounds(float transitTime) {
  // The defaults are NaN until the first ResetOnLevelChange(); until then the limits stay as they
  // are.
  if (!std::isnan(defaultMinX) && !std::isnan(defaultMaxX)) SetBounds(defaultMinX, defaultMaxX, transitTime);
}

void CameraMovement::ResetLock() {
  if (Engine::ServiceRegistry::Find<IGameManager>(this)) LockCamera_ = false;
}

// An enemy to throw replaces the players entirely. On false the outputs are left untouched.
bool CameraMovement::Span(float& outLo, float& outHi) const {
  if (const Engine::Transform* e = EnemyToThrow.Get()) {
    outLo = outHi = e->position().x;
    return true;
  }
  bool any = false;
  for (const auto& p : Players)
    if (const Engine::Transform* t = p.Get()) {
      const float x = t->position().x;
      outLo = any ? std::min(outLo, x) : x;
      outHi = any ? std::max(outHi, x) : x;
      any = true;
    }
  return any;
}

float CameraMovement::CalculateCameraPosXUnclamped() const {
  float lo = 0, hi = 0;
  if (!Span(lo, hi)) return cameraRawPosition.x;
  switch (cameraMode) {
    case CameraMode::FollowFirst:
      return hi;
    case CameraMode::FollowLast:
      return lo;
    case CameraMode::MedianPoint:
      break;
  }
  if (const Engine::Transform* e = EnemyToThrow.Get()) return e->position().x;
  // The mean of the players still alive as objects: x values 0, 0 and 9 give 3.
  float sum = 0;
  int n = 0;
  for (const auto& p : Players)
    if (const Engine::Transform* t = p.Get()) sum += t->position().x, ++n;
  return n ? sum / static_cast<float>(n) : cameraRawPosition.x;
}

Engine::Vector3 CameraMovement::CalculateCameraPosition() {
  float lo = 0, hi = 0;
  const bool any = Span(lo, hi);
  // When the players and both margins no longer fit in the picture, the camera keeps its last x.
  // With a width of 17 and padding 1.25, that happens beyond a spread of 14.5.
  if (any && hi - lo + 2 * padding <= screenLenght) {
    const float d = CalculateCameraPosXUnclamped() - offset;
    const float h = screenLenght * 0.5f;
    // `a` is the lowest x that keeps the limit and the rightmost player's margin, `b` the highest
    // for the other side. With h 8.5, padding 1.25, limits 0 and 60 and players at 20 and 30, they
    // are 22.75 and 27.25, so a wish of 25 stands.
    float a = std::max(minX_ + h, hi - h + padding);
    float b = std::min(maxX_ - h, lo + h - padding);
    // Limit and margin conflict here, and the limit wins. With the same numbers and one player at
    // 0.5, `a` is 8.5 and `b` 7.75; their middle 8.125 lies below the limit, so the camera stands
    // at 8.5.
    if (a >= b) {
      const float m = (a + b) * 0.5f;
      if (m < minX_ + h)
        a = b = minX_ + h;
      else
        a = b = std::min(maxX_ - h, m);
    }
    cameraRawPosition.x = d < a ? a : std::min(d, b);
  }
  return cameraRawPosition;
}

// Jumps straight to the target, without speed limit or shake.
void CameraMovement::FixPosition() {
  Moved()->SetPosition(CalculateCameraPosition());
}

void CameraMovement::LateUpdate() {
  TryRegister();
  if (const auto* pause = world()->services().Get<UI::IPauseMenu>(); pause && pause->IsActive()) return;
  // Only the first list entry decides whether there is someone to follow. A SetCamOnce() request
  // buys a single step despite the lock, and it waits while the pause menu is open.
  const bool idle = Players.empty() || !Players.front().Get() || LockCamera_;
  if (idle) {
    if (!SetCamOnce_) return;
    SetCamOnce_ = false;
  }
  Step();
}

void CameraMovement::Step() {
  Engine::Transform* moved = Moved();
  const Engine::Vector3 target = CalculateCameraPosition() + currentShakeOffset;
  const Engine::Vector3 at = moved->position();
  const Engine::Vector3 to = target - at;
  const float dist = to.magnitude();
  // At 5.22 units per second and 60 frames per second this is 0.087 per frame; the shake offset is
  // part of the target and so is limited too.
  const float step = maxTravelSpeed * Engine::Time::deltaTime();
  moved->SetPosition(dist <= step || dist <= 0 ? target : at + to * (step / dist));
  // The left limit follows the picture's left edge, so later targets can't lie further left. The
  // shake is left out, or it would push the limit along.
  if (blockBackward) minX_ = cameraRawPosition.x - screenLenght * 0.5f;
}

void CameraMovement::AddShake(Engine::Vector3 power, float frequency, float ShakeTime) {
  // A shake requested while another runs is dropped, not queued.
  if (!allowShaking) return;
  allowShaking = false;
  StartRoutine(Shake(power, frequency, ShakeTime));
}

Engine::Routine CameraMovement::Shake(Engine::Vector3 power, float frequency, float shakeTime) {
  const float t0 = Engine::Time::time();
  float previous = 0, t = 0;
  while (t < shakeTime) {
    t = Engine::Time::time() - t0;
    const float a = shakeTime > 0 ? std::exp(-5 * t / shakeTime) * std::sin(t * 6.28f * frequency) : 0;
    // Takes out last frame's share before adding the new one, so the swings don't pile up. The
    // decay leaves about 0.7 percent of the power at the end, where the offset is cleared.
    currentShakeOffset = currentShakeOffset - power * previous + power * a;
    previous = a;
    co_await Engine::NextFrame();
  }
  allowShaking = true;
  currentShakeOffset = {};
}

}  // namespace Core
