/*
 * Turns the state of bound controls into action phases and callbacks. Enabling resets the action;
 * each Evaluate then samples the bindings, stores the winning value and control, and moves the
 * phase by the interaction or, without one, by the action type. Fire sets the phase and tells the
 * listeners. Bindings live in the map and an action holds only indices into its list, so the map
 * must outlive the use of its actions. Callbacks run in the middle of an evaluation and may
 * disable the action, which is why the phase is written afterwards only if it is still enabled.
 */
#include "engine/input/InputAction.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Assert.h"
#include "engine/core/Log.h"
#include "engine/input/ControlPath.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputControl.h"
#include "engine/input/InputSystem.h"
#include "engine/input/RebindingOperation.h"

namespace Engine {

InputDevice* CallbackContext::device() const { return control ? control->device : nullptr; }

InputAction::InputAction(InputActionMap* map, std::string name, std::string id, InputActionType type)
    : map_(map), name_(std::move(name)), id_(std::move(id)), type_(type) {}

InputAction::~InputAction() = default;

void InputAction::ResetForEnable() {
  // Evaluation reads these parsed lists, not the text, so a change to the text alone does not
  // alter a running action.
  parsedProcessors_ = ParseNamedParamsList(processors);
  parsedInteractions_ = ParseNamedParamsList(interactions);
  phase_ = InputActionPhase::Waiting;
  suppressed_ = false;
  tapExpired_ = false;
  control_ = nullptr;
  value_ = {};
  wasPressed_ = false;
  if (map_->system_) {
    map_->EnsureResolved();
    // A control already held is ignored until released; one pressed in this very update, while
    // the any-button callbacks run, has not reached the actions yet and is heard.
    if (!initialStateCheck && SampleBindings(map_->system_->PressesPending()).actuation > 0) suppressed_ = true;
  }
}

void InputAction::Enable() {
  if (enabled()) return;
  // With the map off, the action counts itself in the map's standalone total and registers the
  // map. With the map on, only the action's own state needs a reset.
  if (!map_->enabled_) {
    standalone_ = true;
    ++map_->standaloneActions_;
    map_->Register();
  }
  ResetForEnable();
}

void InputAction::Disable() {
  if (!enabled()) return;
  // Listeners that saw a start are owed an end. They get a zero value, but the control is cleared
  // only afterwards, so the callback can still see it.
  if (phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed) {
    value_ = {};
    Fire(InputActionPhase::Canceled, map_->system_ ? map_->system_->time() : 0);
  }
  phase_ = InputActionPhase::Disabled;
  value_ = {};
  control_ = nullptr;
  if (standalone_) {
    standalone_ = false;
    // The last standalone action takes the registration down, unless the map itself is enabled and
    // still needs it.
    if (--map_->standaloneActions_ == 0 && !map_->enabled_) map_->Unregister();
  }
}

bool InputAction::WasPressedThisFrame() const {
  // Evaluate stamps the update number of the press, so the answer lapses by itself once the count
  // moves on. The initial all-ones stamp stands for "not yet".
  return enabled() && map_->system_ && pressedUpdate_ == map_->system_->updateCount();
}
bool InputAction::WasReleasedThisFrame() const {
  return enabled() && map_->system_ && releasedUpdate_ == map_->system_->updateCount();
}
bool InputAction::WasPerformedThisFrame() const {
  return enabled() && map_->system_ && performedUpdate_ == map_->system_->updateCount();
}

std::vector<InputControl*> InputAction::controls() const {
  map_->EnsureResolved();
  std::vector<InputControl*> out;
  for (int bi : bindingIndices_) {
    const auto& r = map_->resolved_[bi];
    if (!r.active) continue;
    // Two bindings may name the same control; it is listed once, where it first appeared.
    for (InputControl* c : r.controls)
      if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
  return out;
}

// ---- evaluation -----------------------------------------------------------------------------

InputAction::Sample InputAction::SampleBindings(bool previous) const {
  Sample best;
  const auto& bindings = map_->bindings_;
  const auto& resolved = map_->resolved_;
  const bool wantsVector = EqualsIgnoreCase(expectedControlType, "Vector2");
  // The binding's and the action's processors, then the strongest actuation wins (the first
  // binding seen when none actuates).
  auto offer = [&](InputValue v, const auto& processors, InputControl* control, int bindingIndex) {
    v = ApplyProcessors(processors, v);
    v = ApplyProcessors(parsedProcessors_, v);
    const float act = v.Magnitude();
    // The comparison is strict, so on equal strength the earlier binding keeps its place.
    if (act > best.actuation || best.bindingIndex < 0) {
      best.value = v;
      best.actuation = act;
      best.control = control;
      best.bindingIndex = bindingIndex;
    }
  };
  for (size_t k = 0; k < bindingIndices_.size(); ++k) {
    const int bi = bindingIndices_[k];
    const InputBinding& b = bindings[bi];
    const auto& r = resolved[bi];
    // Parts are read through their composite head below; taken alone they would compete with it as
    // plain values.
    if (b.isPartOfComposite || !r.active) continue;
    if (b.isComposite) {
      // parts follow the head in map order: up, down, left, right by name
      float parts[4] = {0, 0, 0, 0};
      InputControl* partControl = nullptr;
      float partBest = 0;
      // Mode 0 makes each part on or off and scales diagonals to length 1, mode 2 keeps the analog
      // strength, and other values give on or off without scaling.
      const int mode = static_cast<int>(r.composite.Get("mode", 0));
      for (size_t j = bi + 1; j < bindings.size() && bindings[j].isPartOfComposite; ++j) {
        const auto& pr = resolved[j];
        if (!pr.active) continue;
        const int slot = pr.partSlot;
        if (slot < 0) continue;
        for (InputControl* c : pr.controls) {
          InputValue pv;
          pv.x = c->Magnitude(previous);
          pv = ApplyProcessors(pr.processors, pv);
          const float m = pv.Magnitude();
          // The strongest control of a part counts, so letting go of one of two held keys keeps
          // the direction.
          parts[slot] = std::max(parts[slot], m);
          if (m > partBest) {
            partBest = m;
            partControl = c;
          }
        }
      }
      if (mode != 2)  // digital: each part is on or off
        for (float& p : parts) p = p >= kDefaultPressPoint ? 1.f : 0.f;
      InputValue v;
      v.isVector = true;
      // Up and right held give (1, 1), which mode 0 scales to about (0.707, 0.707). Opposite parts
      // of equal strength cancel to zero.
      v.v = {parts[3] - parts[2], parts[0] - parts[1]};
      if (mode == 0 && v.v.magnitude() > 0) v.v = v.v / v.v.magnitude();
      offer(v, r.processors, partControl, bi);
      continue;
    }
    for (InputControl* c : r.controls) {
      InputValue v;
      if (c->type == ControlType::Vector2) {
        v.isVector = true;
        v.v = c->ReadVector2(previous);
      } else {
        v.x = c->ReadFloat(previous);
      }
      offer(v, r.processors, c, bi);
    }
  }
  // A scalar winner is widened to (x, 0), so an action that expects a vector reports one even from
  // a button.
  if (wantsVector && !best.value.isVector) best.value = InputValue{true, 0, {best.value.x, 0}};
  return best;
}

// Callers must set the value, control and start time first, because the context copies them. The
// phase and the performed stamp are written before any listener runs, so a callback that queries
// the action sees the new state. The action's own listeners come first, then the map's, then the
// asset's.
void InputAction::Fire(InputActionPhase phase, double now) {
  CallbackContext ctx;
  ctx.action = this;
  ctx.phase = phase;
  ctx.control = control_;
  ctx.time = now;
  ctx.startTime = startTime_;
  ctx.value = value_;
  if (!parsedInteractions_.empty()) ctx.interaction = parsedInteractions_.front().name;
  if (phase == InputActionPhase::Performed) performedUpdate_ = map_->system_ ? map_->system_->updateCount() : 0;
  phase_ = phase;
  switch (phase) {
    case InputActionPhase::Started: started.Invoke(ctx); break;
    case InputActionPhase::Performed: performed.Invoke(ctx); break;
    case InputActionPhase::Canceled: canceled.Invoke(ctx); break;
    default: break;
  }
  map_->actionTriggered.Invoke(ctx);
  if (map_->asset_) map_->asset_->actionTriggered.Invoke(ctx);
}

void InputAction::Evaluate(double now, unsigned long long updateCount) {
  Sample s = SampleBindings();
  const bool pressedNow = s.actuation >= kDefaultPressPoint;
  // Release needs a drop below three quarters of the press point. Between the two limits the
  // pressed flag stays as it was, so a trigger hovering near the point does not flicker.
  const bool releasedNow = s.actuation < kDefaultPressPoint * 0.75f;
  if (pressedNow && !wasPressed_) pressedUpdate_ = updateCount;
  if (!pressedNow && wasPressed_ && releasedNow) releasedUpdate_ = updateCount;
  if (pressedNow) wasPressed_ = true;
  else if (releasedNow) wasPressed_ = false;

  if (suppressed_) {
    // Any actuation above zero keeps the action silent, not just one past the press point. Once it
    // reaches zero, this same update goes on as normal.
    if (s.actuation > 0) return;
    suppressed_ = false;
  }

  const InputValue previous = value_;
  value_ = s.value;
  // A composite at rest offers no control; keeping the last one lets the Canceled callback name
  // what was released.
  if (s.control) control_ = s.control;

  // The interaction: the action's own, else the driving binding's.
  const NamedParams* interaction = parsedInteractions_.empty() ? nullptr : &parsedInteractions_.front();
  if (!interaction && s.bindingIndex >= 0) {
    const auto& bi = map_->resolved_[s.bindingIndex].interactions;
    if (!bi.empty()) interaction = &bi.front();
  }

  // Returns whether the action is still enabled. After false the caller must not write the phase,
  // or setting it to Waiting would turn a disabled action back on.
  auto fire = [&](InputActionPhase p) {
    if (!enabled()) return false;  // a callback disabled us
    Fire(p, now);
    return enabled();
  };
  auto changed = [&] {
    // Scalars and vectors keep their value in different fields, so a switch of kind counts as a
    // change.
    if (previous.isVector != value_.isVector) return true;
    return value_.isVector ? !(previous.v == value_.v) : std::fabs(previous.x - value_.x) > 1e-6f;
  };

  // Each change performs, including the one back to zero, which then returns the phase to Waiting.
  // There is no Started or Canceled here.
  if (type_ == InputActionType::PassThrough && !interaction) {
    if (changed()) {
      if (fire(InputActionPhase::Performed) && s.actuation <= 0) phase_ = InputActionPhase::Waiting;
    }
    return;
  }

  // Value actions respond to any actuation above zero and do not use a press point. Started and
  // Performed come in the same update, then Performed again on each change until the value returns
  // to zero.
  if (!interaction && type_ == InputActionType::Value) {
    if (phase_ == InputActionPhase::Waiting) {
      if (s.actuation > 0) {
        startTime_ = now;
        if (fire(InputActionPhase::Started)) fire(InputActionPhase::Performed);
      }
    } else if (s.actuation <= 0) {
      if (fire(InputActionPhase::Canceled)) phase_ = InputActionPhase::Waiting;
    } else if (changed()) {
      fire(InputActionPhase::Performed);
    }
    return;
  }

  // A button without an interaction acts as a Press, and so does an interaction whose name is
  // neither Hold nor Tap.
  const std::string_view kind = interaction ? std::string_view(interaction->name) : std::string_view("Press");
  const float pressPoint = interaction ? interaction->Get("pressPoint", kDefaultPressPoint) : kDefaultPressPoint;
  const bool down = s.actuation >= pressPoint;
  // With a pressPoint of 0.8 the release limit is 0.6: at 0.7 a held control stays held, and a
  // resting one does not start.
  const bool up = s.actuation < pressPoint * 0.75f;

  if (EqualsIgnoreCase(kind, "Hold")) {
    // The pointer is set here, because the kind is "Press" when there is no interaction.
    const double duration = interaction->Get("duration", 0.4f);
    if (phase_ == InputActionPhase::Waiting && down) {
      startTime_ = now;
      if (!fire(InputActionPhase::Started)) return;
    }
    // Checked in the same update as the start, so a zero duration performs at once. A hold of 0.5
    // begun at 2.0 performs in the first evaluation at 2.5 or later; the tolerance absorbs
    // rounding in the subtraction.
    if (phase_ == InputActionPhase::Started && down && now - startTime_ >= duration - 1e-9) {
      fire(InputActionPhase::Performed);
    } else if ((phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed) && up) {
      // Letting go cancels whether or not the hold was completed.
      if (fire(InputActionPhase::Canceled)) phase_ = InputActionPhase::Waiting;
    }
    return;
  }
  if (EqualsIgnoreCase(kind, "Tap")) {
    const double duration = interaction->Get("duration", 0.2f);
    // After a tap times out the control is still down. Without this wait the next update would
    // find Waiting and a pressed control, and start a second tap.
    if (tapExpired_) {
      if (up) tapExpired_ = false;
      return;
    }
    if (phase_ == InputActionPhase::Waiting && down) {
      startTime_ = now;
      fire(InputActionPhase::Started);
    } else if (phase_ == InputActionPhase::Started && up) {
      // The release decides: in time it performs, too late it cancels. The control is already up,
      // so neither case needs the expired flag.
      if (now - startTime_ <= duration + 1e-9) {
        if (fire(InputActionPhase::Performed)) phase_ = InputActionPhase::Waiting;
      } else if (fire(InputActionPhase::Canceled)) {
        phase_ = InputActionPhase::Waiting;
      }
    } else if (phase_ == InputActionPhase::Started && now - startTime_ > duration + 1e-9) {
      if (fire(InputActionPhase::Canceled)) {
        phase_ = InputActionPhase::Waiting;
        tapExpired_ = true;
      }
    }
    return;
  }
  // Press: behavior 0 performs on press (canceled on release), 1 on release, 2 on both.
  const int behavior = interaction ? static_cast<int>(interaction->Get("behavior", 0)) : 0;
  if (phase_ == InputActionPhase::Waiting && down) {
    startTime_ = now;
    if (!fire(InputActionPhase::Started)) return;
    // With behavior 1 the action stays in Started until release.
    if (behavior != 1) fire(InputActionPhase::Performed);
  } else if ((phase_ == InputActionPhase::Started || phase_ == InputActionPhase::Performed) && up) {
    if (behavior == 0) {
      if (fire(InputActionPhase::Canceled)) phase_ = InputActionPhase::Waiting;
    } else {
      // Release performs instead of canceling; with behavior 2 this is the second Performed of one
      // press.
      if (fire(InputActionPhase::Performed)) phase_ = InputActionPhase::Waiting;
    }
  }
}

// ---- bindings -------------------------------------------------------------------------------

const InputBinding& InputAction::binding(int index) const {
  // Static, so the reference returned for a bad index stays valid after the call.
  static const InputBinding none;
  if (!ENGINE_VERIFY(index >= 0 && index < bindingCount(), "binding index out of range")) return none;
  return map_->bindings_[bindingIndices_[index]];
}

int InputAction::GetBindingIndex(std::string_view group, std::string_view path) const {
  for (int i = 0; i < bindingCount(); ++i) {
    const InputBinding& b = binding(i);
    if (!group.empty() && !b.HasGroup(group)) continue;
    // An overridden binding is found by its original path as well as by the one in effect. Empty
    // filters match everything, so a call without arguments gives 0 if there are bindings.
    if (!path.empty() && b.effectivePath() != path && b.path != path) continue;
    return i;
  }
  return -1;
}

int InputAction::GetBindingIndexById(std::string_view id) const {
  for (int i = 0; i < bindingCount(); ++i)
    if (binding(i).id == id) return i;
  return -1;
}

int InputAction::GetBindingIndexForControl(const InputControl& control) const {
  map_->EnsureResolved();
  for (int i = 0; i < bindingCount(); ++i)
    for (InputControl* c : map_->resolved_[bindingIndices_[i]].controls)
      if (c == &control) return i;
  return -1;
}

void InputAction::ApplyBindingOverride(int index, std::string path) {
  if (index < 0 || index >= bindingCount()) {
    Log::Error("Binding index '{}' is out of range for action '{}'.", index, name_);
    return;
  }
  // Replaces the path only; interaction and processor overrides set earlier stay in place.
  map_->MutableBinding(bindingIndices_[index]).overridePath = std::move(path);
}

void InputAction::ApplyBindingOverride(int index, std::string path, std::string interactionsText,
                                       std::string processorsText) {
  if (index < 0 || index >= bindingCount()) {
    Log::Error("Binding index '{}' is out of range for action '{}'.", index, name_);
    return;
  }
  InputBinding& b = map_->MutableBinding(bindingIndices_[index]);
  // All three overrides are set, so an empty text is stored as an override too.
  b.overridePath = std::move(path);
  b.overrideInteractions = std::move(interactionsText);
  b.overrideProcessors = std::move(processorsText);
}

void InputAction::RemoveBindingOverride(int index) {
  // A bad index is ignored without the error that applying an override logs.
  if (index < 0 || index >= bindingCount()) return;
  InputBinding& b = map_->MutableBinding(bindingIndices_[index]);
  b.overridePath.reset();
  b.overrideInteractions.reset();
  b.overrideProcessors.reset();
}

void InputAction::RemoveAllBindingOverrides() {
  for (int i = 0; i < bindingCount(); ++i) RemoveBindingOverride(i);
}

std::string InputAction::GetBindingDisplayString(int index, bool shortNames) const {
  if (index < 0 || index >= bindingCount()) return {};
  const InputBinding& b = binding(index);
  if (!b.isComposite) return b.effectivePath().empty() ? std::string{} : PathDisplayString(b.effectivePath(), shortNames);
  std::string out;
  // Parts follow their head directly, so the first binding that is not a part ends the composite.
  // Parts bound to "<Keyboard>/w" and "<Keyboard>/s" give "W/S".
  for (int i = index + 1; i < bindingCount() && binding(i).isPartOfComposite; ++i) {
    if (!out.empty()) out += "/";
    out += PathDisplayString(binding(i).effectivePath(), shortNames);
  }
  return out;
}

std::unique_ptr<RebindingOperation> InputAction::PerformInteractiveRebinding(int index) {
  auto op = std::make_unique<RebindingOperation>();
  op->WithAction(this);
  // A negative index leaves the target unset, for the caller to choose before starting.
  if (index >= 0) op->WithTargetBinding(index);
  return op;
}

}  // namespace Engine
