/*
 * Keeps the button icons in texts matched to the kind of input device in use. The current kind
 * lives in ControllerTypeSource, not here; SetupForPC sets it from the first device, and later a
 * press of the hint action leads through OnActionPerformed to OnInputDeviceChange. Whoever changes
 * the kind writes it to the source first and only then calls SetLocalizationAsset and Raise, as
 * both read it back from there. SetLocalizationAsset gives the matching icon set to the canvas
 * system and the listed texts, and Raise tells the listeners.
 */
#include "game/ui/ControllerIconsHandler.h"

#include <algorithm>

#include "engine/assets/SpriteAtlas.h"
#include "engine/core/ClassRegistry.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/input/PlayerInput.h"
#include "engine/scene/Messages.h"
#include "engine/scene/World.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/SpriteSet.h"
#include "engine/ui/Text.h"
#include "game/input/InputManager.h"

namespace UI {

ENGINE_REGISTER_CLASS(ControllerIconsHandler, "ControllerIconsHandler");
ENGINE_REGISTER_MESSAGE(ControllerIconsHandler, SetupForPC);
ENGINE_REGISTER_MESSAGE(ControllerIconsHandler, SetLocalizationAsset);

namespace {
// Must match the action's name in the input asset exactly; a map without it is passed over.
constexpr const char* kHintAction = "HintSwaper";

bool Contains(const std::string& lower, const char* word) { return lower.find(word) != std::string::npos; }

// The words looked for are ASCII; other bytes of a UTF-8 name stay as they are.
std::string AsciiLower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}
}  // namespace

void ControllerIconsHandler::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("tmpSettings", tmpSettings);
  v.Field("fontAssetXbox", fontAssetXbox);
  v.Field("fontAssetPS4", fontAssetPS4);
  v.Field("fontAssetPS5", fontAssetPS5);
  v.Field("fontAssetSwitch", fontAssetSwitch);
  v.Field("fontAssetSwitchSingle", fontAssetSwitchSingle);
  v.Field("fontAssetKeyboard", fontAssetKeyboard);
  v.Field("fontAssetSD", fontAssetSD);
  v.Field("fontAssetAndroid", fontAssetAndroid);
  v.Field("_textsToRefresh", _textsToRefresh);
  v.Field("cheatHintActive", cheatHintActive);
}

// Without a component, or with one outside a world, the current world is asked instead.
ControllerIconsHandler* ControllerIconsHandler::Of(const Engine::Component* near) {
  Engine::World* w = near && near->world() ? near->world() : Engine::World::Current();
  return w ? w->services().Get<ControllerIconsHandler>() : nullptr;
}

ControllerIconsHandler::ControllerType ControllerIconsHandler::DetermineControllerType(const Engine::InputDevice* device) {
  // Tested before the general gamepad branch, so a virtual pad counts as Mobile whatever its
  // display name says. A null device fails this cast and becomes Keyboard on the next line.
  if (dynamic_cast<const Engine::VirtualGamepad*>(device)) return ControllerType::Mobile;
  if (!device) return ControllerType::Keyboard;
  if (dynamic_cast<const Engine::Touchscreen*>(device)) return ControllerType::Mobile;
  if (dynamic_cast<const Engine::Gamepad*>(device)) {
    // The family is told by words in the display name, in any case: "DualSense Wireless
    // Controller" becomes PS5. A gamepad matching none of them gets the Xbox icons. SteamDeck and
    // SwitchSingle are not results of this method.
    const std::string name = AsciiLower(device->displayName());
    if (Contains(name, "dualshock")) return ControllerType::PS4;
    if (Contains(name, "dualsense")) return ControllerType::PS5;
    if (Contains(name, "switch") || Contains(name, "npad")) return ControllerType::Switch;
    return ControllerType::Xbox;
  }
  return ControllerType::Keyboard;
}

