#pragma once
// Builds large generated animator controllers and crowds of animated objects, shared by the
// animation tests and benchmarks.
#include <cstdint>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Random.h"
#include "engine/scene/World.h"

namespace Engine::Testing {

struct CrowdControllerSettings {
  int layers = 3;
  int parameters = 60;  // a quarter each of floats, ints, bools and triggers
  int statesPerLayer = 40;
  float clipLength = 0.5f;
  int spriteFrames = 6;  // on a "SpriteRenderer" sprite track
  bool withEvents = true;
  uint64_t seed = 1;
};

/// A controller whose states each have a looping clip (sprite track and an event), three
/// transitions on generated conditions and an exit-time one; two any-state transitions per layer.
AnimatorControllerPtr BuildCrowdController(const CrowdControllerSettings& settings = {});

/// Objects with a sprite renderer and an animator playing `controller`.
std::vector<Animator*> SpawnCrowd(World& world, const AnimatorControllerPtr& controller, int count);

/// Sets a few random parameters on each animator, as game code would each frame.
void DriveCrowd(const std::vector<Animator*>& crowd, Rng& rng, int writesPerAnimator = 8);

}  // namespace Engine::Testing
