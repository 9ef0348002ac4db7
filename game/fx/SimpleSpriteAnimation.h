#pragma once
// A flip-book of sprites inside an effect object: one pass takes `animationTime`, it may start
// on a random frame, wait before the first change, loop, or switch its object off at the end.
#include <memory>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Random.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Routine;
class SpriteRenderer;
}  // namespace Engine

namespace Core {

class SimpleSpriteAnimation : public Engine::Component {
 public:
  ENGINE_CLONEABLE(SimpleSpriteAnimation)
  Engine::Ref<Engine::SpriteRenderer> visual;
  std::vector<std::shared_ptr<Engine::Sprite>> sprites;
  float animationTime = 1;
  bool deactiveAtEnd = false;
  bool loop = true;
  bool randomStart = false;
  float timeDelay = 0;
  Engine::RoutineHandle anim;
  /// Seconds each frame shows (animationTime over the frame count), set at reset.
  float deltaTime = 0;

  void ResetAnimation();
  void SetSprite(int i);
  void Deactive();
  /// The frame showing now.
  int CurrentFrame() const { return current_; }

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnEnable() override { ResetAnimation(); }

 private:
  Engine::Routine Animate(int startFrame);
  Engine::Rng& StartSource();
  int current_ = 0;
  // Only without an effect manager in the world; seeded like it, from the world's seed.
  Engine::Rng ownRandom_;
  bool ownSeeded_ = false;
};

}  // namespace Core
