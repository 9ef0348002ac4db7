#pragma once
// Root of an interface tree. Overlay canvases draw over every camera; camera canvases draw right
// after their camera. With a reference resolution the canvas scales with the screen height.
#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {

class Camera;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera };

class Canvas : public Component {
 public:
  ENGINE_CLONEABLE(Canvas)
  void VisitFields(FieldVisitor& v) override;

  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  /// Camera of a ScreenSpaceCamera canvas (none: drawn as an overlay).
  Ref<Camera> worldCamera;
  /// Distance of a ScreenSpaceCamera canvas in front of its camera.
  float planeDistance = 100.f;
  /// Canvases draw in increasing order.
  int sortingOrder = 0;
  /// Canvas units per screen height; 0 keeps one unit per pixel.
  Vector2 referenceResolution{0, 0};

  /// True when no canvas is among its parents.
  bool isRootCanvas() const;
  /// Pixels per canvas unit.
  float scaleFactor() const;
  /// Size in canvas units.
  Vector2 canvasSize() const;
  void SetScreenSize(int w, int h) { screenW_ = w, screenH_ = h; }
  /// Pixels of the screen it was last drawn on (1280 x 720 before the first frame).
  Vector2 screenSize() const { return {static_cast<float>(screenW_), static_cast<float>(screenH_)}; }

 protected:
  bool WantsFrameCallbacks() const override { return false; }

 private:
  int screenW_ = 1280, screenH_ = 720;
};

/// Fades and locks a subtree: alpha multiplies down the tree; interactable false disables input.
class CanvasGroup : public Component {
 public:
  ENGINE_CLONEABLE(CanvasGroup)
  void VisitFields(FieldVisitor& v) override;
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  /// Alpha of this group times its parent groups' (until one ignores its parents).
  static float EffectiveAlpha(const GameObject* go);
  /// False when any group above (or on) `go` is not interactable.
  static bool IsInteractable(const GameObject* go);

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace Engine
