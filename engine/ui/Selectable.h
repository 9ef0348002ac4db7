#pragma once
// An interface element the players can select and navigate between: up, down, left and right
// go to the neighbour the navigation names (explicit) or to the nearest enabled selectable in
// that direction (automatic; horizontal and vertical modes allow only their axis). Its target
// graphic is tinted by state: normal, highlighted (pointer over it), pressed, selected, disabled.
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/EventData.h"

namespace Engine {

class Graphic;
class World;

class Selectable;

struct Navigation {
  enum class Mode { None, Horizontal, Vertical, Automatic, Explicit };
  Mode mode = Mode::Automatic;
  /// Automatic, horizontal and vertical modes: past the last element, go round to the first.
  bool wrapAround = false;
  Ref<Selectable> selectOnUp, selectOnDown, selectOnLeft, selectOnRight;
  void VisitFields(FieldVisitor& v);
};

struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.f;
  /// Seconds a colour change takes (unscaled time).
  float fadeDuration = 0.1f;
  void VisitFields(FieldVisitor& v);
};

enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

class Selectable : public Component,
                   public ISelectHandler,
                   public IDeselectHandler,
                   public IMoveHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
 public:
  ENGINE_CLONEABLE(Selectable)
  void VisitFields(FieldVisitor& v) override;

  Navigation navigation;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool on);
  /// Interactable, and no canvas group above it forbids interaction.
  bool IsInteractable() const;

  /// Makes this object the event system's selection.
  virtual void Select();
  /// The neighbour that a move in `dir` goes to, or none.
  Selectable* FindSelectable(Vector2 dir) const;
  Selectable* FindSelectableOnUp() const;
  Selectable* FindSelectableOnDown() const;
  Selectable* FindSelectableOnLeft() const;
  Selectable* FindSelectableOnRight() const;

  /// The element's rectangle in screen pixels (y up), empty without a rect transform.
  Rect ScreenRect() const;
  SelectionState currentSelectionState() const;
  bool IsHighlighted() const { return isPointerInside_; }
  bool IsPressed() const { return isPointerDown_ && isPointerInside_; }
  bool hasSelection() const { return hasSelection_; }

  /// The enabled selectables of `world`, in the order they were enabled.
  static std::vector<Selectable*> AllSelectables(World& world);

  void OnSelect(BaseEventData& eventData) override;
  void OnDeselect(BaseEventData& eventData) override;
  void OnMove(AxisEventData& eventData) override;
  void OnPointerEnter(PointerEventData& eventData) override;
  void OnPointerExit(PointerEventData& eventData) override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;

 protected:
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }
  /// Tints the target graphic for `state`; `instant` skips the fade.
  virtual void DoStateTransition(SelectionState state, bool instant);
  void EvaluateAndTransitionToSelectionState();
  /// Leaves pointer and selection state, back to normal at once.
  void InstantClearState();
  /// The navigation step of a move (used by subclasses that only eat some directions).
  void Navigate(AxisEventData& eventData, Selectable* to);

 private:
  bool interactable_ = true;
  bool isPointerInside_ = false, isPointerDown_ = false, hasSelection_ = false;
};

}  // namespace Engine
