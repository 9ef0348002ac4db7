#pragma once
// The world's input: devices, queued state events, device change notifications, enabled
// action maps and player-input objects. Updated first in the frame (EarlyUpdate, after the
// SDL event pump).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/input/InputBackend.h"
#include "engine/input/InputDevice.h"
#include "engine/scene/WorldSystem.h"

namespace Engine {

class InputActionMap;
class PlayerInput;
class RebindingOperation;
class World;

enum class InputDeviceChange { Added, Removed, Disconnected, Reconnected };

class InputSystem final : public WorldSystem {
 public:
  InputSystem();
  ~InputSystem() override;

  /// The input system of `world`, added on first use.
  static InputSystem& Of(World& world);
  /// The input system of the current world, none when there is no world.
  static InputSystem* Current();

  void EarlyUpdate(World& world) override;
  int Order() const override { return -900; }

  // ---- devices --------------------------------------------------------------------------------
  /// Connected devices, in the order they were added.
  const std::vector<InputDevice*>& devices() const { return devices_; }
  /// Removed or disconnected devices kept so that the same device can come back.
  const std::vector<InputDevice*>& disconnectedDevices() const { return disconnected_; }
  /// Adds a device. When a removed device with the same non-empty `identity` is still known, that
  /// device comes back instead (Reconnected) and the new one is dropped. Returns the live device.
  InputDevice* AddDevice(std::unique_ptr<InputDevice> device, std::string identity = {});
  template <class T, class... A>
  T* AddDevice(A&&... a) {
    return static_cast<T*>(AddDevice(std::make_unique<T>(std::forward<A>(a)...)));
  }
  /// The device is gone: Removed; kept among the disconnected devices when it has an identity.
  void RemoveDevice(InputDevice* device);
  /// The device stays known but lost its connection (Disconnected) or got it back (Reconnected).
  void SetDeviceConnected(InputDevice* device, bool connected);
  /// Brings a disconnected device back (Reconnected). False when it is not disconnected.
  bool ReconnectDevice(InputDevice* device);
  /// Drops every removed or disconnected device; pointers to them are invalid afterwards.
  void ForgetDisconnectedDevices();
  InputDevice* GetDeviceById(int id) const;
  /// The first connected device of kind T (the most recently used one when several are).
  template <class T>
  T* GetDevice() const {
    T* best = nullptr;
    for (InputDevice* d : devices_)
      if (auto* t = dynamic_cast<T*>(d))
        if (!best || t->lastUpdateTime() > best->lastUpdateTime()) best = t;
    return best;
  }
  /// Raised on the main thread when a device is added, removed, disconnected or reconnected.
  Multicast<InputDevice*, InputDeviceChange> onDeviceChange;
  unsigned long long devicesVersion() const { return devicesVersion_; }

  // ---- state events ---------------------------------------------------------------------------
  /// Queues a control value for the next input update ("buttonSouth", "leftStick").
  void QueueStateEvent(InputDevice* device, std::string_view control, float value);
  void QueueStateEvent(InputDevice* device, std::string_view control, Vector2 value);
  /// Queues a touch on a touch screen, stamped with the time it is processed.
  void QueueStateEvent(Touchscreen* screen, const TouchState& touch);
  /// Calls `fn` once, at the next press of any button on any device. It runs before the actions
  /// hear the press: an action enabled from it hears that press too.
  void CallOnceOnAnyButtonPress(std::function<void(InputControl*)> fn);
  /// True while the any-button callbacks run: this update's presses have not reached the actions.
  bool PressesPending() const { return pressesPending_; }

  // ---- backends -------------------------------------------------------------------------------
  InputBackend* AddBackend(std::unique_ptr<InputBackend> backend);
  template <class T>
  T* GetBackend() const {
    for (auto& b : backends_)
      if (auto* t = dynamic_cast<T*>(b.get())) return t;
    return nullptr;
  }

  // ---- on-screen controls -----------------------------------------------------------------------
  /// The virtual gamepad exists while at least one on-screen control holds it.
  VirtualGamepad* AcquireVirtualGamepad();
  void ReleaseVirtualGamepad();
  VirtualGamepad* virtualGamepad() const { return virtual_; }

  // ---- players ------------------------------------------------------------------------------
  const std::vector<PlayerInput*>& players() const { return players_; }
  /// Devices not paired with any player-input object.
  std::vector<InputDevice*> UnpairedDevices() const;

  /// Unscaled time of the current input update.
  double time() const { return now_; }
  unsigned long long updateCount() const { return updateCount_; }

 private:
  friend class InputActionMap;
  friend class InputActionAsset;
  friend class PlayerInput;
  friend class RebindingOperation;
  struct Event {
    int deviceId;
    std::string control;
    bool isVector = false;
    float value = 0;
    Vector2 vector;
    bool isTouch = false;
    TouchState touch;
  };
  void Notify(InputDevice* d, InputDeviceChange c);
  void ApplyEvents();
  void CheckAnyButton();
  void Touch(InputDevice* d) { d->lastUpdateTime_ = now_; }

  std::vector<std::unique_ptr<InputDevice>> owned_;
  std::vector<InputDevice*> devices_, disconnected_;
  std::vector<std::unique_ptr<InputBackend>> backends_;
  std::vector<Event> events_;
  std::vector<std::function<void(InputControl*)>> anyButton_;
  std::vector<InputActionMap*> maps_;
  std::vector<PlayerInput*> players_;
  std::vector<RebindingOperation*> rebinds_;
  std::unordered_map<std::string, std::shared_ptr<const class InputActionAsset>> assetCache_;
  VirtualGamepad* virtual_ = nullptr;
  int virtualHolders_ = 0;
  int nextDeviceId_ = 1;
  unsigned long long devicesVersion_ = 1;
  unsigned long long updateCount_ = 0;
  double now_ = 0;
  bool pressesPending_ = false;
};

}  // namespace Engine
