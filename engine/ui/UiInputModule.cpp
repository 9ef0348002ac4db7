/*
 * Turns player actions and the mouse into calls on UI handler interfaces, once per Update. Players
 * come first: the action map of each active player yields moves, submits and cancels, which go to
 * the object selected in the event system. The mouse comes second: its position is flipped to y-up
 * pixels, RaycastAt finds the element there, and changes since the last frame become exit, enter,
 * down, up and click calls. Hold timers, the hovered and pressed objects and the last button state
 * carry over between frames, and OnDisable clears them.
 */
#include "engine/ui/UiInputModule.h"

#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputSystem.h"
#include "engine/input/PlayerInput.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

ENGINE_REGISTER_CLASS(UiInputModule, "Engine.UiInputModule");

void UiInputModule::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("actionsMap", actionsMap);
  v.Field("moveAction", moveAction);
  v.Field("submitAction", submitAction);
  v.Field("cancelAction", cancelAction);
  v.Field("moveRepeatDelay", moveRepeatDelay);
  v.Field("moveRepeatRate", moveRepeatRate);
  v.Field("moveDeadzone", moveDeadzone);
  v.Field("pointerEnabled", pointerEnabled);
}

// Forgets the input state without sending exit or up events. After re-enabling, a direction still
// held moves at once, and a button still down counts as a new press.
void UiInputModule::OnDisable() {
  held_.clear();
  hovered_.Reset();
  pressed_.Reset();
  mouseWasDown_ = false;
}

void UiInputModule::Update() {
  // The event system on this object is preferred; the current one is the fallback.
  EventSystem* es = GetComponent<EventSystem>();
  if (!es) es = EventSystem::Current(this);
  if (!es) return;
  ProcessPlayers(*es);
  if (pointerEnabled)
    if (Mouse* mouse = InputSystem::Of(*world()).GetDevice<Mouse>()) ProcessPointer(*es, *mouse);
}

namespace {
// The larger axis wins, and a tie goes to the vertical one. With a deadzone of 0.6, (0.5, 0.2) has
// length 0.54 and gives None, while (0.7, 0.7) has length 0.99 and gives Up.
MoveDirection DirectionOf(Vector2 v, float deadzone) {
  if (v.magnitude() < deadzone) return MoveDirection::None;
  if (std::abs(v.x) > std::abs(v.y)) return v.x > 0 ? MoveDirection::Right : MoveDirection::Left;
  return v.y > 0 ? MoveDirection::Up : MoveDirection::Down;
}
}  // namespace

void UiInputModule::SendMove(EventSystem& es, Vector2 v, MoveDirection dir) {
  if (!es.sendNavigationEvents) return;
  AxisEventData data;
  data.eventSystem = &es;
  data.moveVector = v;
  data.moveDir = dir;
  // Once one handler marks the event used, the remaining handlers on the selected object are
  // passed over.
  EventSystem::Execute<IMoveHandler>(es.currentSelectedGameObject(), [&](IMoveHandler& h) {
    if (!data.used) h.OnMove(data);
  });
}

void UiInputModule::ProcessPlayers(EventSystem& es) {
  const double now = Time::unscaledTime();
  // Rebuilt from the players handled this frame and swapped into held_ at the end. A player who
  // left, went inactive or had the map disabled drops out, so the hold starts afresh on return.
  std::map<unsigned long long, Held> seen;
  // A copy: a submit may switch a player's map or remove a player.
  std::vector<Ref<PlayerInput>> players;
  for (PlayerInput* p : PlayerInput::all()) players.emplace_back(p);
  for (auto& ref : players) {
    // Resolved again at each turn, because the handlers run for an earlier player may have removed
    // this one.
    PlayerInput* p = ref.Get();
    if (!p || !p->actions() || !p->inputIsActive()) continue;
    InputActionMap* map = p->actions()->FindActionMap(actionsMap);
    if (!map || !map->enabled()) continue;
    const unsigned long long key = p->GetId().Packed();
    Held h = held_.count(key) ? held_[key] : Held{};
    if (InputAction* move = map->FindAction(moveAction)) {
      const Vector2 v = move->ReadValue<Vector2>();
      const MoveDirection dir = DirectionOf(v, moveDeadzone);
      if (dir == MoveDirection::None) {
        h = Held{};
      } else if (dir != h.dir) {
        // A new direction moves at once and then waits the long delay. With 0.5 and 0.1, a push at
        // 10.0 s moves at 10.0, 10.5, 10.6 and so on, as frames allow.
        h.dir = dir, h.next = now + moveRepeatDelay;
        SendMove(es, v, dir);
      } else if (now >= h.next) {
        // Counted from now, not from the missed due time, so a slow frame sends one move instead
        // of a burst.
        h.next = now + moveRepeatRate;
        SendMove(es, v, dir);
      }
    }
    seen[key] = h;
    // The hold timers above keep running while navigation is off; SendMove makes the same check
    // for moves.
    if (!es.sendNavigationEvents) continue;
    if (InputAction* submit = map->FindAction(submitAction); submit && submit->WasPressedThisFrame()) {
      BaseEventData data = es.MakeEventData();
      EventSystem::Execute<ISubmitHandler>(es.currentSelectedGameObject(), [&](ISubmitHandler& s) { s.OnSubmit(data); });
    }
    // The selection is looked up again here, so a cancel in the same frame goes to whatever the
    // submit left selected.
    if (InputAction* cancel = map->FindAction(cancelAction); cancel && cancel->WasPressedThisFrame()) {
      BaseEventData data = es.MakeEventData();
      EventSystem::Execute<ICancelHandler>(es.currentSelectedGameObject(), [&](ICancelHandler& c) { c.OnCancel(data); });
    }
  }
  held_ = std::move(seen);
}

