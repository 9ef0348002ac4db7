#pragma once
// Plays an animator controller on its object: parameter values, one state machine per layer,
// clip tracks written into the object's components, clip events, and a state behaviour record
// per state for this object. Updated by the AnimatorSystem in the frame's animation pass
// (after Update and routines, before LateUpdate).
//
// Within one layer and one pass: a requested Play / CrossFade is applied, time advances,
// the clip's events between the old and new time fire, transitions are checked (from any
// state first, then the current state's, each list in order; the first that holds wins and
// consumes its triggers), the update callbacks run, and after all layers the tracks are
// written. Taking a transition calls the source's exit and then the destination's enter at
// once, also for a transition to the same state.
#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/animation/AnimatorStateInfo.h"
#include "engine/animation/ClipSampler.h"
#include "engine/animation/StateMachineBehaviour.h"
#include "engine/core/StringHash.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/EnumNames.h"

namespace Engine {

enum class AnimatorUpdateMode { Normal, UnscaledTime };
ENGINE_ENUM_NAMES(AnimatorUpdateMode, {"Normal", 0}, {"UnscaledTime", 1})

class Animator : public Component {
 public:
  Animator() = default;
  /// A copy plays the same controller with the same settings, from the default states.
  Animator(const Animator& o);
  ~Animator() override;
  ENGINE_CLONEABLE(Animator)

  /// Scene and template data: "controller" (a controller file under the assets folder),
  /// "speed", "keepAnimatorStateOnDisable", "updateMode".
  void VisitFields(FieldVisitor& v) override;

  static int StringToHash(std::string_view name) { return Engine::StringToHash(name); }

  // ---- controller -----------------------------------------------------------------------
  /// Swaps the controller (none stops animating). Parameters take their defaults, every layer
  /// starts again at its default state, and the records are made afresh. During the
  /// animator's own update the swap happens at the end of that update.
  void SetController(AnimatorControllerPtr controller);
  const AnimatorControllerPtr& runtimeAnimatorController() const { return controller_; }
  /// Back to the default state of every layer with default parameters and fresh records.
  void Rebind();

  float speed() const { return speed_; }
  void SetSpeed(float s) { speed_ = s; }
  AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;
  /// When false, disabling the animator resets it as Rebind does.
  bool keepAnimatorStateOnDisable = false;

  // ---- parameters -----------------------------------------------------------------------
  // Unknown names are ignored with one warning per name; reads of unknown names give 0/false.
  void SetFloat(std::string_view name, float v) { SetFloat(StringToHash(name), v, name); }
  void SetFloat(int hash, float v, std::string_view nameForLog = {});
  float GetFloat(std::string_view name) const { return GetFloat(StringToHash(name)); }
  float GetFloat(int hash) const;
  void SetInteger(std::string_view name, int v) { SetInteger(StringToHash(name), v, name); }
  void SetInteger(int hash, int v, std::string_view nameForLog = {});
  int GetInteger(std::string_view name) const { return GetInteger(StringToHash(name)); }
  int GetInteger(int hash) const;
  void SetBool(std::string_view name, bool v) { SetBool(StringToHash(name), v, name); }
  void SetBool(int hash, bool v, std::string_view nameForLog = {});
  bool GetBool(std::string_view name) const { return GetBool(StringToHash(name)); }
  bool GetBool(int hash) const;
  /// A trigger stays set until a transition that tests it is taken, or until reset.
  void SetTrigger(std::string_view name) { SetTrigger(StringToHash(name), name); }
  void SetTrigger(int hash, std::string_view nameForLog = {});
  void ResetTrigger(std::string_view name) { ResetTrigger(StringToHash(name), name); }
  void ResetTrigger(int hash, std::string_view nameForLog = {});
  bool HasParameter(int hash) const { return controller_ && controller_->FindParameter(hash) >= 0; }
  /// Where a parameter of the playing controller sits, for the setters by slot below: a writer
  /// that sets the same parameters every frame finds them once per controller. -1 when the
  /// controller has no such parameter.
  int ParameterSlot(int hash) const { return controller_ ? controller_->FindParameter(hash) : -1; }
  void SetFloatAt(int slot, float v) { values_[size_t(slot)] = {v, int(v)}; }
  void SetIntegerAt(int slot, int v) { values_[size_t(slot)] = {float(v), v}; }
  void SetBoolAt(int slot, bool v) { values_[size_t(slot)] = {v ? 1.f : 0.f, v ? 1 : 0}; }
  int parameterCount() const { return controller_ ? int(controller_->parameters.size()) : 0; }

  // ---- states ---------------------------------------------------------------------------
  int layerCount() const { return int(layers_.size()); }
  float GetLayerWeight(int layer) const;
  void SetLayerWeight(int layer, float w);
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
  /// The destination of a running cross-fade; all zero when none.
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer) const;
  bool IsInTransition(int layer) const;
  /// The clip of the current state (name, length, frame rate, loop), or none.
  const AnimationClip* GetCurrentClip(int layer) const;
  std::string GetCurrentClipName(int layer) const;
  float GetCurrentClipFrameRate(int layer) const;

