/*
 * Turns SDL events into state changes queued on the input system, and device arrivals and
 * departures into added and removed input devices. Install starts the SDL subsystems, adds a
 * keyboard and a mouse, and subscribes OnEvent to the world's event pump, which from then on
 * drives the work. Game controllers and plain joysticks share one table keyed by SDL's instance
 * id, the id their later events carry. The destructor stops the motors, closes the handles still
 * open and gives the subsystems back.
 */
#include "engine/platform/SdlInputBackend.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/detail/SdlEventPump.h"
#include "engine/scene/World.h"

namespace Engine {
namespace {

// Goes by scancode, the key's physical place, so a name stays with the same key whatever layout
// the user types in. The table is built once, at the first call. A key not in it gives null, and
// OnEvent then queues nothing.
const char* KeyName(SDL_Scancode s) {
  static const std::unordered_map<int, const char*> map = [] {
    std::unordered_map<int, const char*> m;
    static const char* letters[] = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m",
                                    "n", "o", "p", "q", "r", "s", "t", "u", "v", "w", "x", "y", "z"};
    // SDL numbers these scancodes in a row, so an offset is enough: i = 2 is SDL_SCANCODE_C and
    // takes "c".
    for (int i = 0; i < 26; ++i) m[SDL_SCANCODE_A + i] = letters[i];
    // Zero comes last because SDL places its scancode after 9, not before 1; sorting this list
    // would shift every digit. The keypad list below follows the same order.
    static const char* digits[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
    for (int i = 0; i < 10; ++i) m[SDL_SCANCODE_1 + i] = digits[i];
    static const char* fkeys[] = {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f10", "f11", "f12"};
    for (int i = 0; i < 12; ++i) m[SDL_SCANCODE_F1 + i] = fkeys[i];
    static const char* pad[] = {"numpad1", "numpad2", "numpad3", "numpad4", "numpad5",
                                "numpad6", "numpad7", "numpad8", "numpad9", "numpad0"};
    for (int i = 0; i < 10; ++i) m[SDL_SCANCODE_KP_1 + i] = pad[i];
    m[SDL_SCANCODE_SPACE] = "space";
    m[SDL_SCANCODE_RETURN] = "enter";
    m[SDL_SCANCODE_KP_ENTER] = "numpadEnter";
    m[SDL_SCANCODE_TAB] = "tab";
    m[SDL_SCANCODE_GRAVE] = "backquote";
    m[SDL_SCANCODE_APOSTROPHE] = "quote";
    m[SDL_SCANCODE_SEMICOLON] = "semicolon";
    m[SDL_SCANCODE_COMMA] = "comma";
    m[SDL_SCANCODE_PERIOD] = "period";
    m[SDL_SCANCODE_SLASH] = "slash";
    m[SDL_SCANCODE_BACKSLASH] = "backslash";
    m[SDL_SCANCODE_LEFTBRACKET] = "leftBracket";
    m[SDL_SCANCODE_RIGHTBRACKET] = "rightBracket";
    m[SDL_SCANCODE_MINUS] = "minus";
    m[SDL_SCANCODE_EQUALS] = "equals";
    m[SDL_SCANCODE_LEFT] = "leftArrow";
    m[SDL_SCANCODE_RIGHT] = "rightArrow";
    m[SDL_SCANCODE_UP] = "upArrow";
    m[SDL_SCANCODE_DOWN] = "downArrow";
    m[SDL_SCANCODE_ESCAPE] = "escape";
    m[SDL_SCANCODE_BACKSPACE] = "backspace";
    m[SDL_SCANCODE_LSHIFT] = "leftShift";
    m[SDL_SCANCODE_RSHIFT] = "rightShift";
    m[SDL_SCANCODE_LCTRL] = "leftCtrl";
    m[SDL_SCANCODE_RCTRL] = "rightCtrl";
    m[SDL_SCANCODE_LALT] = "leftAlt";
    m[SDL_SCANCODE_RALT] = "rightAlt";
    m[SDL_SCANCODE_DELETE] = "delete";
    m[SDL_SCANCODE_HOME] = "home";
    m[SDL_SCANCODE_END] = "end";
    m[SDL_SCANCODE_PAGEUP] = "pageUp";
    m[SDL_SCANCODE_PAGEDOWN] = "pageDown";
    m[SDL_SCANCODE_INSERT] = "insert";
    return m;
  }();
  auto it = map.find(s);
  return it == map.end() ? nullptr : it->second;
}

// Face buttons are named by their place on an Xbox-style pad, where A is the lowest. Buttons
// without a case give null, and OnEvent skips them.
const char* ButtonName(int b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_A: return "buttonSouth";
    case SDL_CONTROLLER_BUTTON_B: return "buttonEast";
    case SDL_CONTROLLER_BUTTON_X: return "buttonWest";
    case SDL_CONTROLLER_BUTTON_Y: return "buttonNorth";
    case SDL_CONTROLLER_BUTTON_BACK: return "select";
    case SDL_CONTROLLER_BUTTON_START: return "start";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return "leftStickPress";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return "rightStickPress";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return "leftShoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return "rightShoulder";
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return "dpad/up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "dpad/down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "dpad/left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "dpad/right";
    default: return nullptr;
  }
}

// The negative side of the range is one step longer: -32768 / 32767 falls just below -1, and the
// clamp brings it back to -1. No dead zone is applied here.
float Axis(Sint16 v) { return std::clamp(v / 32767.f, -1.f, 1.f); }

// Device names tell the pad family the way the game's icon choice reads them; the product
// name SDL reports stays in the description.
std::string PadName(SDL_GameController* gc) {
  switch (SDL_GameControllerGetType(gc)) {
    case SDL_CONTROLLER_TYPE_PS3:
    case SDL_CONTROLLER_TYPE_PS4: return "DualShock4Gamepad";
    case SDL_CONTROLLER_TYPE_PS5: return "DualSenseGamepad";
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_LEFT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_RIGHT:
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_JOYCON_PAIR: return "SwitchProController";
    case SDL_CONTROLLER_TYPE_XBOX360:
    case SDL_CONTROLLER_TYPE_XBOXONE: return "XInputController";
    default: return "Gamepad";
  }
}

// Builds "sdl:<guid>:<name>:<index>", with an empty name part when SDL reports none. Both callers
// pass index 0 and cut it off again to get the prefix that equal pads share.
std::string Identity(SDL_JoystickGUID guid, const char* name, int index) {
  char text[64];
  // The GUID text is 32 hex digits and a terminator, so the buffer has room to spare.
  SDL_JoystickGetGUIDString(guid, text, sizeof text);
  // Same product plugged twice: the index among equal pads keeps them apart.
  return std::string("sdl:") + text + ":" + (name ? name : "") + ":" + std::to_string(index);
}

}  // namespace

// The devices are handed over to the input system and kept here as plain pointers, while the SDL
// handles in the table are this struct's to close.
struct SdlInputBackend::Impl {
  World* world = nullptr;
  InputSystem* input = nullptr;
  int listener = 0;
  Keyboard* keyboard = nullptr;
  Mouse* mouse = nullptr;
  Touchscreen* touch = nullptr;
  // Just one of controller and joystick is set. That tells Close which handle to close, and lets
  // OnEvent ignore raw joystick events from a pad that is opened as a controller.
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_Joystick* joystick = nullptr;
    InputDevice* device = nullptr;
  };
  std::unordered_map<SDL_JoystickID, Pad> pads;

