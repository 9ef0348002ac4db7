/*
 * Turns the input system's action callbacks into moves and flags on a Controller. Start hooks the
 * PlayerInput on the same object; each callback is then filtered to the "Gameplay" map, copied
 * into an ActionContext and sent by Dispatch to the handler for its action name. Stick and button
 * handlers feed the controller's move buffer, the left and right handlers set running flags, and
 * the rest deal with the pause menu, any-button input and graphics. Moves get through only after
 * SetController has supplied a controller and while the object is in a build scene.
 */
#include "game/character/InputController.h"

#include "engine/core/ClassRegistry.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputDevice.h"
#include "engine/input/PlayerInput.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/time/Time.h"
#include "game/character/CharacterServices.h"
#include "game/character/Controller.h"

namespace Core::Character {

ENGINE_REGISTER_CLASS(InputController, "Core.Character.InputController");

Controller* InputController::controller() const { return controller_.Get(); }

Engine::PlayerInput* InputController::playerInput() const { return playerInput_.Get(); }

// Without a PlayerInput beside it, the component stays unhooked and receives no callbacks. The
// controller ID is read once from the first device and keeps its earlier value when no device is
// paired yet.
void InputController::Start() {
  Engine::PlayerInput* p = GetComponent<Engine::PlayerInput>();
  playerInput_ = p;
  if (!p) return;
  if (!p->devices().empty()) controllerID = p->devices().front()->deviceId();
  relay_ = Engine::Callback<const Engine::CallbackContext&>(this, &InputController::OnActionTriggered,
                                                            "InputController.OnActionTriggered");
  // The callback is kept in a member because OnDestroy needs the same one to remove it.
  p->onActionTriggered.Add(relay_);
}

void InputController::OnDestroy() {
  // A copy made for Instantiate carries the original's hook until its own first frame.
  if (relay_.Target() != this) return;
  if (Engine::PlayerInput* p = playerInput_.Get()) p->onActionTriggered.Remove(relay_);
}

// With no player input the list is empty, so Gamepad finds nothing and returns null without a
// check of its own.
std::vector<Engine::InputDevice*> InputController::Devices() const {
  Engine::PlayerInput* p = playerInput_.Get();
  return p ? p->devices() : std::vector<Engine::InputDevice*>{};
}

Engine::Gamepad* InputController::Gamepad() const {
  for (Engine::InputDevice* d : Devices())
    if (auto* pad = dynamic_cast<Engine::Gamepad*>(d)) return pad;
  return nullptr;
}

void InputController::OnActionTriggered(const Engine::CallbackContext& ctx) {
  // Actions of other maps stop here, even when they share a name with a gameplay action.
  if (!ctx.action || !ctx.action->actionMap() || ctx.action->actionMap()->name() != "Gameplay") return;
  ActionContext c;
  // Translated case by case, so the two enums need not share numeric values.
  switch (ctx.phase) {
    case Engine::InputActionPhase::Disabled: c.phase = ActionPhase::Disabled; break;
    case Engine::InputActionPhase::Waiting: c.phase = ActionPhase::Waiting; break;
    case Engine::InputActionPhase::Started: c.phase = ActionPhase::Started; break;
    case Engine::InputActionPhase::Performed: c.phase = ActionPhase::Performed; break;
    case Engine::InputActionPhase::Canceled: c.phase = ActionPhase::Canceled; break;
  }
  c.vector = ctx.ReadValue<Engine::Vector2>();
  if (Engine::InputDevice* d = ctx.device()) {
    c.fromTouchScreen = dynamic_cast<Engine::Touchscreen*>(d) != nullptr;
    // The on-screen controls' pad is the one device the game makes itself.
    c.fromVirtualPad = d->description().interfaceName == "Virtual";
  }
  Dispatch(ctx.action->name(), c);
}

// Links both sides, since the controller is also given a pointer back to this object. Passing null
// detaches this side, after which PassesMoveGuards turns every move away.
void InputController::SetController(Controller* ctr) {
  controller_ = ctr;
  if (ctr) ctr->SetPlayerController(this);
}

// An object without a scene, or in a scene whose build index is -1, does not count as being in a
// build scene.
bool InputController::InBuildScene() const {
  auto* go = gameObject();
  return go && go->scene() && go->scene()->buildIndex() != -1;
}

// Passing guarantees a non-null controller, which the callers then use unchecked. Started is
// turned away so that a press which reports Started and then Performed is entered once; Canceled
// passes because it carries the release.
bool InputController::PassesMoveGuards(const ActionContext& ctx) const {
  if (!controller()) return false;
  if (!InBuildScene()) return false;
  return ctx.phase == ActionPhase::Performed || ctx.phase == ActionPhase::Canceled;
}

// A release is handled as a zero direction, whatever vector came with it. Under the mirror camera
// only x changes sign, so (0.8, 0.2) becomes (-0.8, 0.2).
void InputController::Movement(const ActionContext& ctx) {
  if (!PassesMoveGuards(ctx) || CharacterServices::ZombieBowling) return;
  Controller* c = controller();
  Engine::Vector2 value = ctx.phase == ActionPhase::Performed ? ctx.vector : Engine::Vector2::zero();
  if (CharacterServices::IsMirrorCameraOn(this)) value.x = -value.x;

  // Stick values on consecutive frames replace the newest stick move instead of filling the
  // buffer. Only a direction is replaced: a button pressed on the frame before keeps its move.
  float age = 0;
  MoveInstance last = c->LastMove(0, age);
  // The limit is on the squared length, so a stick shorter than about 0.00001 counts as centred. A
  // centred stick never replaces the previous direction, which keeps a release as a separate step
  // in the buffer.
  const bool nonZero = value.sqrMagnitude() >= 1e-10f;
  // One and a half frames separates the previous frame from older ones. At 60 frames per second
  // the limit is 0.025 s: a move 0.017 s old is replaced, one 0.033 s old stays. An age of zero,
  // meaning the same frame, is not replaced either.
  if (age > 0 && age < 1.5f * Engine::Time::deltaTime() && last.time > 0 && nonZero &&
      last.Type() == MoveType::Direction) {
    c->ClearLastMove(1);
    // Clearing changes which move is newest, so it must be read again before the comparison below.
    last = c->LastMove(0, age);
  }
  const MoveVectorValue wanted(MoveType::Direction, value);
  // When the newest move already matches the wanted one, only the live direction is refreshed and
  // no second entry is made.
  if (last.HasSameMoveObject(wanted))
    c->direction = value;
  else
    c->AddDirection(value, false);
}

// Performed is passed on as true and Canceled as false, so the controller hears of both press and
// release. During zombie bowling the button is dropped unless bowlingToo is set.
void InputController::Button(int moveType, const ActionContext& ctx, bool bowlingToo) {
  if (!PassesMoveGuards(ctx)) return;
  if (CharacterServices::ZombieBowling && !bowlingToo) return;
  controller()->AddMove(static_cast<MoveType>(moveType), ctx.phase == ActionPhase::Performed, false);
}

// Does not go through Button because A has a meaning of its own in zombie bowling: it sets a flag
// there instead of adding a move. The guards still run first, so the controller is known to exist.
void InputController::APress(const ActionContext& ctx) {
  if (!PassesMoveGuards(ctx)) return;
  if (CharacterServices::ZombieBowling) {
    controller()->APressed = true;  // the bowling game throws on press and release alike
    return;
  }
  controller()->AddMove(MoveType::A, ctx.phase == ActionPhase::Performed, false);
}

// The buttons from here to RunPress are ignored during zombie bowling.
void InputController::BPress(const ActionContext& ctx) { Button(int(MoveType::B), ctx, false); }
void InputController::JumpPress(const ActionContext& ctx) { Button(int(MoveType::Jump), ctx, false); }
void InputController::JumpAttackPress(const ActionContext& ctx) { Button(int(MoveType::JumpAttack), ctx, false); }
void InputController::GuardPress(const ActionContext& ctx) { Button(int(MoveType::Block), ctx, false); }
void InputController::TauntPress(const ActionContext& ctx) { Button(int(MoveType::Taunt), ctx, false); }
void InputController::RunPress(const ActionContext& ctx) { Button(int(MoveType::Run), ctx, false); }
// The four bot combos pass true and so still work during zombie bowling.
void InputController::BotCombo1Press(const ActionContext& ctx) { Button(int(MoveType::BotCombo1), ctx, true); }
void InputController::BotCombo2Press(const ActionContext& ctx) { Button(int(MoveType::BotCombo2), ctx, true); }
void InputController::BotCombo3Press(const ActionContext& ctx) { Button(int(MoveType::BotCombo3), ctx, true); }
void InputController::BotCombo4Press(const ActionContext& ctx) { Button(int(MoveType::BotCombo4), ctx, true); }

// Skips PassesMoveGuards, so Started already switches the flag on, and any phase other than
// Started or Performed switches it off. With the mirror camera the left flag is set instead,
// matching the flipped x in Movement.
void InputController::RightDirection(const ActionContext& ctx) {
  Controller* c = controller();
  IRunningHandler* h = c ? c->Running() : nullptr;
  if (!h) return;
  const bool on = ctx.phase == ActionPhase::Started || ctx.phase == ActionPhase::Performed;
  if (CharacterServices::IsMirrorCameraOn(this))
    h->SetIsLeftDirection(on);
  else
    h->SetIsRightDirection(on);
}

void InputController::LeftDirection(const ActionContext& ctx) {
  Controller* c = controller();
  IRunningHandler* h = c ? c->Running() : nullptr;
  if (!h) return;
  const bool on = ctx.phase == ActionPhase::Started || ctx.phase == ActionPhase::Performed;
  if (CharacterServices::IsMirrorCameraOn(this))
    h->SetIsRightDirection(on);
  else
    h->SetIsLeftDirection(on);
}

// Lets only a completed press through, then calls the overload without arguments, which does the
// opening.
void InputController::OpenPauseMenu(const ActionContext& ctx) {
  if (!InBuildScene() || ctx.phase != ActionPhase::Performed) return;
  OpenPauseMenu();
}

// While the pause menu is active, touches are dropped but other devices, the virtual pad included,
// still report. The listener is optional; its argument is true for touch or the on-screen pad and
// false for the rest.
void InputController::OnAnyButton(const ActionContext& ctx) {
  if (!InBuildScene() || ctx.phase != ActionPhase::Performed) return;
  if (ctx.fromTouchScreen && CharacterServices::IsPauseMenuActive(this)) return;
  if (onAnyInput) onAnyInput(ctx.fromTouchScreen || ctx.fromVirtualPad);
}

// Names must match exactly, including case. The result says whether the name has a handler, not
// whether that handler acted: a button rejected by its guards still returns true.
bool InputController::Dispatch(const std::string& actionName, const ActionContext& ctx) {
  using Handler = void (InputController::*)(const ActionContext&);
  // Built once and shared by all instances, which works because it holds member pointers and not
  // objects. OpenPauseMenu has two overloads, so its entry needs the cast to pick the one taking a
  // context.
  static const std::pair<const char*, Handler> table[] = {
      {"Movement", &InputController::Movement},
      {"Attack", &InputController::APress},
      {"AttackB", &InputController::BPress},
      {"Jump", &InputController::JumpPress},
      {"JumpAttack", &InputController::JumpAttackPress},
      {"Guard", &InputController::GuardPress},
      {"Taunt", &InputController::TauntPress},
      {"Sprint", &InputController::RunPress},
      {"BC1", &InputController::BotCombo1Press},
      {"BC2", &InputController::BotCombo2Press},
      {"BC3", &InputController::BotCombo3Press},
      {"BC4", &InputController::BotCombo4Press},
      {"RightDirection", &InputController::RightDirection},
      {"LeftDirection", &InputController::LeftDirection},
      {"Pause", static_cast<Handler>(&InputController::OpenPauseMenu)},
      {"AnyButtonGameplay", &InputController::OnAnyButton},
      {"SwitchGraphics", &InputController::OnRetroGraphicsToggle},
  };
  for (auto& [name, fn] : table)
    if (actionName == name) {
      (this->*fn)(ctx);
      return true;
    }
  return false;
}

}  // namespace Core::Character