namespace {
// An enabled component with an enter, click or down handler makes an object a target. Exit or up
// handlers alone do not, so such an object lets the pointer through to what lies behind.
bool HasPointerHandler(const GameObject& go) {
  for (auto& c : go.components()) {
    Component* x = c.get();
    if (!x->IsEnabled()) continue;
    if (dynamic_cast<IPointerEnterHandler*>(x) || dynamic_cast<IPointerClickHandler*>(x) ||
        dynamic_cast<IPointerDownHandler*>(x))
      return true;
  }
  return false;
}
}  // namespace

GameObject* UiInputModule::RaycastAt(Vector2 position) const {
  GameObject* best = nullptr;
  int bestOrder = 0;
  for (Canvas* canvas : world()->FindObjectsOfType<Canvas>()) {
    if (!canvas->isRootCanvas() || !canvas->IsEnabled()) continue;
    const float scale = canvas->scaleFactor();
    const int order = canvas->sortingOrder;
    // Later elements in the tree draw on top: the last hit wins within a canvas.
    std::function<void(GameObject*)> visit = [&](GameObject* go) {
      if (!go->activeInHierarchy()) return;
      // Returning here skips the whole subtree, so children of a faded-out or non-interactable
      // element cannot be hit either.
      if (CanvasGroup::EffectiveAlpha(go) <= 0.f || !CanvasGroup::IsInteractable(go)) return;
      if (HasPointerHandler(*go))
        if (auto* rt = go->GetComponent<RectTransform>()) {
          const Rect r = rt->CanvasRect();
          // Canvas units become pixels: at scale 2, a rect at (10, 20) sized 100 by 50 covers (20,
          // 40) sized 200 by 100.
          const Rect px(r.x * scale, r.y * scale, r.width * scale, r.height * scale);
          // The comparison must accept equal orders: that lets a later element replace an earlier
          // one in the same canvas. Between canvases of equal order, the one visited later wins.
          if (px.Contains(position) && (!best || order >= bestOrder)) best = go, bestOrder = order;
        }
      for (int i = 0; i < go->transform()->childCount(); ++i) visit(go->transform()->GetChild(i)->gameObject());
    };
    visit(canvas->gameObject());
  }
  return best;
}

void UiInputModule::ProcessPointer(EventSystem& es, Mouse& mouse) {
  // An unused mouse points nowhere: no hover from a pointer nobody moved.
  if (mouse.lastUpdateTime() <= 0) return;
  InputControl* pos = mouse.GetControl("position");
  InputControl* left = mouse.GetControl("leftButton");
  if (!pos || !left) return;
  Vector2 p = pos->ReadVector2();
  // Mouse positions count down from the top; canvases count up from the bottom.
  float screenH = 720;
  // The first root canvas supplies the height, with 720 as the fallback. At a height of 1080, a
  // mouse y of 100 becomes 980.
  for (Canvas* c : world()->FindObjectsOfType<Canvas>())
    if (c->isRootCanvas()) {
      screenH = c->screenSize().y;
      break;
    }
  const Vector2 at{p.x, screenH - p.y};
  PointerEventData data;
  data.eventSystem = &es;
  data.position = at;
  data.button = PointerEventData::InputButton::Left;

  GameObject* under = RaycastAt(at);
  // The old element gets its exit before the new one gets its enter. An old element that no longer
  // exists resolves to null and gets no exit.
  if (under != hovered_.Get()) {
    if (GameObject* old = hovered_.Get())
      EventSystem::Execute<IPointerExitHandler>(old, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    hovered_ = Ref<GameObject>(under);
    data.pointerEnter = under;
    if (under) EventSystem::Execute<IPointerEnterHandler>(under, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
  }
  const bool down = left->IsPressed();
  if (down && !mouseWasDown_) {
    // Remembered even when null, so a press that began on empty space cannot become a click on an
    // element reached later.
    pressed_ = Ref<GameObject>(under);
    data.pointerPress = under;
    if (under) EventSystem::Execute<IPointerDownHandler>(under, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
  } else if (!down && mouseWasDown_) {
    GameObject* press = pressed_.Get();
    data.pointerPress = press;
    // The release goes to the element that was pressed, even if the pointer has left it. The click
    // follows only when the pointer is still over that element.
    if (press) EventSystem::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    if (press && press == under)
      EventSystem::Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    pressed_.Reset();
  }
  mouseWasDown_ = down;
  lastMouse_ = p;
}

}  // namespace Engine