  // The count serves as the index of the next equal pad: 0 when none is open, 1 when one is. The
  // prefix ends in a colon, so a name that merely begins like another does not match.
  int SameIdentityCount(const std::string& prefix) const {
    int n = 0;
    for (auto& [id, p] : pads)
      if (p.device && p.device->identity().rfind(prefix, 0) == 0) ++n;
    return n;
  }

  // Takes SDL's device index, which is only good for opening; device indices shift as pads come
  // and go, so the table uses the instance id instead.
  void OpenController(int index) {
    SDL_GameController* gc = SDL_GameControllerOpen(index);
    if (!gc) {
      Log::Warning("Input: cannot open game controller {}: {}", index, SDL_GetError());
      return;
    }
    SDL_Joystick* js = SDL_GameControllerGetJoystick(gc);
    const SDL_JoystickID id = SDL_JoystickInstanceID(js);
    // Opening a controller that is already open returns the same handle with its reference count
    // raised, so this close gives back only the extra reference.
    if (pads.count(id)) {
      SDL_GameControllerClose(gc);
      return;
    }
    const char* name = SDL_GameControllerName(gc);
    std::string product = name ? name : "Gamepad";
    InputDeviceDescription desc{product, {}, "SDL", "Gamepad"};
    auto pad = std::make_unique<Gamepad>(PadName(gc), desc);
    // The hook holds the raw handle, so it has to be cleared before that handle is closed, as
    // Close and the destructor do. Strengths from 0 to 1 are scaled to SDL's 16 bits: 0.5 becomes
    // 32767.
    pad->motorHook = [gc](float low, float high) {
      // long duration: the motors run until the game changes or resets them
      SDL_GameControllerRumble(gc, static_cast<Uint16>(low * 0xFFFF), static_cast<Uint16>(high * 0xFFFF),
                               (low > 0 || high > 0) ? 60000 : 0);
    };
    std::string prefix = Identity(SDL_JoystickGetGUID(js), name, 0);
    // Drops the index but keeps the last colon: "sdl:G:Pad:0" becomes "sdl:G:Pad:", and with one
    // such pad already open the new identity is "sdl:G:Pad:1". Searching from the end keeps this
    // right for product names that contain colons.
    prefix.resize(prefix.rfind(':') + 1);
    const std::string identity = prefix + std::to_string(SameIdentityCount(prefix));
    // The pointer is empty after this move, so the code below works on the returned device.
    InputDevice* d = input->AddDevice(std::move(pad), identity);
    if (auto* g = dynamic_cast<Gamepad*>(d))  // a reconnected pad gets the new handle
      g->motorHook = [gc](float low, float high) {
        SDL_GameControllerRumble(gc, static_cast<Uint16>(low * 0xFFFF), static_cast<Uint16>(high * 0xFFFF),
                                 (low > 0 || high > 0) ? 60000 : 0);
      };
    // The joystick field stays null although js is known: that handle belongs to the controller
    // and closes with it.
    pads[id] = {gc, nullptr, d};
    Log::Info("Input: device added: {} ({})", d->description().product, d->name());
  }

