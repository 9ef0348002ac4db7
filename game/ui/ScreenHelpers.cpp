/*
 * Turns wheel input into repeated zoom or pan steps and places or sizes interface rects. The wheel
 * component runs from input callbacks and one routine: pressing and releasing keys set flags, a
 * scroll start picks move or scale from them, and the routine repeats that step until the scroll
 * is cancelled. The other components act when called or when the layout system runs its passes,
 * reading anchors and laid-out sizes to choose which rect property to write.
 */
#include "game/ui/ScreenHelpers.h"

#include "engine/core/ClassRegistry.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/render/Camera.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

ENGINE_REGISTER_CLASS(CanvasScale, "CanvasScale");
ENGINE_REGISTER_CLASS(Core::SetCanvasCamera, "Core.SetCanvasCamera");
ENGINE_REGISTER_CLASS(UIBorderRelated, "UIBorderRelated");
ENGINE_REGISTER_CLASS(RectSizeCoppier, "RectSizeCoppier");
ENGINE_REGISTER_CLASS(SlopeLayout, "SlopeLayout");

void InputActionReferenceField::VisitFields(Engine::FieldVisitor& v) {
  v.Field("asset", asset);
  v.Field("action", action);
}

// ---- CanvasScale ------------------------------------------------------------------------------
CanvasScale::CanvasScale(const CanvasScale& o)
    : Component(o),
      scrollReference(o.scrollReference),
      ctrReference(o.ctrReference),
      shiftReference(o.shiftReference),
      remappingCurve(o.remappingCurve),
      remappingMoveCurve(o.remappingMoveCurve),
      repeatingDelayInitial(o.repeatingDelayInitial),
      repeatingDelay(o.repeatingDelay),
      repeatingSpeedScale(o.repeatingSpeedScale),
      repeatingSpeedMove(o.repeatingSpeedMove),
      requireCtrToScale(o.requireCtrToScale),
      requireShiftToScale(o.requireShiftToScale),
      canMove(o.canMove) {}

// Defined here, where the action asset's full type is included: the header only forward-declares
// it, and the unique_ptr member needs the full type to delete it.
CanvasScale::~CanvasScale() = default;

void CanvasScale::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("scrollReference", scrollReference);
  v.Field("ctrReference", ctrReference);
  v.Field("shiftReference", shiftReference);
  v.Field("remappingCurve", remappingCurve);
  v.Field("remappingMoveCurve", remappingMoveCurve);
  v.Field("repeatingDelayInitial", repeatingDelayInitial);
  v.Field("repeatingDelay", repeatingDelay);
  v.Field("repeatingSpeedScale", repeatingSpeedScale);
  v.Field("repeatingSpeedMove", repeatingSpeedMove);
  v.Field("requireCtrToScale", requireCtrToScale);
  v.Field("requireShiftToScale", requireShiftToScale);
  v.Field("canMove", canMove);
}

void CanvasScale::Awake() {
  rect = Engine::Ref<Engine::RectTransform>(GetComponent<Engine::RectTransform>());
  // One copy of the controls of our own: enabling these three leaves the players' maps alone.
  if (scrollReference.action.empty()) return;
  auto shared = Engine::InputActionAsset::Load(*world(), scrollReference.asset);
  if (!shared) return;
  // The action pointers below point into this clone, so it has to live as long as they are used.
  actions_ = shared->Clone();
  scroll_ = actions_->FindAction(scrollReference.action);
  // An empty path leaves the pointer null and the key's flag false for good, so a scale that
  // requires that key never starts.
  ctrAction_ = ctrReference.action.empty() ? nullptr : actions_->FindAction(ctrReference.action);
  shiftAction_ = shiftReference.action.empty() ? nullptr : actions_->FindAction(shiftReference.action);
  if (scroll_) {
    scroll_->started.Add({this, &CanvasScale::Scroll, "Scroll"});
    scroll_->canceled.Add({this, &CanvasScale::StopSteps, "StopSteps"});
    scroll_->Enable();
  }
  for (auto [action, fn] : {std::pair{ctrAction_, &CanvasScale::Ctr}, std::pair{shiftAction_, &CanvasScale::Shift}}) {
    if (!action) continue;
    // Press and release share one handler, which tells them apart by asking whether the context is
    // in its started phase.
    action->started.Add({this, fn, "Key"});
    action->canceled.Add({this, fn, "Key"});
    action->Enable();
  }
}

