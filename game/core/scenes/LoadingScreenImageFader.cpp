/*
 * Starts an endless alpha tween on the image when enabled, if fading is switched on, and kills it
 * when disabled.
 */
#include "game/core/scenes/LoadingScreenImageFader.h"

#include "engine/core/ClassRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"

namespace Core {

ENGINE_REGISTER_CLASS(LoadingScreenImageFader, "Core.LoadingScreenImageFader");

void LoadingScreenImageFader::OnEnable() {
  if (!shouldFade) return;
  auto* image = imageToFade.Get();
  if (!image) return;
  // Kills any earlier tween first, so two never drive the same alpha.
  fadeCoroutine.Kill();
  fadeCoroutine = Engine::Tweens::Fade(*image, endValue, duration).SetLoops(-1, Engine::LoopType::Yoyo);
}

void LoadingScreenImageFader::OnDisable() {
  // The tween has no end of its own (-1 loops), so this is what stops it.
  fadeCoroutine.Kill();
  fadeCoroutine = {};
}

void LoadingScreenImageFader::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("imageToFade", imageToFade);
  v.Field("endValue", endValue);
  v.Field("duration", duration);
  v.Field("shouldFade", shouldFade);
}

}  // namespace Core