  // SDL announces a game controller as a joystick too, so without the first check one pad would be
  // opened by both paths.
  void OpenJoystick(int index) {
    if (SDL_IsGameController(index)) return;  // handled as a controller
    SDL_Joystick* js = SDL_JoystickOpen(index);
    if (!js) {
      Log::Warning("Input: cannot open joystick {}: {}", index, SDL_GetError());
      return;
    }
    const SDL_JoystickID id = SDL_JoystickInstanceID(js);
    // As with controllers, a second open only raised the reference count, and the close undoes
    // that.
    if (pads.count(id)) {
      SDL_JoystickClose(js);
      return;
    }
    const char* name = SDL_JoystickName(js);
    std::string product = name ? name : "Joystick";
    InputDeviceDescription desc{product, {}, "SDL", {}};
    // At least 12 buttons are declared: a stick reporting 4 gets 12, one reporting 16 keeps 16.
    const int buttons = std::max(12, SDL_JoystickNumButtons(js));
    auto joy = std::make_unique<Joystick>(product, desc, "HID::" + product, buttons);
    std::string prefix = Identity(SDL_JoystickGetGUID(js), name, 0);
    prefix.resize(prefix.rfind(':') + 1);
    InputDevice* d = input->AddDevice(std::move(joy), prefix + std::to_string(SameIdentityCount(prefix)));
    pads[id] = {nullptr, js, d};
    Log::Info("Input: device added: {} (joystick)", d->description().product);
  }

  // Does nothing for an id that is not in the table, so a repeated removal is harmless.
  void Close(SDL_JoystickID id) {
    auto it = pads.find(id);
    if (it == pads.end()) return;
    // Copied because erasing the entry would leave a reference dangling, and the handles are still
    // needed below.
    Pad p = it->second;
    pads.erase(it);
    // Cut the motor hook first, so that nothing can reach the handle through the device once it is
    // closed. The log line likewise has to come before RemoveDevice, since it reads the device.
    if (auto* g = dynamic_cast<Gamepad*>(p.device)) g->motorHook = nullptr;
    Log::Info("Input: device removed: {} ({})", p.device->description().product, p.device->name());
    input->RemoveDevice(p.device);
    if (p.controller) SDL_GameControllerClose(p.controller);
    if (p.joystick) SDL_JoystickClose(p.joystick);
  }

  InputDevice* DeviceOf(SDL_JoystickID id) {
    auto it = pads.find(id);
    return it == pads.end() ? nullptr : it->second.device;
  }

  // Adds the touch screen at most once. Install calls this if SDL already lists a touch device,
  // and finger events call it again because some platforms report one only after it has been used.
  void EnsureTouch() {
    if (touch) return;
    touch = static_cast<Touchscreen*>(
        input->AddDevice(std::make_unique<Touchscreen>("Touchscreen", InputDeviceDescription{"Touchscreen", {}, "SDL", {}}),
                         "sdl:touch"));
    Log::Info("Input: device added: {} (touch screen)", touch->name());
  }

