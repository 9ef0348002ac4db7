#pragma once
// Layout and placement helpers: mouse-wheel zoom and pan of an element, the canvas camera binder,
// the screen-border inset, a rect size copier and a column whose children lean sideways.
#include <memory>
#include <string>

#include "engine/assets/AnimationCurve.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/LayoutGroup.h"

namespace Engine {
class Canvas;
class InputAction;
class InputActionAsset;
class RectTransform;
struct CallbackContext;
}  // namespace Engine

/// An action of an action asset, by path ("UI/Scroll") in the asset at `asset`.
struct InputActionReferenceField {
  std::string asset = "input/PlayerControls.json";
  std::string action;
  void VisitFields(Engine::FieldVisitor& v);
};

class CanvasScale : public Engine::Component {
 public:
  ENGINE_CLONEABLE(CanvasScale)
  CanvasScale() = default;
  CanvasScale(const CanvasScale& o);
  ~CanvasScale() override;
  void VisitFields(Engine::FieldVisitor& v) override;

  InputActionReferenceField scrollReference, ctrReference, shiftReference;
  Engine::AnimationCurve remappingCurve, remappingMoveCurve;
  float repeatingDelayInitial = 0.5f;
  float repeatingDelay = 0.1f;
  /// Not used.
  float repeatingSpeedScale = 0.5f, repeatingSpeedMove = 0.5f;
  bool requireCtrToScale = false, requireShiftToScale = false, canMove = false;
  Engine::Ref<Engine::RectTransform> rect;
  bool ctr = false, shift = false;

  void Scroll(const Engine::CallbackContext& context);
  /// One step: a move adds `step` × up to the anchored position; a scale multiplies the scale
  /// when the x scale stays above 0.
  void MoveStep(float step);
  void ScaleStep(float step);

 protected:
  void Awake() override;
  void OnDestroy() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  Engine::Routine Repeat(bool move, float step);
  void StopSteps(const Engine::CallbackContext&);
  void Ctr(const Engine::CallbackContext& c);
  void Shift(const Engine::CallbackContext& c);
  std::unique_ptr<Engine::InputActionAsset> actions_;
  Engine::InputAction* scroll_ = nullptr;
  Engine::InputAction* ctrAction_ = nullptr;
  Engine::InputAction* shiftAction_ = nullptr;
  Engine::RoutineHandle step_;
};

namespace Core {
class SetCanvasCamera : public Engine::Component {
 public:
  ENGINE_CLONEABLE(SetCanvasCamera)
  void VisitFields(Engine::FieldVisitor& v) override;
  Engine::Ref<Engine::Canvas> canvas;
  bool setOnEnable = true;
  float planeDistance = 1.f;
  void SetCamera();

 protected:
  void OnEnable() override {
    if (setOnEnable) SetCamera();
  }
  bool WantsFrameCallbacks() const override { return false; }
};
}  // namespace Core

class UIBorderRelated : public Engine::Component {
 public:
  ENGINE_CLONEABLE(UIBorderRelated)
  void VisitFields(Engine::FieldVisitor& v) override;
  Engine::Ref<Engine::RectTransform> myRect;
  float paddingX = 0, paddingY = 0;
  bool setY = false;
  void SetRect(Engine::RectTransform& rectToCopyFrom);

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

class RectSizeCoppier : public Engine::Component {
 public:
  ENGINE_CLONEABLE(RectSizeCoppier)
  void VisitFields(Engine::FieldVisitor& v) override;
  Engine::Ref<Engine::RectTransform> rectToCopyFrom;
  bool copyWidth = true, copyHeight = true;
  Engine::Ref<Engine::RectTransform> rect;
  void Copy();

 protected:
  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }
};

/// A column whose children lean sideways: each is shifted right by its height in the column times
/// `slopeFactor`.
class SlopeLayout : public Engine::VerticalLayoutGroup {
 public:
  ENGINE_CLONEABLE(SlopeLayout)
  void VisitFields(Engine::FieldVisitor& v) override;
  float slopeFactor = 0;
  void CalculateLayoutInputHorizontal() override;
  void CalculateLayoutInputVertical() override;
  void SetLayoutHorizontal() override;
  void SetLayoutVertical() override;
};
