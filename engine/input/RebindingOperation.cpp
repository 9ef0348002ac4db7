/*
 * Listens for a freshly pushed control and writes its path over one binding of an action. Start
 * checks the target and puts the operation in the input system's list, and Update scans the
 * devices until a control is accepted or a cancel path matches. Both outcomes call Stop before any
 * callback, so handlers find the operation already out of the list. The list holds a raw pointer,
 * which is why the destructor goes through Dispose.
 */
#include "engine/input/RebindingOperation.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/input/ControlPath.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputSystem.h"

namespace Engine {

RebindingOperation::~RebindingOperation() { Dispose(); }

RebindingOperation& RebindingOperation::WithAction(InputAction* a) {
  action_ = a;
  return *this;
}
RebindingOperation& RebindingOperation::WithTargetBinding(int i) {
  bindingIndex_ = i;
  return *this;
}
RebindingOperation& RebindingOperation::WithControlsExcluding(std::string p) {
  excluded_.push_back(std::move(p));
  return *this;
}
RebindingOperation& RebindingOperation::WithCancelingThrough(std::string p) {
  cancel_.push_back(std::move(p));
  return *this;
}
RebindingOperation& RebindingOperation::WithDevices(std::vector<InputDevice*> d) {
  devices_ = std::move(d);
  restrictDevices_ = true;
  return *this;
}
RebindingOperation& RebindingOperation::WithMagnitude(float t) {
  threshold_ = t;
  return *this;
}
RebindingOperation& RebindingOperation::OnComplete(std::function<void(RebindingOperation&)> fn) {
  onComplete_ = std::move(fn);
  return *this;
}
RebindingOperation& RebindingOperation::OnCancel(std::function<void(RebindingOperation&)> fn) {
  onCancel_ = std::move(fn);
  return *this;
}
RebindingOperation& RebindingOperation::OnApplyBinding(std::function<void(RebindingOperation&, const std::string&)> fn) {
  onApply_ = std::move(fn);
  return *this;
}

void RebindingOperation::Start() {
  if (started_ || disposed_) return;
  if (!action_) {
    Log::Warning("Input: rebinding started without an action");
    return;
  }
  // An unset index means the first binding. An action with no bindings still fails the next check,
  // since 0 >= 0.
  if (bindingIndex_ < 0) bindingIndex_ = 0;
  if (bindingIndex_ >= action_->bindingCount()) {
    Log::Error("Binding index '{}' is out of range for action '{}'.", bindingIndex_, action_->name());
    return;
  }
  system_ = InputSystem::Current();
  if (!system_) return;
  started_ = true;
  completed_ = canceled_ = false;
  system_->rebinds_.push_back(this);
}

void RebindingOperation::Stop() {
  // system_ is null unless the operation is listening, so Stop also works before Start and when
  // repeated.
  if (system_) std::erase(system_->rebinds_, this);
  system_ = nullptr;
  started_ = false;
}

void RebindingOperation::Cancel() {
  if (!started_) return;
  // Stopping and setting the flag come first, so the handler sees the final state and may call
  // Start again.
  Stop();
  canceled_ = true;
  // A copy: the handler may dispose (or destroy) this operation.
  if (auto handler = onCancel_) handler(*this);
}

void RebindingOperation::Dispose() {
  Stop();
  // This flag is not cleared again, so a disposed operation cannot be restarted, unlike a
  // completed or canceled one.
  disposed_ = true;
  selected_ = nullptr;
  onComplete_ = nullptr;
  onCancel_ = nullptr;
  onApply_ = nullptr;
}

bool RebindingOperation::Accepts(const InputControl& c) const {
  if (c.synthetic) return false;
  for (auto& p : excluded_)
    if (PathMatchesControl(p, c)) return false;
  // The expected control type decides between whole sticks and their directions; a part of a
  // composite ("up" of a 2D vector) is one button whatever the action's type.
  const std::string& expected = action_->expectedControlType;
  const bool part = bindingIndex_ >= 0 && bindingIndex_ < action_->bindingCount() &&
                    action_->binding(bindingIndex_).isPartOfComposite;
  if (!part && EqualsIgnoreCase(expected, "Vector2")) return c.type == ControlType::Vector2;
  return c.type != ControlType::Vector2;
}

void RebindingOperation::Update(InputSystem& system) {
  if (!started_) return;
  InputControl* pick = nullptr;
  for (InputDevice* d : system.devices()) {
    if (restrictDevices_ && std::find(devices_.begin(), devices_.end(), d) == devices_.end()) continue;
    for (auto& c : d->allControls()) {
      // a fresh push: below the threshold last update, above it now
      if (c->Magnitude() < threshold_ || c->Magnitude(true) >= threshold_) continue;
      // Cancel paths are tested before Accepts, so a control can cancel even if it is excluded or
      // of the wrong type. The return must follow Cancel directly, because its handler may have
      // destroyed this object.
      for (auto& p : cancel_)
        if (PathMatchesControl(p, *c)) {
          Cancel();
          return;
        }
      if (!Accepts(*c)) continue;
      // buttons (and stick directions) win over the raw axes they come from
      if (!pick || (pick->type != ControlType::Button && c->type == ControlType::Button)) pick = c.get();
    }
    // The first device with a match wins; later devices are not scanned in this update.
    if (pick) break;
  }
  if (!pick) return;
  selected_ = pick;
  // The path names the device's layout rather than the device itself, as in
  // "<Gamepad>/buttonNorth".
  selectedPath_ = "<" + pick->device->layout() + ">/" + pick->name;
  Stop();
  completed_ = true;
  // The operation must still exist after this callback, since onComplete_ is read next.
  if (onApply_) onApply_(*this, selectedPath_);
  else action_->ApplyBindingOverride(bindingIndex_, selectedPath_);
  // A copy, and nothing touched after it: the handler may dispose (or destroy) this operation.
  if (auto handler = onComplete_) handler(*this);
}

}  // namespace Engine
