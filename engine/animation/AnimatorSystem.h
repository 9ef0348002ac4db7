#pragma once
// Advances every active and enabled Animator of a world in the frame's animation pass.
#include <cstddef>
#include <vector>

#include "engine/scene/WorldSystem.h"

namespace Engine {

class Animator;
class World;

class AnimatorSystem : public WorldSystem {
 public:
  /// The world's system, added on first use.
  static AnimatorSystem& Of(World& world);

  void Animate(World& world) override;
  int Order() const override { return 0; }

  size_t Count() const { return live_; }

 private:
  friend class Animator;
  void Add(Animator* a);
  void Remove(Animator* a);

  std::vector<Animator*> animators_;  // slots are nulled on removal and compacted after a pass
  size_t live_ = 0;
};

}  // namespace Engine