  void OnEvent(const SDL_Event& e) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        // SDL repeats key-down while a key is held; the state is already 1, so repeats are
        // dropped.
        if (e.key.repeat) break;
        if (const char* k = KeyName(e.key.keysym.scancode))
          input->QueueStateEvent(keyboard, k, e.type == SDL_KEYDOWN ? 1.f : 0.f);
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        // SDL also makes mouse events out of touches and marks them with this id. The finger
        // events below cover those touches, so passing these on would report each one twice.
        if (e.button.which == SDL_TOUCH_MOUSEID) break;
        const char* b = e.button.button == SDL_BUTTON_LEFT    ? "leftButton"
                        : e.button.button == SDL_BUTTON_RIGHT ? "rightButton"
                        : e.button.button == SDL_BUTTON_MIDDLE ? "middleButton"
                                                               : nullptr;
        if (b) input->QueueStateEvent(mouse, b, e.type == SDL_MOUSEBUTTONDOWN ? 1.f : 0.f);
        break;
      }
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        input->QueueStateEvent(mouse, "position", Vector2{static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)});
        break;
      // The same field means different things: a device index when a controller is added, an
      // instance id when one is removed. The joystick events below follow the same rule.
      case SDL_CONTROLLERDEVICEADDED: OpenController(e.cdevice.which); break;
      case SDL_CONTROLLERDEVICEREMOVED: Close(e.cdevice.which); break;
      case SDL_JOYDEVICEADDED: OpenJoystick(e.jdevice.which); break;
      case SDL_JOYDEVICEREMOVED:
        // This event also arrives for pads opened as controllers; those are left to the controller
        // removal event.
        if (auto it = pads.find(e.jdevice.which); it != pads.end() && it->second.joystick) Close(e.jdevice.which);
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (const char* b = ButtonName(e.cbutton.button))
          input->QueueStateEvent(DeviceOf(e.cbutton.which), b, e.type == SDL_CONTROLLERBUTTONDOWN ? 1.f : 0.f);
        break;
      case SDL_CONTROLLERAXISMOTION: {
        InputDevice* d = DeviceOf(e.caxis.which);
        if (!d) break;
        const float v = Axis(e.caxis.value);
        switch (e.caxis.axis) {
          // SDL's y grows downwards; ours grows upwards
          case SDL_CONTROLLER_AXIS_LEFTX: input->QueueStateEvent(d, "leftStick/x", v); break;
          // A stick pushed fully up reads -32768, which Axis turns into -1 and the sign change
          // into 1.
          case SDL_CONTROLLER_AXIS_LEFTY: input->QueueStateEvent(d, "leftStick/y", -v); break;
          case SDL_CONTROLLER_AXIS_RIGHTX: input->QueueStateEvent(d, "rightStick/x", v); break;
          case SDL_CONTROLLER_AXIS_RIGHTY: input->QueueStateEvent(d, "rightStick/y", -v); break;
          // SDL reports triggers from 0 at rest to 32767 when fully pulled, so the lower half of
          // the range is cut off.
          case SDL_CONTROLLER_AXIS_TRIGGERLEFT: input->QueueStateEvent(d, "leftTrigger", std::max(0.f, v)); break;
          case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: input->QueueStateEvent(d, "rightTrigger", std::max(0.f, v)); break;
          default: break;
        }
        break;
      }
      case SDL_JOYBUTTONDOWN:
      case SDL_JOYBUTTONUP: {
        auto it = pads.find(e.jbutton.which);
        // A controller also sends raw joystick events. Without this check its buttons would be
        // queued a second time under joystick names; the axis and hat cases check for the same
        // reason.
        if (it == pads.end() || !it->second.joystick) break;
        const float v = e.type == SDL_JOYBUTTONDOWN ? 1.f : 0.f;
        // HID numbering starts at 1; the first button is also the trigger
        const int n = e.jbutton.button + 1;
        // SDL's button 0 becomes "trigger" and button 1 becomes "button2"; there is no "button1".
        input->QueueStateEvent(it->second.device, n == 1 ? std::string("trigger") : "button" + std::to_string(n), v);
        break;
      }
      case SDL_JOYAXISMOTION: {
        auto it = pads.find(e.jaxis.which);
        if (it == pads.end() || !it->second.joystick) break;
        // Only the first two axes are used, as the stick's x and y; further ones, such as a
        // throttle, are ignored.
        if (e.jaxis.axis == 0) input->QueueStateEvent(it->second.device, "stick/x", Axis(e.jaxis.value));
        if (e.jaxis.axis == 1) input->QueueStateEvent(it->second.device, "stick/y", -Axis(e.jaxis.value));
        break;
      }
      case SDL_JOYHATMOTION: {
        auto it = pads.find(e.jhat.which);
        if (it == pads.end() || !it->second.joystick || e.jhat.hat != 0) break;
        InputDevice* d = it->second.device;
        // The value is a set of bits, and a diagonal sets two: up-right queues 1 for up and right.
        // All four directions are sent on each change so that those let go return to 0.
        input->QueueStateEvent(d, "hat/up", (e.jhat.value & SDL_HAT_UP) ? 1.f : 0.f);
        input->QueueStateEvent(d, "hat/down", (e.jhat.value & SDL_HAT_DOWN) ? 1.f : 0.f);
        input->QueueStateEvent(d, "hat/left", (e.jhat.value & SDL_HAT_LEFT) ? 1.f : 0.f);
        input->QueueStateEvent(d, "hat/right", (e.jhat.value & SDL_HAT_RIGHT) ? 1.f : 0.f);
        break;
      }
      case SDL_FINGERDOWN:
      case SDL_FINGERUP:
      case SDL_FINGERMOTION: {
        EnsureTouch();
        TouchState t;
        t.touchId = static_cast<int>(e.tfinger.fingerId);
        // SDL gives finger positions as fractions of the window from its top left. In an 800 by
        // 600 window, (0.25, 0.25) becomes (200, 450). If the window is not found the size stays
        // 0, and so does the position.
        int w = 0, h = 0;
        if (SDL_Window* win = SDL_GetWindowFromID(e.tfinger.windowID)) SDL_GetWindowSize(win, &w, &h);
        // pixels, origin bottom-left
        t.position = {e.tfinger.x * static_cast<float>(w), (1.f - e.tfinger.y) * static_cast<float>(h)};
        t.phase = e.type == SDL_FINGERDOWN ? TouchPhase::Began : e.type == SDL_FINGERUP ? TouchPhase::Ended : TouchPhase::Moved;
        input->QueueStateEvent(touch, t);
        break;
      }
      default: break;
    }
  }
};

