#pragma once
// Feeds the event system from input each frame: moves, submit and cancel from the action map
// named `actionsMap` of every player-input object on which that map is enabled (any joined
// player drives the menus), with a repeat while a direction is held; and the mouse: hovering
// enters and leaves elements, the left button presses, releases and clicks them.
#include <map>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/EventData.h"

namespace Engine {

class EventSystem;
class Mouse;

class UiInputModule : public Component {
 public:
  ENGINE_CLONEABLE(UiInputModule)
  void VisitFields(FieldVisitor& v) override;

  std::string actionsMap = "UI";
  std::string moveAction = "Movement";
  std::string submitAction = "Select";
  std::string cancelAction = "Cancel";
  /// Seconds (unscaled) a held direction waits before it repeats, then between repeats.
  float moveRepeatDelay = 0.5f;
  float moveRepeatRate = 0.1f;
  /// A direction counts once the stick is pushed this far.
  float moveDeadzone = 0.6f;
  bool pointerEnabled = true;

  /// The object under the mouse, or none.
  GameObject* hovered() const { return hovered_.Get(); }
  /// The topmost element with pointer handlers at `position` (screen pixels, y up).
  GameObject* RaycastAt(Vector2 position) const;

  void Update() override;

 protected:
  void OnDisable() override;

 private:
  void ProcessPlayers(EventSystem& es);
  void ProcessPointer(EventSystem& es, Mouse& mouse);
  void SendMove(EventSystem& es, Vector2 v, MoveDirection dir);
  struct Held {
    MoveDirection dir = MoveDirection::None;
    double next = 0;
  };
  std::map<unsigned long long, Held> held_;
  Ref<GameObject> hovered_, pressed_;
  bool mouseWasDown_ = false;
  Vector2 lastMouse_{-1, -1};
};

}  // namespace Engine
