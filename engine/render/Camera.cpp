/*
 * Converts points between world, viewport and screen space for one camera and tests boxes against
 * its view volume. Matrices are computed on demand from the object's pose, the public fields and
 * the screen size, so a changed field takes effect at the next call. World points go through the
 * view and projection matrices to viewport coordinates, then through pixelRect to pixels; the
 * opposite conversions undo these steps in reverse.
 */
#include "engine/render/Camera.h"

#include <algorithm>

#include "engine/render/RenderPipeline.h"
#include "engine/scene/World.h"

namespace Engine {

// Clamps the edges rather than the size, so only the on-screen part remains: x -0.25 with width
// 0.5 on a 1280-pixel screen gives x 0 and width 320.
Rect Camera::pixelRect() const {
  Rect r = rect;
  float x0 = std::clamp(r.x, 0.f, 1.f), y0 = std::clamp(r.y, 0.f, 1.f);
  float x1 = std::clamp(r.xMax(), 0.f, 1.f), y1 = std::clamp(r.yMax(), 0.f, 1.f);
  return Rect(x0 * screenW_, y0 * screenH_, std::max(x1 - x0, 0.f) * screenW_, std::max(y1 - y0, 0.f) * screenH_);
}

float Camera::aspect() const {
  Rect p = pixelRect();
  return p.height > 0 ? p.width / p.height : 1.f;
}

Matrix4x4 Camera::projectionMatrix() const {
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    return Matrix4x4::Ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return Matrix4x4::Perspective(fieldOfView, aspect(), nearClipPlane, farClipPlane);
}

// The pose is built with unit scale, so scaling the camera's object does not stretch the view.
Matrix4x4 Camera::worldToCameraMatrix() const {
  // The object looks along +z; the projection expects -z, so mirror z after the inverse pose.
  Matrix4x4 pose = Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one());
  return Matrix4x4::Scale(Vector3(1, 1, -1)) * pose.inverse();
}

Vector3 Camera::WorldToViewportPoint(Vector3 p) const {
  Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(p);
  Vector4 clip = projectionMatrix() * Vector4(view, 1.f);
  // Keeps the divide finite for points level with the camera, where w reaches zero.
  float w = std::fabs(clip.w) > 1e-7f ? clip.w : 1e-7f;
  return {(clip.x / w) * 0.5f + 0.5f, (clip.y / w) * 0.5f + 0.5f, -view.z};
}

Vector3 Camera::ViewportToScreenPoint(Vector3 p) const {
  Rect r = pixelRect();
  return {r.x + p.x * r.width, r.y + p.y * r.height, p.z};
}

Vector3 Camera::ScreenToViewportPoint(Vector3 p) const {
  Rect r = pixelRect();
  return {r.width > 0 ? (p.x - r.x) / r.width : 0.f, r.height > 0 ? (p.y - r.y) / r.height : 0.f, p.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 p) const { return ViewportToScreenPoint(WorldToViewportPoint(p)); }

Vector3 Camera::ViewportToWorldPoint(Vector3 p) const {
  float nx = p.x * 2 - 1, ny = p.y * 2 - 1;
  Vector3 view;
  if (orthographic) {
    float h = orthographicSize, w = h * aspect();
    view = {nx * w, ny * h, -p.z};
  } else {
    // With a 60 degree field of view and a 16:9 aspect, viewport point (1, 0.5) at distance 10
    // gives view x = 0.577 * 1.778 * 10, about 10.26, y = 0 and z = -10.
    float t = std::tan(fieldOfView * 0.017453292519943295f * 0.5f);
    view = {nx * t * aspect() * p.z, ny * t * p.z, -p.z};
  }
  return cameraToWorldMatrix().MultiplyPoint3x4(view);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 p) const { return ViewportToWorldPoint(ScreenToViewportPoint(p)); }

// Tests in clip space before the divide by w. A box outside the volume but not wholly beyond one
// single plane still counts as visible, so the answer errs towards drawing.
bool Camera::IsVisible(const Bounds& b) const {
  Matrix4x4 vp = projectionMatrix() * worldToCameraMatrix();
  Vector3 mn = b.min(), mx = b.max();
  // Outside when all eight corners lie beyond the same clip plane.
  int outside[6] = {0, 0, 0, 0, 0, 0};
  for (int i = 0; i < 8; ++i) {
    Vector4 c = vp * Vector4(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z, 1.f);
    outside[0] += c.x < -c.w;
    outside[1] += c.x > c.w;
    outside[2] += c.y < -c.w;
    outside[3] += c.y > c.w;
    outside[4] += c.z < -c.w;
    outside[5] += c.z > c.w;
  }
  for (int n : outside)
    if (n == 8) return false;
  return true;
}

void Camera::Awake() { RenderPipeline::Of(*world()); }

std::vector<Camera*> Camera::AllCameras(World& world) {
  auto cams = world.FindObjectsOfType<Camera>();
  // The stable sort keeps cameras of equal depth in the order the world returned them.
  std::stable_sort(cams.begin(), cams.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
  return cams;
}

Camera* Camera::main(World& world) {
  for (Camera* c : world.FindObjectsOfType<Camera>())
    if (c->CompareTag("MainCamera")) return c;
  return nullptr;
}

}  // namespace Engine