std::shared_ptr<Engine::SpriteSet> ControllerIconsHandler::IconSet(ControllerType type) {
  // One set per atlas, shared by every label that shows it.
  const std::shared_ptr<Engine::SpriteAtlas>* atlas = nullptr;
  switch (type) {
    case ControllerType::Xbox: atlas = &fontAssetXbox; break;
    case ControllerType::PS4: atlas = &fontAssetPS4; break;
    case ControllerType::PS5: atlas = &fontAssetPS5; break;
    case ControllerType::Switch: atlas = &fontAssetSwitch; break;
    case ControllerType::Keyboard: atlas = &fontAssetKeyboard; break;
    case ControllerType::SteamDeck: atlas = &fontAssetSD; break;
    case ControllerType::SwitchSingle: atlas = &fontAssetSwitchSingle; break;
    case ControllerType::Mobile: atlas = &fontAssetAndroid; break;
    case ControllerType::None: return nullptr;
  }
  // A kind without an atlas assigned has no set, and the caller gets null as for None.
  if (!atlas || !*atlas) return nullptr;
  // Sets are found by their atlas, not by kind, so two kinds with the same atlas share one set.
  for (const auto& s : state_.sets)
    if (s->atlas == *atlas) return s;
  state_.sets.push_back(Engine::SpriteSet::FromAtlas(**atlas));
  return state_.sets.back();
}

void ControllerIconsHandler::Awake() {
  // Provided first, so that Of finds this handler when listeners react to Raise.
  world()->services().Provide<ControllerIconsHandler>(this);
  SetLocalizationAsset();
  Raise();
}

void ControllerIconsHandler::Start() {
  // The handler watches the players' devices from the start of the run.
  SetupForPC();
}

void ControllerIconsHandler::OnDestroy() {
  // The hint callbacks are lambdas registered with this object as their target, so they are
  // removed by target from each map. Players destroyed in the meantime are skipped.
  for (const auto& ref : state_.subscribed)
    if (Engine::PlayerInput* p = ref.Get(); p && p->actions())
      for (const auto& map : p->actions()->actionMaps())
        if (Engine::InputAction* a = map->FindAction(kHintAction)) a->started.RemoveTarget(this);
  if (InputManager* im = world()->services().Get<InputManager>()) im->OnControllerJoined.RemoveTarget(this);
  world()->services().Withdraw<ControllerIconsHandler>(this);
}

void ControllerIconsHandler::Raise() {
  // The change event can be null, and then nobody is told.
  if (auto* change = Core::ControllerTypeSource::OnCurrentControllerTypeChange(this))
    change->Invoke(CurrentControllerType(this));
}

void ControllerIconsHandler::SetLocalizationAsset() {
  const ControllerType kind = CurrentControllerType(this);
  // With no kind known, the icons shown so far stay.
  if (kind == ControllerType::None) return;
  std::shared_ptr<Engine::SpriteSet> set = IconSet(kind);
  Engine::CanvasSystem::Of(*world()).SetDefaultSpriteAsset(set);
  ChangeDefaultSpriteAssetForTexts(set);
}

void ControllerIconsHandler::ChangeDefaultSpriteAssetForTexts(const std::shared_ptr<Engine::SpriteSet>& spriteAsset) {
  for (const Engine::Ref<Engine::Text>& ref : _textsToRefresh)
    if (Engine::Text* t = ref.Get()) {
      t->spriteAsset = spriteAsset;
      // Marks the text for a rebuild, since it was laid out with the old icons.
      t->SetAllDirty();
    }
}

// Duplicates are not checked: a text added twice is refreshed twice and needs two removals, as
// RemoveTextForRefreshing erases only the first match.
void ControllerIconsHandler::AddTextForRefreshing(Engine::Text* text) { _textsToRefresh.emplace_back(text); }

void ControllerIconsHandler::RemoveTextForRefreshing(Engine::Text* text) {
  auto it = std::find_if(_textsToRefresh.begin(), _textsToRefresh.end(),
                         [&](const Engine::Ref<Engine::Text>& r) { return r.Get() == text; });
  if (it != _textsToRefresh.end()) _textsToRefresh.erase(it);
}

