#pragma once
// Writes a clip's tracks into an object tree and fires its events. Used by the animator and
// by timelines. Keeps the resolved targets of each clip it has seen for one root object.
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/scene/Ref.h"

namespace Engine {

class GameObject;

class ClipSampler {
 public:
  ClipSampler() = default;
  // The last clip's targets point into the table they came from: a copy looks them up again.
  ClipSampler(const ClipSampler& o) : bindings_(o.bindings_), warnedEvents_(o.warnedEvents_) {}
  ClipSampler& operator=(const ClipSampler& o) {
    if (this != &o) {
      bindings_ = o.bindings_;
      warnedEvents_ = o.warnedEvents_;
      last_ = {};
    }
    return *this;
  }

  /// Applies every track of `clip` at `seconds` (wrapped for a looping clip, clamped otherwise)
  /// to the objects under `root`. Missing targets and unknown properties warn once per clip.
  void Apply(GameObject& root, const AnimationClip& clip, float seconds);

  /// Calls the events of `clip` whose time lies in (from, to] ([from, to] when `inclusive`),
  /// counting every pass of a looping clip, on the components of `target`. Stops early when
  /// `stop` returns true after an event. A backward range fires nothing.
  void FireEvents(GameObject& target, const AnimationClip& clip, float from, float to, bool inclusive,
                  const std::function<bool()>& stop = {});

  /// Forgets the resolved targets (after the object tree changed).
  void Clear() {
    bindings_.clear();
    last_ = {};
  }

 private:
  struct Binding {
    Ref<GameObject> target;
    const AnimatableProperty* property = nullptr;
  };
  std::unordered_map<const AnimationClip*, std::vector<Binding>> bindings_;
  std::unordered_set<std::string> warnedEvents_;
  // The clip applied last and its targets: an animator applies the same clip frame after
  // frame, and the table's buckets and nodes lie apart from the animator.
  struct Last {
    const AnimationClip* clip = nullptr;
    std::vector<Binding>* bindings = nullptr;
  } last_;
};

}  // namespace Engine