// The order matters: callbacks are removed and the actions disabled while the clone still exists,
// then the raw pointers are cleared, and only then is the clone freed.
void CanvasScale::OnDestroy() {
  for (Engine::InputAction* a : {scroll_, ctrAction_, shiftAction_})
    if (a) {
      a->started.RemoveTarget(this);
      a->canceled.RemoveTarget(this);
      a->Disable();
    }
  scroll_ = ctrAction_ = shiftAction_ = nullptr;
  actions_.reset();
}

void CanvasScale::Ctr(const Engine::CallbackContext& c) { ctr = c.started(); }
void CanvasScale::Shift(const Engine::CallbackContext& c) { shift = c.started(); }
void CanvasScale::StopSteps(const Engine::CallbackContext&) { StopRoutine(step_); }

void CanvasScale::Scroll(const Engine::CallbackContext& context) {
  if (!gameObject()->activeInHierarchy()) return;
  const float wheel = context.ReadValue<Engine::Vector2>().y;
  // Stops the previous repeat first, so two scroll starts in a row do not leave two routines
  // stepping at once.
  StopRoutine(step_);
  // Panning is tried first. With canMove set and no key held the wheel always pans, even if
  // scaling requires no key either.
  if (!ctr && !shift && canMove) {
    // The curve is evaluated once, at the start of the scroll, so every repeat uses the same step.
    step_ = StartRoutine(Repeat(true, remappingMoveCurve.Evaluate(wheel)));
  } else if (ctr == requireCtrToScale && shift == requireShiftToScale) {
    step_ = StartRoutine(Repeat(false, remappingCurve.Evaluate(wheel)));
  }
}

// The first step comes at once, the second after the initial delay and the rest at the shorter
// one. With the defaults the steps fall at about 0, 0.5, 0.6 and 0.7 seconds. The loop has no end
// of its own; StopSteps or a new scroll ends it.
Engine::Routine CanvasScale::Repeat(bool move, float step) {
  move ? MoveStep(step) : ScaleStep(step);
  co_await Engine::WaitForSeconds(repeatingDelayInitial);
  for (;;) {
    move ? MoveStep(step) : ScaleStep(step);
    co_await Engine::WaitForSeconds(repeatingDelay);
  }
}

void CanvasScale::MoveStep(float step) {
  if (Engine::RectTransform* r = rect.Get()) r->anchoredPosition = {r->anchoredPosition.x, r->anchoredPosition.y + step};
}

void CanvasScale::ScaleStep(float step) {
  Engine::Transform* t = transform();
  const Engine::Vector3 s = t->localScale();
  // Refuses a step that would bring the x scale to zero or below. Steps multiply, so from a scale
  // of 2 a step of 1.1 gives 2.2 and then 2.42.
  if (s.x * step <= 0) return;
  t->SetLocalScale({s.x * step, s.y * step, s.z * step});
}

// ---- the others -------------------------------------------------------------------------------
namespace Core {
void SetCanvasCamera::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("canvas", canvas);
  v.Field("setOnEnable", setOnEnable);
  v.Field("planeDistance", planeDistance);
}

void SetCanvasCamera::SetCamera() {
  Engine::Camera* main = Engine::Camera::main(*world());
  Engine::Canvas* c = canvas.Get();
  // With no main camera or no canvas, neither setting is changed.
  if (!main || !c) return;
  c->worldCamera = Engine::Ref<Engine::Camera>(main);
  c->planeDistance = planeDistance;
}
}  // namespace Core

void UIBorderRelated::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("myRect", myRect);
  v.Field("paddingX", paddingX);
  v.Field("paddingY", paddingY);
  v.Field("setY", setY);
}

