#pragma once
// Interactive rebinding: waits for the next control actuated on the allowed devices and makes
// it the binding's override path. Configure, then Start; the input system checks it every
// input update. Owned by the caller; destroying it (or Dispose) stops it.
#include <functional>
#include <string>
#include <vector>

namespace Engine {

class InputAction;
class InputControl;
class InputDevice;
class InputSystem;

class RebindingOperation {
 public:
  RebindingOperation() = default;
  RebindingOperation(const RebindingOperation&) = delete;
  ~RebindingOperation();

  RebindingOperation& WithAction(InputAction* action);
  RebindingOperation& WithTargetBinding(int bindingIndex);
  /// Controls whose path matches are never taken ("<Mouse>", "<Keyboard>/anyKey").
  RebindingOperation& WithControlsExcluding(std::string path);
  /// Actuating a control matching this path cancels ("<Keyboard>/escape").
  RebindingOperation& WithCancelingThrough(std::string path);
  /// Only these devices are listened to (default: every device).
  RebindingOperation& WithDevices(std::vector<InputDevice*> devices);
  /// Only controls at least this far pushed count (default 0.5).
  RebindingOperation& WithMagnitude(float threshold);
  RebindingOperation& OnComplete(std::function<void(RebindingOperation&)> fn);
  RebindingOperation& OnCancel(std::function<void(RebindingOperation&)> fn);
  /// When set, the callback applies the path itself instead of the override.
  RebindingOperation& OnApplyBinding(std::function<void(RebindingOperation&, const std::string&)> fn);

  /// Starts listening in the current world's input system.
  void Start();
  void Cancel();
  /// Stops and forgets the callbacks; safe to call more than once.
  void Dispose();

  bool started() const { return started_; }
  bool completed() const { return completed_; }
  bool canceled() const { return canceled_; }
  bool disposed() const { return disposed_; }
  /// Nothing more comes from it: completed, canceled or disposed.
  bool finished() const { return completed_ || canceled_ || disposed_; }
  InputAction* action() const { return action_; }
  int bindingIndex() const { return bindingIndex_; }
  /// The control that completed the operation (valid during the completion callback).
  InputControl* selectedControl() const { return selected_; }
  /// The path the binding got, e.g. "<Gamepad>/buttonNorth".
  const std::string& selectedPath() const { return selectedPath_; }

 private:
  friend class InputSystem;
  void Update(InputSystem& system);
  bool Accepts(const InputControl& c) const;
  void Stop();

  InputAction* action_ = nullptr;
  int bindingIndex_ = -1;
  std::vector<std::string> excluded_;
  std::vector<std::string> cancel_;
  std::vector<InputDevice*> devices_;
  bool restrictDevices_ = false;
  float threshold_ = 0.5f;
  std::function<void(RebindingOperation&)> onComplete_, onCancel_;
  std::function<void(RebindingOperation&, const std::string&)> onApply_;
  bool started_ = false, completed_ = false, canceled_ = false, disposed_ = false;
  InputControl* selected_ = nullptr;
  std::string selectedPath_;
  InputSystem* system_ = nullptr;
};

}  // namespace Engine
