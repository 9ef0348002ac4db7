/*
 * Poses an object tree from a clip at a given time and sends the clip events that playback has
 * crossed. Apply resolves each track to an object and a property on the first call for a clip,
 * then reuses that table, which is keyed by the clip's address alone. The bindings therefore
 * belong to the root of that first call until Clear is called. FireEvents does not use the table
 * and keeps only the names it has warned about.
 */
#include "engine/animation/ClipSampler.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Transform.h"

namespace Engine {
namespace {
// Bounds the passes one call can fire events for after a huge step.
constexpr int kMaxEventPasses = 64;
}  // namespace

void ClipSampler::Apply(GameObject& root, const AnimationClip& clip, float seconds) {
  if (clip.tracks.empty()) return;
  float t = seconds;
  if (clip.length > 0) {
    if (clip.loop) {
      // fmod keeps the sign of the time, so a negative result is moved up one length: with length
      // 2, 5 becomes 1 and -0.5 becomes 1.5.
      t = std::fmod(seconds, clip.length);
      if (t < 0) t += clip.length;
    } else {
      t = std::clamp(seconds, 0.f, clip.length);
    }
  }
  std::vector<Binding>* found = last_.clip == &clip ? last_.bindings : nullptr;
  auto it = found ? bindings_.end() : bindings_.find(&clip);
  if (!found && it == bindings_.end()) {
    std::vector<Binding> b(clip.tracks.size());
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
      const auto& tr = clip.tracks[i];
      Transform* target = tr.path.empty() ? root.transform() : root.transform()->Find(tr.path);
      b[i].target = target ? target->gameObject() : nullptr;
      b[i].property = AnimatableProperties::Find(tr.component, tr.property);
      if (!target) {
        Log::WarningOn(&root, "Animation: clip '{}' animates missing object '{}'", clip.name, tr.path);
      } else if (!b[i].property) {
        Log::WarningOn(&root, "Animation: clip '{}' animates unknown property {}.{}", clip.name, tr.component, tr.property);
      } else if (b[i].property->kind != tr.kind) {
        Log::WarningOn(&root, "Animation: clip '{}' animates {}.{} with keys of another kind", clip.name, tr.component,
                       tr.property);
        // Clearing the property makes the loop below skip this track, so its setter never receives
        // a value of another kind.
        b[i].property = nullptr;
      }
    }
    it = bindings_.emplace(&clip, std::move(b)).first;
  }
  if (!found) {
    // Elements of the table stay where they are until it is cleared.
    found = &it->second;
    last_ = {&clip, found};
  }
  for (size_t i = 0; i < clip.tracks.size(); ++i) {
    // Bindings and tracks are matched by index, so a clip's tracks must not change while its table
    // is kept.
    auto& b = (*found)[i];
    if (!b.property) continue;
    if (GameObject* go = b.target.Get()) b.property->set(*go, AnimationClip::Sample(clip.tracks[i], t));
  }
}

void ClipSampler::FireEvents(GameObject& target, const AnimationClip& clip, float from, float to, bool inclusive,
                             const std::function<bool()>& stop) {
  if (clip.events.empty() || to < from) return;
  const float len = clip.length;
  const Ref<GameObject> keep(&target);
  // The open start lets back-to-back ranges share a boundary: (0,1] then (1,2] fire an event at 1
  // once.
  auto inRange = [&](float t) { return (t > from || (inclusive && t == from)) && t <= to; };
  // Returns false when firing must end (the receiver asked to stop, or the object is gone).
  auto fire = [&](const AnimationEvent& e) {
    if (!Messages::Send(target, e.functionName, e.arg) && warnedEvents_.insert(e.functionName).second)
      Log::WarningOn(&target, "Animation: event '{}' of clip '{}' has no receiver on '{}'", e.functionName, clip.name,
                     target.name());
    return keep.Get() && !(stop && stop());
  };
  if (!clip.loop || len <= 0) {
    for (const auto& e : clip.events) {
      // Stopping here relies on the events being sorted by time.
      if (e.time > to) break;
      if (inRange(e.time) && !fire(e)) return;
    }
    return;
  }
  // With length 2, from 1.5 and to 4.5, the passes start at 0, 2 and 4, so an event at 0.5 fires
  // at 2.5 and 4.5.
  float firstPass = std::floor(from / len);
  int passes = int(std::floor(to / len) - firstPass) + 1;
  if (passes > kMaxEventPasses) {
    // Past the limit the latest passes are kept and the earlier ones are dropped.
    firstPass = std::floor(to / len) - float(kMaxEventPasses - 1);
    passes = kMaxEventPasses;
  }
  for (int k = 0; k < passes; ++k) {
    const float base = (firstPass + float(k)) * len;
    for (const auto& e : clip.events) {
      float t = base + e.time;
      if (t > to) break;
      if (inRange(t) && !fire(e)) return;
    }
  }
}

}  // namespace Engine