void UIBorderRelated::SetRect(Engine::RectTransform& border) {
  Engine::RectTransform* mine = myRect.Get();
  if (!mine) return;
  float x = paddingX, y = paddingY;
  if (border.gameObject()->activeInHierarchy()) {
    // The border's width feeds both axes. With a width of 40 and paddings of 10 and 5, x becomes
    // 50 and y 45; an inactive border leaves the paddings alone.
    const float width = std::max(0.f, border.CanvasRect().width);
    x += width, y += width;
  }
  // Differing x anchors mean the rect stretches horizontally, so its left inset is moved and its
  // right edge stays. Otherwise the rect keeps its size and is moved as a whole.
  if (mine->anchorMin.x != mine->anchorMax.x) {
    Engine::Vector2 o = mine->offsetMin();
    mine->SetOffsetMin({x, o.y});
  } else {
    mine->anchoredPosition.x = x;
  }
  if (!setY) return;
  if (mine->anchorMin.y == mine->anchorMax.y) {
    mine->anchoredPosition.y = y;
  } else {
    // Stretched vertically: the right inset takes the negated value, as the designers' layouts expect.
    Engine::Vector2 o = mine->offsetMax();
    mine->SetOffsetMax({-y, o.y});
  }
}

void RectSizeCoppier::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("rectToCopyFrom", rectToCopyFrom);
  v.Field("copyWidth", copyWidth);
  v.Field("copyHeight", copyHeight);
}

// Copy needs this reference, so a call before Awake changes nothing.
void RectSizeCoppier::Awake() { rect = Engine::Ref<Engine::RectTransform>(GetComponent<Engine::RectTransform>()); }

namespace {
// A rect's laid-out width and height before its own scale; for a stretched rect this is not
// its size delta.
Engine::Vector2 LaidOutSize(const Engine::RectTransform& r) {
  const Engine::Rect c = r.CanvasRect();
  const Engine::Vector3 sc = r.transform()->localScale();
  // The zero test avoids a division by zero for a collapsed element. A width of 200 at a scale of
  // 2 gives 100.
  return {sc.x != 0 ? c.width / sc.x : 0, sc.y != 0 ? c.height / sc.y : 0};
}
}  // namespace

void RectSizeCoppier::Copy() {
  Engine::RectTransform* from = rectToCopyFrom.Get();
  Engine::RectTransform* to = rect.Get();
  if (!from || !to) return;
  // Only the difference is added. A stretched target laid out at 180 with a size delta of -20 that
  // should be 250 wide gets -20 + 70 = 50.
  const Engine::Vector2 want = LaidOutSize(*from), have = LaidOutSize(*to);
  // Through the size delta, so a stretched target gets the size too.
  if (copyWidth) to->sizeDelta.x += want.x - have.x;
  if (copyHeight) to->sizeDelta.y += want.y - have.y;
}

void SlopeLayout::VisitFields(Engine::FieldVisitor& v) {
  VerticalLayoutGroup::VisitFields(v);
  v.Field("slopeFactor", slopeFactor);
}

void SlopeLayout::CalculateLayoutInputHorizontal() { CalcAlongAxis(0, true); }
void SlopeLayout::CalculateLayoutInputVertical() { CalcAlongAxis(1, true); }
void SlopeLayout::SetLayoutHorizontal() {
  // The lean is added to a fresh x every pass, so the children are always placed across.
  const bool keep = childControlCross;
  childControlCross = true;
  SetChildrenAlongAxis(0, true);
  // Put back after the pass, so the configured setting is unchanged outside it.
  childControlCross = keep;
}

// Runs after the horizontal pass, which resets x; repeating this alone would add the lean again.
// The children are placed vertically first because the lean is computed from their y.
void SlopeLayout::SetLayoutVertical() {
  SetChildrenAlongAxis(1, true);
  for (Engine::RectTransform* rt : Children()) {
    // Distance from the pivot to the middle, so children with different pivots lean along one
    // line. For a height of 40, pivot 1 and y of -30 it is -20; with a slope of 0.5, x shifts by
    // (-30 - 20) * 0.5 = -25.
    const float centre = rt->sizeDelta.y * (0.5f - rt->pivot.y);
    rt->anchoredPosition.x += (rt->anchoredPosition.y + centre) * slopeFactor;
  }
}
