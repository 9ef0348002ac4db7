#include "engine/animation/AnimatorSystem.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/scene/World.h"
#include "engine/timeline/TimelineSystem.h"

namespace Engine {

AnimatorSystem& AnimatorSystem::Of(World& world) {
  if (auto* s = world.GetSystem<AnimatorSystem>()) return *s;
  // Both animation-pass systems are made together, so neither is added while the other's
  // pass runs (adding a system re-sorts the list the world is walking).
  auto* made = world.AddSystem<AnimatorSystem>();
  if (!world.GetSystem<TimelineSystem>()) world.AddSystem<TimelineSystem>();
  return *made;
}

void AnimatorSystem::Add(Animator* a) {
  if (a->systemSlot_ != SIZE_MAX) return;
  a->systemSlot_ = animators_.size();
  animators_.push_back(a);
  ++live_;
}

void AnimatorSystem::Remove(Animator* a) {
  if (a->systemSlot_ == SIZE_MAX || a->systemSlot_ >= animators_.size() || animators_[a->systemSlot_] != a) return;
  animators_[a->systemSlot_] = nullptr;
  a->systemSlot_ = SIZE_MAX;
  --live_;
}

void AnimatorSystem::Animate(World& world) {
  const double dt = world.time().deltaTime;
  const double udt = world.time().unscaledDeltaTime;
  // Index loop: callbacks may enable (append) or disable (null) animators meanwhile.
  for (size_t i = 0; i < animators_.size(); ++i) {
    Animator* a = animators_[i];
    if (!a || a->IsDestroyRequested()) continue;
    a->Update(float(a->updateMode == AnimatorUpdateMode::UnscaledTime ? udt : dt));
  }
  if (live_ != animators_.size()) {
    size_t w = 0;
    for (size_t r = 0; r < animators_.size(); ++r)
      if (Animator* a = animators_[r]) {
        a->systemSlot_ = w;
        animators_[w++] = a;
      }
    animators_.resize(w);
  }
}

}  // namespace Engine