  static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();
  /// Switches to a state at the next animation pass. `layer` -1: the first layer that has it.
  /// Without a time, a state that already plays keeps its time; another starts at 0.
  void Play(std::string_view state, int layer = -1, float normalizedTime = kKeepTime) {
    Play(StringToHash(state), layer, normalizedTime);
  }
  void Play(int stateHash, int layer = -1, float normalizedTime = kKeepTime);
  /// Blends to a state over a fraction of the current state's length.
  void CrossFade(std::string_view state, float normalizedDuration, int layer = -1, float normalizedOffset = kKeepTime) {
    CrossFade(StringToHash(state), normalizedDuration, layer, normalizedOffset);
  }
  void CrossFade(int stateHash, float normalizedDuration, int layer = -1, float normalizedOffset = kKeepTime);
  /// Blends to a state over `seconds`, starting `offsetSeconds` into it.
  void CrossFadeInFixedTime(std::string_view state, float seconds, int layer = -1, float offsetSeconds = 0) {
    CrossFadeInFixedTime(StringToHash(state), seconds, layer, offsetSeconds);
  }
  void CrossFadeInFixedTime(int stateHash, float seconds, int layer = -1, float offsetSeconds = 0);

  /// The records of one state of one layer (this animator's own instances).
  const std::vector<std::unique_ptr<StateMachineBehaviour>>& GetStateBehaviours(int layer, int state) const;
  /// Every record of class T on any state.
  template <class T>
  std::vector<T*> GetBehaviours() const {
    std::vector<T*> out;
    for (auto& l : layers_)
      for (auto& s : l.behaviours)
        for (auto& b : s)
          if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
    return out;
  }

  /// Advances by `deltaTime` seconds (before speed). The system calls it each frame; tests and
  /// tools may call it directly.
  void Update(float deltaTime);

 protected:
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void QueueCrossFade(int stateHash, int layer, float duration, bool fixedTime, float offset);
  friend class AnimatorSystem;

  enum class PendingKind { None, Play, CrossFade };
  struct Pending {
    PendingKind kind = PendingKind::None;
    int state = -1;
    float normalizedTime = kKeepTime;
    float duration = 0;
    bool fixedDuration = false;
    float offsetSeconds = 0;
    bool offsetNormalized = true;
  };
  struct EventCursor {
    float time = 0;  // seconds into the state (at state speed)
    bool inclusive = true;
  };
  // What every pass reads of a layer comes first and fills one cache line (the kind of a
  // pending request included); the rest is read only while a blend runs or a request waits.
  struct alignas(64) LayerRuntime {
    int current = -1;
    float time = 0;  // seconds into the current state
    EventCursor events;
    int next = -1;  // cross-fade destination
    float nextTime = 0;
    EventCursor nextEvents;
    float weight = 1;
    // The records of the state last run, kept beside the layer's times: the pass runs them
    // every frame, and most states carry one.
    int recordsOf = -1;
    StateMachineBehaviour* firstRecord = nullptr;
    size_t recordCount = 0;
    bool needsEnter = true;
    Pending pending;
    float transitionElapsed = 0;
    float transitionDuration = 0;
    std::vector<std::vector<std::unique_ptr<StateMachineBehaviour>>> behaviours;  // per state
  };
  static_assert(offsetof(LayerRuntime, pending) + sizeof(PendingKind) <= 64);

  void BuildRuntime();
  void ApplyPendingController();
  void UpdateLayer(int li, float dt);
  void ApplyPending(int li);
  void EnterState(int li, int state, float startSeconds, bool asNext);
  void CallEnter(int li, int state);
  void CallExit(int li, int state);
  void StartTransition(int li, const AnimatorStateTransition& t);
  void StartBlend(int li, int dest, float durationSeconds, float offsetSeconds);
  bool CheckTransition(int li, const AnimatorStateTransition& t, float prevNorm, float norm) const;
  void ConsumeTriggers(const AnimatorStateTransition& t);
  float StateSpeed(int li, int state) const;
  float StateLength(int li, int state) const;
  AnimatorStateInfo MakeInfo(int li, int state, float seconds) const;
  void FireEvents(int li, int state, EventCursor& cursor, float toSeconds);
  void ApplyTracks();
  int ResolveLayerForState(int stateHash, int layer) const;
  int ParameterIndex(int hash, std::string_view nameForLog, const char* op);
  const AnimatorState* StateAt(int li, int state) const;

  AnimatorControllerPtr controller_;
  std::string controllerPath_;  // where the data's controller came from, for writing it back
  AnimatorControllerPtr pendingController_;
  bool hasPendingController_ = false;
  bool updating_ = false;
  bool resetOnEnable_ = false;
  float speed_ = 1;
  struct ParamValue {
    float f = 0;
    int i = 0;  // ints, and bools and triggers as 0/1
  };
  std::vector<ParamValue> values_;  // one per controller parameter
  std::vector<LayerRuntime> layers_;
  ClipSampler sampler_;
  std::unordered_set<int> warnedParameters_;
  size_t systemSlot_ = SIZE_MAX;
};

}  // namespace Engine