// Returns null, with no device or listener added, if SDL cannot start the subsystems. Otherwise
// the input system owns the backend and the returned pointer is only for looking.
SdlInputBackend* SdlInputBackend::Install(World& world) {
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS) != 0) {
    Log::Error("Input: SDL joystick and controller subsystems failed to start: {}", SDL_GetError());
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  impl->world = &world;
  impl->input = &InputSystem::Of(world);
  // The listener below captures this address. It stays valid when the unique_ptr moves into the
  // backend, because the Impl itself does not move.
  Impl* raw = impl.get();
  raw->keyboard = static_cast<Keyboard*>(
      raw->input->AddDevice(std::make_unique<Keyboard>("Keyboard", InputDeviceDescription{"Keyboard", {}, "SDL", {}}), "sdl:keyboard"));
  raw->mouse = static_cast<Mouse*>(
      raw->input->AddDevice(std::make_unique<Mouse>("Mouse", InputDeviceDescription{"Mouse", {}, "SDL", {}}), "sdl:mouse"));
  Log::Info("Input: device added: {} (keyboard)", raw->keyboard->name());
  Log::Info("Input: device added: {} (mouse)", raw->mouse->name());
  if (SDL_GetNumTouchDevices() > 0) raw->EnsureTouch();
  // Pads already plugged in also arrive as device-added events on the first pump.
  raw->listener = SdlEventPump::Of(world).AddListener([raw](const SDL_Event& e) { raw->OnEvent(e); });
  auto* backend = new SdlInputBackend(std::move(impl));
  raw->input->AddBackend(std::unique_ptr<InputBackend>(backend));
  return backend;
}

SdlInputBackend::SdlInputBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlInputBackend::~SdlInputBackend() {
  // Only the world's teardown destroys the backend; its event pump goes with it.
  for (auto& [id, p] : impl_->pads) {
    // The cast reads the device, so the input devices must still exist when the backend is
    // destroyed.
    if (auto* g = dynamic_cast<Gamepad*>(p.device)) {
      g->motorHook = nullptr;
      // Stops motors that may still be running from an earlier call, while the handle is still
      // open.
      if (p.controller) SDL_GameControllerRumble(p.controller, 0, 0, 0);
    }
    if (p.controller) SDL_GameControllerClose(p.controller);
    if (p.joystick) SDL_JoystickClose(p.joystick);
  }
  impl_->pads.clear();
  // SDL counts the starts of each subsystem, so this undoes only the one made in Install. It comes
  // after the closes, which need the subsystems running.
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER | SDL_INIT_EVENTS);
}

// Nothing to poll here: events have already been queued by OnEvent when the pump ran.
void SdlInputBackend::Update(InputSystem&) {}

}  // namespace Engine
