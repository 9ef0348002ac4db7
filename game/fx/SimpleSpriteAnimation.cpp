/*
 * Flips through a list of sprites on one renderer, driven by a routine that starts over whenever
 * the component is enabled. ResetAnimation shows the start frame at once, works out the time per
 * frame and starts Animate, which reads the sprites and the end flags while it runs. Random starts
 * draw from the effect manager's generator or, without one, from a private generator seeded on
 * first use.
 */
#include "game/fx/SimpleSpriteAnimation.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Random.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "game/fx/EffectManager.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Routine.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/FieldVisitor.h"

namespace Core {

ENGINE_REGISTER_CLASS(SimpleSpriteAnimation, "Core.SimpleSpriteAnimation");

void SimpleSpriteAnimation::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("visual", visual);
  v.Field("sprites", sprites);
  v.Field("animationTime", animationTime);
  v.Field("deactiveAtEnd", deactiveAtEnd);
  v.Field("loop", loop);
  v.Field("randomStart", randomStart);
  v.Field("timeDelay", timeDelay);
}

void SimpleSpriteAnimation::ResetAnimation() {
  const int n = static_cast<int>(sprites.size());
  // Fewer than two sprites leave nothing to flip, so no routine starts.
  if (n < 2) return;
  // A random start never picks the last frame; it draws from the effects' source, never the
  // world's stream, so a flip-book cannot shift the rolls of play.
  const int start = randomStart ? StartSource().Range(0, n - 1) : 0;
  SetSprite(start);
  // Six sprites over 1.5 seconds give 0.25 s each. A random start at frame 4 leaves the frame time
  // alone, so only the first pass is shorter.
  deltaTime = animationTime / static_cast<float>(n);
  // Two routines at once would both write frames to the same renderer.
  if (anim.IsRunning()) StopRoutine(anim);
  anim = StartRoutine(Animate(start));
}

Engine::Rng& SimpleSpriteAnimation::StartSource() {
  if (auto* fx = dynamic_cast<EffectManager*>(Engine::ServiceRegistry::Find<IEffectService>(this))) return fx->random;
  if (!ownSeeded_) {
    // The object id in the mix gives objects of one world different sequences from the same seed.
    ownRandom_.Seed((world() ? world()->settings().seed : 1) ^ (GetId().Packed() << 8) ^ 0xEFFEC7ULL);
    ownSeeded_ = true;
  }
  return ownRandom_;
}

void SimpleSpriteAnimation::SetSprite(int i) {
  if (i < 0 || i >= static_cast<int>(sprites.size())) return;
  current_ = i;
  if (visual) visual->SetSprite(sprites[static_cast<size_t>(i)]);
}

void SimpleSpriteAnimation::Deactive() { gameObject()->SetActive(false); }

Engine::Routine SimpleSpriteAnimation::Animate(int startFrame) {
  if (timeDelay > 0) co_await Engine::WaitForSeconds(timeDelay);
  int frame = startFrame;
  while (true) {
    for (; frame < static_cast<int>(sprites.size()); ++frame) {
      SetSprite(frame);
      co_await Engine::WaitForSeconds(deltaTime);
    }
    // Tested before the loop flag, so deactiveAtEnd wins when both are set.
    if (deactiveAtEnd) {
      Deactive();
      co_return;
    }
    if (!loop) co_return;
    frame = 0;
  }
}

}  // namespace Core
