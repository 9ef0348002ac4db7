#pragma once
// A view of the world: perspective or orthographic, looking along its object's +z.
// Screen points are pixels from the bottom-left of the screen; viewport points 0..1.
#include "engine/math/Bounds.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/scene/Component.h"

namespace Engine {

enum class CameraClearFlags { SolidColor, Depth, Nothing };

class Camera : public Component {
 public:
  ENGINE_CLONEABLE(Camera)
  void VisitFields(FieldVisitor& v) override;

  bool orthographic = false;
  /// Half the view height in world units (orthographic).
  float orthographicSize = 5.f;
  /// Vertical field of view in degrees (perspective).
  float fieldOfView = 60.f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.f;
  /// Normalised viewport rectangle of the screen.
  Rect rect{0, 0, 1, 1};
  /// Cameras draw in increasing depth; later ones draw over earlier ones.
  float depth = 0.f;
  /// Layers (bit per object layer) this camera draws.
  uint32_t cullingMask = 0xFFFFFFFFu;
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1.f};

  /// Size of the screen this camera draws to (set by the render pipeline; 1280x720 until then).
  void SetScreenSize(int w, int h) { screenW_ = w > 0 ? w : 1, screenH_ = h > 0 ? h : 1; }
  int screenWidth() const { return screenW_; }
  int screenHeight() const { return screenH_; }
  Rect pixelRect() const;
  int pixelWidth() const { return static_cast<int>(pixelRect().width); }
  int pixelHeight() const { return static_cast<int>(pixelRect().height); }
  float aspect() const;

  Matrix4x4 projectionMatrix() const;
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 cameraToWorldMatrix() const { return worldToCameraMatrix().inverse(); }

  /// x, y in pixels; z = distance in front of the camera in world units.
  Vector3 WorldToScreenPoint(Vector3 p) const;
  Vector3 WorldToViewportPoint(Vector3 p) const;
  /// z = distance in front of the camera.
  Vector3 ScreenToWorldPoint(Vector3 p) const;
  Vector3 ViewportToWorldPoint(Vector3 p) const;
  Vector3 ScreenToViewportPoint(Vector3 p) const;
  Vector3 ViewportToScreenPoint(Vector3 p) const;

  /// Whether any part of `b` lies inside the view volume.
  bool IsVisible(const Bounds& b) const;
  bool DrawsLayer(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

  /// The enabled camera tagged "MainCamera" in `world`, else none.
  static Camera* main(World& world);
  /// Enabled cameras of `world` in draw order (depth, then creation).
  static std::vector<Camera*> AllCameras(World& world);

  /// Makes sure the world has a render pipeline (the null device until a window opens).
  void Awake() override;

 protected:
  bool WantsFrameCallbacks() const override { return false; }

 private:
  int screenW_ = 1280, screenH_ = 720;
};

}  // namespace Engine
