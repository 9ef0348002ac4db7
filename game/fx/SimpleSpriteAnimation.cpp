#include "game/fx/SimpleSpriteAnimation.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Random.h"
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
  if (n < 2) return;
  // A random start never picks the last frame.
  const int start = randomStart ? Engine::Random::Range(0, n - 1) : 0;
  SetSprite(start);
  deltaTime = animationTime / static_cast<float>(n);
  if (anim.IsRunning()) StopRoutine(anim);
  anim = StartRoutine(Animate(start));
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
    if (deactiveAtEnd) {
      Deactive();
      co_return;
    }
    if (!loop) co_return;
    frame = 0;
  }
}

}  // namespace Core