void ControllerIconsHandler::OnInputDeviceChange(const Engine::InputDevice* device) {
  if (!device) return;
  const ControllerType kind = DetermineControllerType(device);
  // Kinds are compared, not devices, so changing from one Xbox pad to another does nothing. While
  // a cheat hint is active, device changes are ignored.
  if (kind == CurrentControllerType(this) || cheatHintActive) return;
  if (auto* source = Core::ControllerTypeSource::Of(this)) source->current = kind;
  SetLocalizationAsset();
  Raise();
}

void ControllerIconsHandler::SetupForPC() {
  const auto& devices = Engine::InputSystem::Of(*world()).devices();
  // The first device in the list decides, and with no device at all the kind is Keyboard.
  if (auto* source = Core::ControllerTypeSource::Of(this))
    source->current = DetermineControllerType(devices.empty() ? nullptr : devices.front());
  // This handler lives for the run and never wakes again with the next scene: the set of the
  // first kind is applied now, or a keyboard player would wait for a change to see icons.
  SetLocalizationAsset();
  InputManager* im = world()->services().Get<InputManager>();
  if (!im) return;
  // Walks a copy, so the loop stays valid even if the manager's list changes meanwhile.
  for (const auto& ref : std::vector<Engine::Ref<Engine::PlayerInput>>(im->playerInputs))
    if (Engine::PlayerInput* p = ref.Get()) SubscribeAllActionsFor(p);
  // The flag keeps a repeated call from listening to joins twice, which would subscribe each new
  // player twice.
  if (!state_.joinedListening) {
    im->OnControllerJoined.Add(
        Engine::Callback<Engine::PlayerInput*>(this, &ControllerIconsHandler::SubscribeAllActionsFor, "SubscribeAllActionsFor"));
    state_.joinedListening = true;
  }
}

void ControllerIconsHandler::SubscribeAllActionsFor(Engine::PlayerInput* playerInput) {
  if (!playerInput || !playerInput->actions()) return;
  Engine::Ref<Engine::PlayerInput> player(playerInput);
  // The callback holds references instead of raw pointers, so a press after the handler or the
  // player is destroyed finds null and does nothing.
  Engine::Ref<ControllerIconsHandler> self(this);
  for (const auto& map : playerInput->actions()->actionMaps())
    if (Engine::InputAction* a = map->FindAction(kHintAction))
      a->started.Add(Engine::Callback<const Engine::CallbackContext&>::Lambda(
          this,
          [self, player](const Engine::CallbackContext&) {
            if (ControllerIconsHandler* h = self.Get()) h->OnActionPerformed(player.Get());
          },
          "OnActionPerformed"));
  state_.subscribed.push_back(player);
}

void ControllerIconsHandler::OnActionPerformed(Engine::PlayerInput* playerInput) {
  if (!playerInput) return;
  std::vector<Engine::InputDevice*> devices = playerInput->devices();
  // Puts the device used last in front; equal times keep their order. With a mouse at 12.0, a
  // gamepad at 11.5 and a keyboard at 3.0, the loop below passes over the mouse and takes the
  // gamepad.
  std::stable_sort(devices.begin(), devices.end(), [](const Engine::InputDevice* a, const Engine::InputDevice* b) {
    return a->lastUpdateTime() > b->lastUpdateTime();
  });
  for (Engine::InputDevice* d : devices)
    if (dynamic_cast<Engine::Keyboard*>(d) || dynamic_cast<Engine::Gamepad*>(d)) {
      OnInputDeviceChange(d);
      return;
    }
}

// Forces a kind, including those no device maps to, and the flag then holds it against
// OnInputDeviceChange. With None the old icons stay, but the listeners are still told.
void ControllerIconsHandler::CheatSetHint(ControllerType controllerType) {
  cheatHintActive = true;
  if (auto* source = Core::ControllerTypeSource::Of(this)) source->current = controllerType;
  SetLocalizationAsset();
  Raise();
}

}  // namespace UI
