#pragma once
// What the interface's event system hands to the components of an object: selection, moves,
// submit and cancel from the players' "UI" maps, and the mouse pointer. Event data is transient:
// valid during the call only.
#include "engine/math/Vector2.h"

namespace Engine {

class EventSystem;
class GameObject;

enum class MoveDirection { Left, Up, Right, Down, None };

struct BaseEventData {
  EventSystem* eventSystem = nullptr;
  /// Set by a handler that consumed the event (a value row eating left and right).
  bool used = false;
  void Use() { used = true; }
};

struct AxisEventData : BaseEventData {
  Vector2 moveVector;
  MoveDirection moveDir = MoveDirection::None;
};

struct PointerEventData : BaseEventData {
  enum class InputButton { Left, Right, Middle };
  InputButton button = InputButton::Left;
  /// Screen pixels, y up from the bottom-left corner.
  Vector2 position;
  GameObject* pointerEnter = nullptr;
  GameObject* pointerPress = nullptr;
};

class ISelectHandler {
 public:
  virtual ~ISelectHandler() = default;
  virtual void OnSelect(BaseEventData& eventData) = 0;
};
class IDeselectHandler {
 public:
  virtual ~IDeselectHandler() = default;
  virtual void OnDeselect(BaseEventData& eventData) = 0;
};
class IMoveHandler {
 public:
  virtual ~IMoveHandler() = default;
  virtual void OnMove(AxisEventData& eventData) = 0;
};
class ISubmitHandler {
 public:
  virtual ~ISubmitHandler() = default;
  virtual void OnSubmit(BaseEventData& eventData) = 0;
};
class ICancelHandler {
 public:
  virtual ~ICancelHandler() = default;
  virtual void OnCancel(BaseEventData& eventData) = 0;
};
class IPointerEnterHandler {
 public:
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler {
 public:
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& eventData) = 0;
};

}  // namespace Engine
