/*
 * Runs a layered state machine over a shared controller. BuildRuntime makes this animator's own
 * parameter values, layer positions and behaviour records, indexed like the controller's lists, so
 * they must be rebuilt whenever the controller changes. Play and the fades only queue a request on
 * a layer; Update then takes each layer through entry, queued request, time, events, transitions
 * and state callbacks, and writes the tracks last. Callbacks may replace the controller while
 * layers are being walked, so the swap waits in pendingController_ and the steps return early once
 * hasPendingController_ is set.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/AnimatorSystem.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/serialization/Json.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace Engine {
namespace {

// A state without a clip still has a length, so exit times and normalised time work.
constexpr float kEmptyStateLength = 1.f;

// One shared empty list lets GetStateBehaviours return a reference even for a layer or state that
// does not exist.
const std::vector<std::unique_ptr<StateMachineBehaviour>>& NoBehaviours() {
  static const std::vector<std::unique_ptr<StateMachineBehaviour>> none;
  return none;
}

}  // namespace

// Shares the controller but builds a fresh runtime: the copy starts in the default states with
// default parameter values, whatever the source was playing.
Animator::Animator(const Animator& o)
    : Component(o),
      updateMode(o.updateMode),
      keepAnimatorStateOnDisable(o.keepAnimatorStateOnDisable),
      controller_(o.controller_),
      controllerPath_(o.controllerPath_),
      speed_(o.speed_) {
  BuildRuntime();
}

Animator::~Animator() = default;

ENGINE_REGISTER_CLASS(Animator, "Engine.Animator");

void Animator::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  std::string path = controllerPath_;
  v.Field("controller", path);
  v.Field("speed", speed_);
  v.Field("keepAnimatorStateOnDisable", keepAnimatorStateOnDisable);
  v.Field("updateMode", updateMode);
  // Reading the path already held leaves the running state alone. The path is stored even when
  // loading gives no controller, and an empty path removes the controller.
  if (v.IsReading() && path != controllerPath_) {
    controllerPath_ = path;
    SetController(path.empty() ? nullptr : AnimationAssets::LoadControllerAsset(path));
  }
}

void Animator::OnEnable() {
  if (auto* w = world()) AnimatorSystem::Of(*w).Add(this);
  // The second test covers a controller that has no layers built yet; otherwise enabling resumes
  // where the animator stopped.
  if (resetOnEnable_ || (layers_.empty() && controller_)) {
    resetOnEnable_ = false;
    // Enabled again from one of its own state callbacks (a unit put back into its pool and taken
    // out at once): the layers being walked are rebuilt once the update is done.
    if (updating_) {
      // Queuing the controller already in use is how a rebuild is asked for during an update.
      pendingController_ = controller_;
      hasPendingController_ = true;
      return;
    }
    BuildRuntime();
  }
}

void Animator::OnDisable() {
  if (auto* w = world()) AnimatorSystem::Of(*w).Remove(this);
  // The reset waits for the next enable, so a destroyed animator makes no new records.
  if (!keepAnimatorStateOnDisable) resetOnEnable_ = true;
}

// During an update only the last controller given counts, and controller_ stays the old one until
// the layer walk has ended.
void Animator::SetController(AnimatorControllerPtr controller) {
  if (updating_) {
    pendingController_ = std::move(controller);
    hasPendingController_ = true;
    return;
  }
  controller_ = std::move(controller);
  BuildRuntime();
}

void Animator::ApplyPendingController() {
  // The flag marks a waiting swap rather than the pointer, because a null controller is a valid
  // request.
  if (!hasPendingController_) return;
  hasPendingController_ = false;
  controller_ = std::move(pendingController_);
  pendingController_.reset();
  BuildRuntime();
}

// Goes back to default states and parameter values with the same controller, at once or, from a
// callback, after the update.
void Animator::Rebind() {
  if (updating_) {
    pendingController_ = controller_;
    hasPendingController_ = true;
    return;
  }
  BuildRuntime();
}

// Destroys the behaviour records and layers, so it must not run while either is being walked. No
// state is entered here; the enter callbacks wait for UpdateLayer.
void Animator::BuildRuntime() {
  layers_.clear();
  values_.clear();
  sampler_.Clear();
  if (!controller_) return;
  const auto& c = *controller_;
  values_.resize(c.parameters.size());
  for (size_t i = 0; i < c.parameters.size(); ++i) {
    const auto& p = c.parameters[i];
    values_[i].f = p.defaultFloat;
    // Bools live in the integer slot as 0 or 1, and triggers start unset.
    values_[i].i = p.type == AnimatorControllerParameterType::Int    ? p.defaultInt
                   : p.type == AnimatorControllerParameterType::Bool ? int(p.defaultBool)
                                                                     : 0;
  }
  layers_.resize(c.layers.size());
  for (size_t li = 0; li < c.layers.size(); ++li) {
    const auto& l = c.layers[li];
    auto& r = layers_[li];
    // -1 marks a layer without states, which UpdateLayer skips.
    r.current = l.states.empty() ? -1 : l.defaultState;
    // The first layer starts at full weight whatever its data says.
    r.weight = li == 0 ? 1.f : l.defaultWeight;
    r.behaviours.resize(l.states.size());
    for (size_t s = 0; s < l.states.size(); ++s)
      for (const auto& recipe : l.states[s].behaviours) {
        auto b = ClassRegistry::Create<StateMachineBehaviour>(recipe.className);
        if (!b) continue;  // the class registry logged it
        // Every animator gets its own instance filled from the shared prototype, so fields a
        // behaviour changes while running do not leak into other animators.
        if (recipe.prototype) Serialization::CopyFields(*recipe.prototype, *b);
        r.behaviours[s].push_back(std::move(b));
      }
  }
}

// ---- parameters ---------------------------------------------------------------------------

int Animator::ParameterIndex(int hash, std::string_view nameForLog, const char* op) {
  int i = controller_ ? controller_->FindParameter(hash) : -1;
  // The insert succeeds only the first time a hash is seen, so a call repeated each frame warns
  // once per animator.
  if (i < 0 && warnedParameters_.insert(hash).second) {
    std::string label = nameForLog.empty() ? fmt::format("#{}", hash) : std::string(nameForLog);
    Log::WarningOn(gameObject(), "Animator: {} of unknown parameter '{}' on '{}' ignored", op, label,
                   controller_ ? controller_->name : std::string("no controller"));
  }
  return i;
}

void Animator::SetFloat(int hash, float v, std::string_view n) {
  int i = ParameterIndex(hash, n, "SetFloat");
  if (i >= 0) SetFloatAt(i, v);
}
void Animator::SetInteger(int hash, int v, std::string_view n) {
  int i = ParameterIndex(hash, n, "SetInteger");
  if (i >= 0) SetIntegerAt(i, v);
}
void Animator::SetBool(int hash, bool v, std::string_view n) {
  int i = ParameterIndex(hash, n, "SetBool");
  if (i >= 0) SetBoolAt(i, v);
}
// Stays set until a transition that tests it is taken or ResetTrigger clears it.
void Animator::SetTrigger(int hash, std::string_view n) {
  int i = ParameterIndex(hash, n, "SetTrigger");
  if (i < 0) return;
  values_[i] = {1.f, 1};
}
void Animator::ResetTrigger(int hash, std::string_view n) {
  int i = ParameterIndex(hash, n, "ResetTrigger");
  if (i < 0) return;
  values_[i] = {0.f, 0};
}
// Unlike the setters, the getters give zero or false for an unknown parameter without a warning.
float Animator::GetFloat(int hash) const {
  int i = controller_ ? controller_->FindParameter(hash) : -1;
  return i < 0 ? 0.f : values_[i].f;
}
int Animator::GetInteger(int hash) const {
  int i = controller_ ? controller_->FindParameter(hash) : -1;
  return i < 0 ? 0 : values_[i].i;
}
bool Animator::GetBool(int hash) const {
  int i = controller_ ? controller_->FindParameter(hash) : -1;
  return i >= 0 && values_[i].i != 0;
}

// ---- queries ------------------------------------------------------------------------------

const AnimatorState* Animator::StateAt(int li, int state) const {
  // Returns null for any index out of range, including the -1 that stands for no state.
  if (!controller_ || li < 0 || li >= int(controller_->layers.size())) return nullptr;
  const auto& states = controller_->layers[li].states;
  return state >= 0 && state < int(states.size()) ? &states[state] : nullptr;
}

float Animator::StateLength(int li, int state) const {
  auto* s = StateAt(li, state);
  // The result is above zero in every case, so the divisions by length elsewhere need no check.
  return s && s->clip && s->clip->length > 0 ? s->clip->length : kEmptyStateLength;
}

float Animator::StateSpeed(int li, int state) const {
  auto* s = StateAt(li, state);
  if (!s) return 1.f;
  // A state speed of 2 with its parameter at 0.5 plays at normal speed; a negative product runs
  // the state's time backwards.
  float m = s->speedParameterIndex >= 0 ? values_[s->speedParameterIndex].f : 1.f;
  return s->speed * m;
}

AnimatorStateInfo Animator::MakeInfo(int li, int state, float seconds) const {
  AnimatorStateInfo info;
  auto* s = StateAt(li, state);
  if (!s) return info;
  info.nameHash = s->nameHash;
  info.tagHash = s->tagHash;
  info.length = StateLength(li, state);
  // Not wrapped: 3 s into a 2 s clip gives 1.5, one whole pass and half of the next.
  info.normalizedTime = seconds / info.length;
  info.speed = s->speed;
  info.speedMultiplier = s->speedParameterIndex >= 0 ? values_[s->speedParameterIndex].f : 1.f;
  info.loop = s->clip && s->clip->loop;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount()) return {};
  return MakeInfo(layer, layers_[layer].current, layers_[layer].time);
}
AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= layerCount() || layers_[layer].next < 0) return {};
  return MakeInfo(layer, layers_[layer].next, layers_[layer].nextTime);
}
bool Animator::IsInTransition(int layer) const {
  return layer >= 0 && layer < layerCount() && layers_[layer].next >= 0;
}
const AnimationClip* Animator::GetCurrentClip(int layer) const {
  if (layer < 0 || layer >= layerCount()) return nullptr;
  auto* s = StateAt(layer, layers_[layer].current);
  return s ? s->clip.get() : nullptr;
}
std::string Animator::GetCurrentClipName(int layer) const {
  auto* c = GetCurrentClip(layer);
  return c ? c->name : std::string();
}
float Animator::GetCurrentClipFrameRate(int layer) const {
  auto* c = GetCurrentClip(layer);
  return c ? c->frameRate : 0.f;
}
float Animator::GetLayerWeight(int layer) const {
  return layer >= 0 && layer < layerCount() ? layers_[layer].weight : 0.f;
}
void Animator::SetLayerWeight(int layer, float w) {
  if (layer >= 0 && layer < layerCount()) layers_[layer].weight = w;
}
const std::vector<std::unique_ptr<StateMachineBehaviour>>& Animator::GetStateBehaviours(int layer, int state) const {
  if (layer < 0 || layer >= layerCount()) return NoBehaviours();
  auto& b = layers_[layer].behaviours;
  return state >= 0 && state < int(b.size()) ? b[state] : NoBehaviours();
}

// ---- play and cross-fade ------------------------------------------------------------------

int Animator::ResolveLayerForState(int stateHash, int layer) const {
  // A negative layer means the first layer that has the state; a given layer is the only one
  // searched. -1 means not found.
  if (!controller_) return -1;
  if (layer >= 0) return layer < layerCount() && controller_->layers[layer].FindState(stateHash) >= 0 ? layer : -1;
  for (int li = 0; li < layerCount(); ++li)
    if (controller_->layers[li].FindState(stateHash) >= 0) return li;
  return -1;
}

void Animator::Play(int stateHash, int layer, float normalizedTime) {
  int li = ResolveLayerForState(stateHash, layer);
  if (li < 0) {
    Log::WarningOn(gameObject(), "Animator: Play of unknown state #{} on layer {} ignored", stateHash, layer);
    return;
  }
  // A layer holds a single request, so a later Play or fade before its next update replaces this
  // one.
  auto& p = layers_[li].pending;
  p = {};
  p.kind = PendingKind::Play;
  p.state = controller_->layers[li].FindState(stateHash);
  // An infinite time is kept as it is and resolved when the request is applied: stay put if the
  // state is already playing, else start at 0.
  p.normalizedTime = normalizedTime;
}

void Animator::CrossFade(int stateHash, float normalizedDuration, int layer, float normalizedOffset) {
  // An infinite offset becomes 0 here, since multiplying it by the state's length would give an
  // infinite start time.
  QueueCrossFade(stateHash, layer, normalizedDuration, false, std::isinf(normalizedOffset) ? 0.f : normalizedOffset);
}

void Animator::CrossFadeInFixedTime(int stateHash, float seconds, int layer, float offsetSeconds) {
  QueueCrossFade(stateHash, layer, seconds, true, offsetSeconds);
}

void Animator::QueueCrossFade(int stateHash, int layer, float duration, bool fixedTime, float offset) {
  int li = ResolveLayerForState(stateHash, layer);
  if (li < 0) {
    Log::WarningOn(gameObject(), "Animator: CrossFade to unknown state #{} on layer {} ignored", stateHash, layer);
    return;
  }
  auto& p = layers_[li].pending;
  p = {};
  p.kind = PendingKind::CrossFade;
  p.state = controller_->layers[li].FindState(stateHash);
  p.duration = duration;
  p.fixedDuration = fixedTime;
  p.offsetNormalized = !fixedTime;  // normalised fades take a normalised offset, fixed ones seconds
  // Holds a fraction, not seconds, while offsetNormalized is set; ApplyPending multiplies it by
  // the target state's length.
  p.offsetSeconds = offset;
}

// ---- update -------------------------------------------------------------------------------

void Animator::Update(float deltaTime) {
  // With no layers to walk, a waiting swap still has to be taken up here.
  if (!controller_ || layers_.empty()) {
    ApplyPendingController();
    return;
  }
  updating_ = true;
  const float dt = deltaTime * speed_;
  for (int li = 0; li < layerCount() && !hasPendingController_; ++li) UpdateLayer(li, dt);
  updating_ = false;
  // After a swap no tracks are written in this update; the new layers first advance in the next
  // one.
  if (hasPendingController_) {
    ApplyPendingController();
    return;
  }
  ApplyTracks();
}

void Animator::CallEnter(int li, int state) {
  if (state < 0 || li >= layerCount() || state >= int(layers_[li].behaviours.size())) return;
  // When a state blends into itself it is both current and next; the next side is the one being
  // entered, so its time is reported.
  AnimatorStateInfo info = MakeInfo(li, state, layers_[li].next == state ? layers_[li].nextTime : layers_[li].time);
  // Index loop: a callback may not add records, but it may swap the controller, which is deferred.
  auto& list = layers_[li].behaviours[state];
  for (size_t i = 0; i < list.size(); ++i) list[i]->OnStateEnter(*this, info, li);
}

void Animator::CallExit(int li, int state) {
  if (state < 0 || li >= layerCount() || state >= int(layers_[li].behaviours.size())) return;
  AnimatorStateInfo info = MakeInfo(li, state, layers_[li].time);
  auto& list = layers_[li].behaviours[state];
  for (size_t i = 0; i < list.size(); ++i) list[i]->OnStateExit(*this, info, li);
}

// Time and event cursor are set before the callbacks, which are given that time. The cursor starts
// inclusive so an event at the very start counts, and FireEvents then makes it exclusive so the
// event is not repeated.
void Animator::EnterState(int li, int state, float startSeconds, bool asNext) {
  auto& r = layers_[li];
  if (asNext) {
    r.next = state;
    r.nextTime = startSeconds;
    r.nextEvents = {startSeconds, true};
  } else {
    r.current = state;
    r.time = startSeconds;
    r.events = {startSeconds, true};
  }
  CallEnter(li, state);
  // Events keyed exactly at the start time fire on the frame of entry.
  if (asNext)
    FireEvents(li, state, r.nextEvents, startSeconds);
  else
    FireEvents(li, state, r.events, startSeconds);
}

// The source gets its exit call when the blend begins, not when it ends, and before the
// destination is entered.
void Animator::StartBlend(int li, int dest, float durationSeconds, float offsetSeconds) {
  auto& r = layers_[li];
  int source = r.current;
  // A blend already running ends now: its destination becomes the source.
  if (r.next >= 0) {
    // If A was blending into B, A had its exit call when that blend began, so only B exits now.
    // Its event cursor moves along so events already fired do not fire again.
    r.current = r.next;
    r.time = r.nextTime;
    r.events = r.nextEvents;
    r.next = -1;
    source = r.current;
  }
  CallExit(li, source);
  if (hasPendingController_) return;
  // Without a duration the destination becomes current at once, and there is no next state.
  if (durationSeconds <= 0) {
    EnterState(li, dest, offsetSeconds, false);
    return;
  }
  r.transitionElapsed = 0;
  r.transitionDuration = durationSeconds;
  EnterState(li, dest, offsetSeconds, true);
}

// A duration that is not fixed is a fraction of the source's length, so 0.25 of a 2 s state blends
// for 0.5 s. The offset is always a fraction of the destination's length.
void Animator::StartTransition(int li, const AnimatorStateTransition& t) {
  auto& r = layers_[li];
  float srcLen = StateLength(li, r.current);
  float duration = t.hasFixedDuration ? t.duration : t.duration * srcLen;
  // Triggers are cleared before the exit and enter callbacks run, so one set again by a callback
  // is kept for a later transition.
  ConsumeTriggers(t);
  StartBlend(li, t.destination, duration, t.offset * StateLength(li, t.destination));
}

void Animator::ApplyPending(int li) {
  auto& r = layers_[li];
  // The request is copied and cleared first, so a Play or fade queued by a callback below is not
  // wiped and waits for the next update.
  Pending p = r.pending;
  r.pending = {};
  if (p.kind == PendingKind::Play) {
    float len = StateLength(li, p.state);
    if (std::isinf(p.normalizedTime)) {
      if (p.state == r.current && r.next < 0) return;  // already playing: keep its time
      p.normalizedTime = 0;
    }
    if (r.next >= 0) {  // an interrupted blend: its destination was entered, so it exits
      CallExit(li, r.next);
      r.next = -1;
      if (hasPendingController_) return;
    }
    CallExit(li, r.current);
    if (hasPendingController_) return;
    EnterState(li, p.state, p.normalizedTime * len, false);
  } else if (p.kind == PendingKind::CrossFade) {
    float duration = p.fixedDuration ? p.duration : p.duration * StateLength(li, r.current);
    // A normalised offset of 0.5 into a 4 s state starts it at 2 s.
    float offset = p.offsetNormalized ? p.offsetSeconds * StateLength(li, p.state) : p.offsetSeconds;
    StartBlend(li, p.state, duration, offset);
  }
}

// Inline: every layer of every animator checks its transitions each pass.
inline bool Animator::CheckTransition(int /*li*/, const AnimatorStateTransition& t, float prevNorm, float norm) const {
  if (t.destination < 0) return false;
  if (t.hasExitTime) {
    bool reached;
    if (t.exitTime >= 1.f) {
      // From one upward the exit time counts whole passes: 2.5 is reached halfway through the
      // third pass and stays reached.
      reached = norm >= t.exitTime;
    } else {
      // Below one the exit time comes round every pass: reached once the fraction passes
      // it, or when this frame's step jumped over it into the next pass.
      float frac = norm - std::floor(norm);
      // With exit time 0.9 and a step from 1.7 to 2.1, the fraction is only 0.1, but the mark at
      // 1.9 lies within the step, so it counts. Starting from 1.95, the mark at 1.9 is already
      // behind and moves to 2.9.
      float nextMark = std::floor(prevNorm) + t.exitTime;
      if (nextMark < prevNorm) nextMark += 1.f;
      reached = frac >= t.exitTime || (prevNorm < nextMark && nextMark <= norm);
    }
    if (!reached) return false;
  }
  // All conditions must hold. With none, the exit time alone decides, and a transition with
  // neither is taken at once.
  for (const auto& c : t.conditions) {
    // A condition with no parameter behind it blocks its transition instead of being ignored.
    if (c.parameterIndex < 0) return false;
    const auto& v = values_[c.parameterIndex];
    const auto type = controller_->parameters[c.parameterIndex].type;
    bool isFloat = type == AnimatorControllerParameterType::Float;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If: ok = v.i != 0; break;
      case AnimatorConditionMode::IfNot: ok = v.i == 0; break;
      case AnimatorConditionMode::Greater: ok = isFloat ? v.f > c.threshold : float(v.i) > c.threshold; break;
      case AnimatorConditionMode::Less: ok = isFloat ? v.f < c.threshold : float(v.i) < c.threshold; break;
      // The threshold is rounded to the nearest whole number, so 2.6 compares as 3.
      case AnimatorConditionMode::Equals: ok = v.i == int(std::lround(c.threshold)); break;
      case AnimatorConditionMode::NotEqual: ok = v.i != int(std::lround(c.threshold)); break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::UpdateLayer(int li, float dt) {
  auto& r = layers_[li];
  if (r.current < 0) return;
  // First entry into a layer's state: no exit call is made, since nothing was playing before.
  if (r.needsEnter) {
    r.needsEnter = false;
    // A Play asked for before the first pass starts there instead of the default state.
    if (r.pending.kind == PendingKind::Play) {
      r.current = r.pending.state;
      float n = std::isinf(r.pending.normalizedTime) ? 0.f : r.pending.normalizedTime;
      r.pending = {};
      EnterState(li, r.current, n * StateLength(li, r.current), false);
    } else {
      EnterState(li, r.current, 0, false);
    }
    if (hasPendingController_) return;
  }
  if (r.pending.kind != PendingKind::None) {
    ApplyPending(li);
    if (hasPendingController_) return;
  }

  const float len = StateLength(li, r.current);
  // Taken before time moves, so CheckTransition sees the whole step and can notice an exit mark it
  // jumped over.
  const float prevNorm = r.time / len;
  // Time keeps growing past the clip's length, because exit times count passes.
  r.time += dt * StateSpeed(li, r.current);
  FireEvents(li, r.current, r.events, r.time);
  if (hasPendingController_) return;

  // Both states of a blend advance at their own speeds and fire their own events.
  if (r.next >= 0) {
    r.nextTime += dt * StateSpeed(li, r.next);
    FireEvents(li, r.next, r.nextEvents, r.nextTime);
    if (hasPendingController_) return;
    // The blend runs on the animator's time, not the states' speeds, and the absolute value lets
    // it finish even when the animator plays backwards.
    r.transitionElapsed += std::fabs(dt);
    if (r.transitionElapsed >= r.transitionDuration) {
      // The destination takes over with its time and event cursor. No callbacks run, since exit
      // and enter were both called when the blend began.
      r.current = r.next;
      r.time = r.nextTime;
      r.events = r.nextEvents;
      r.next = -1;
    }
  } else {
    // Transitions are checked only when no blend was running at this point; until one ends, only a
    // queued Play or fade can cut it short.
    const float norm = r.time / len;
    const auto& layer = controller_->layers[li];
    const AnimatorStateTransition* taken = nullptr;
    // Any-state transitions come before the state's own, and within each list the first that
    // passes wins.
    for (const auto& t : layer.anyStateTransitions) {
      if (t.destination == r.current && !t.canTransitionToSelf) continue;
      if (CheckTransition(li, t, prevNorm, norm)) {
        taken = &t;
        break;
      }
    }
    if (!taken)
      for (const auto& t : layer.states[r.current].transitions)
        if (CheckTransition(li, t, prevNorm, norm)) {
          taken = &t;
          break;
        }
    if (taken) {
      StartTransition(li, *taken);
      if (hasPendingController_) return;
    }
  }

  // During a blend only the destination gets update callbacks.
  int playing = r.next >= 0 ? r.next : r.current;
  // The records of a state are made with the runtime and never change until it is made again.
  if (playing != r.recordsOf) {
    r.recordsOf = playing;
    r.recordCount = playing >= 0 && playing < int(r.behaviours.size()) ? r.behaviours[playing].size() : 0;
    r.firstRecord = r.recordCount ? r.behaviours[playing].front().get() : nullptr;
  }
  if (r.recordCount > 0) {
    AnimatorStateInfo info = MakeInfo(li, playing, r.next >= 0 ? r.nextTime : r.time);
    if (r.recordCount == 1) {
      if (!hasPendingController_) r.firstRecord->OnStateUpdate(*this, info, li);
    } else {
      auto& list = r.behaviours[playing];
      // Tested before each call, because the previous record may have asked for a new controller.
      for (size_t i = 0; i < list.size() && !hasPendingController_; ++i) list[i]->OnStateUpdate(*this, info, li);
    }
  }
}

// Clears only the triggers this transition tests; bools and numbers keep their values, and so do
// other triggers.
void Animator::ConsumeTriggers(const AnimatorStateTransition& t) {
  for (const auto& c : t.conditions)
    if (c.parameterIndex >= 0 && controller_->parameters[c.parameterIndex].type == AnimatorControllerParameterType::Trigger)
      values_[c.parameterIndex] = {0.f, 0};
}

// ---- events and tracks --------------------------------------------------------------------

void Animator::FireEvents(int li, int state, EventCursor& cursor, float to) {
  auto* s = StateAt(li, state);
  const EventCursor was = cursor;
  // The cursor moves on before anything fires, and does so even for a state without a clip or
  // events, so a stretch of time is not covered twice.
  cursor = {to, false};
  if (!s || !s->clip || s->clip->events.empty()) return;
  sampler_.FireEvents(*gameObject(), *s->clip, was.time, to, was.inclusive, [this] { return hasPendingController_; });
}

void Animator::ApplyTracks() {
  for (int li = 0; li < layerCount(); ++li) {
    auto& r = layers_[li];
    // The first layer is applied whatever its weight. On other layers the weight only switches the
    // tracks on or off, and since layers go in order, a later one overwrites the same property.
    if (r.weight <= 0 && li > 0) continue;
    // Sprites cannot blend: the state with more weight in a cross-fade is shown.
    bool showNext = r.next >= 0 && r.transitionDuration > 0 && r.transitionElapsed * 2 >= r.transitionDuration;
    int state = showNext ? r.next : r.current;
    auto* s = StateAt(li, state);
    if (s && s->clip) sampler_.Apply(*gameObject(), *s->clip, showNext ? r.nextTime : r.time);
  }
}

}  // namespace Engine
