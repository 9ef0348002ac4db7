/*
 * Fades splash pictures and the title screen in and out by stepping a canvas group's alpha each
 * frame. A picture runs show, hold and hide as chained routines and then calls the callback it was
 * given, which moves the sequence on. The title screen ignores that callback: it stays until
 * skipped and then starts its own scene loader.
 */
#include "game/core/scenes/SplashElement.h"

#include "engine/core/Log.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "game/core/scenes/SceneLoader.h"

ENGINE_REGISTER_CLASS(SplashImage, "SplashImage");
ENGINE_REGISTER_CLASS(SplashFirstScreen, "SplashFirstScreen");

namespace {
// A missing group reads as alpha 0, which ends a fade-out at once but would keep a fade-in running
// forever.
float AlphaOf(const Engine::Ref<Engine::CanvasGroup>& g) { return g.Get() ? g.Get()->alpha : 0.f; }
void SetAlpha(const Engine::Ref<Engine::CanvasGroup>& g, float a) {
  if (auto* group = g.Get()) group->alpha = a;
}
}  // namespace

void SplashImage::Activate(SplashEnd onEnd) {
  Engine::Log::Info("Splash {} shown", gameObject()->name());
  // Cleared before the object is activated, so no frame shows it at a leftover alpha.
  SetAlpha(_canvasGroup, 0);
  gameObject()->SetActive(true);
  StopRoutine(routine_);
  routine_ = StartRoutine(ShowRoutine(std::move(onEnd)));
}

Engine::Routine SplashImage::ShowRoutine(SplashEnd onEnd) {
  while (AlphaOf(_canvasGroup) < 1.f) {
    // The field is a rate: 0.5 adds half the alpha range per second, so the fade from 0 to 1 takes
    // about 2 seconds.
    SetAlpha(_canvasGroup, AlphaOf(_canvasGroup) + _fadeTime * Engine::Time::deltaTime());
    co_await Engine::NextFrame();
    // The group may be destroyed during the wait; its alpha would then read 0 and the loop would
    // not end.
    if (!_canvasGroup.Get()) break;
  }
  SetAlpha(_canvasGroup, 1.f);
  co_await Engine::WaitForSeconds(_showTime);
  // Deactivate stops routine_, which is still this routine, so nothing may follow this call.
  Deactivate(std::move(onEnd));
}

void SplashImage::Deactivate(SplashEnd onEnd) {
  StopRoutine(routine_);
  routine_ = StartRoutine(HideRoutine(std::move(onEnd)));
}

Engine::Routine SplashImage::HideRoutine(SplashEnd onEnd) {
  // Starts from the current alpha, so hiding a half-faded picture does not jump to full first.
  while (AlphaOf(_canvasGroup) > 0.f) {
    SetAlpha(_canvasGroup, AlphaOf(_canvasGroup) - _fadeTime * Engine::Time::deltaTime());
    co_await Engine::NextFrame();
  }
  SetAlpha(_canvasGroup, 0.f);
  gameObject()->SetActive(false);
  if (onEnd) onEnd();
}

void SplashImage::Skip(SplashEnd onEnd) {
  Engine::Log::Info("Splash {} skipped", gameObject()->name());
  // Also drops the callback held by a running fade, so the sequence moves on once, through the one
  // passed in here.
  StopAllRoutines();
  routine_ = {};
  SetAlpha(_canvasGroup, 0.f);
  gameObject()->SetActive(false);
  if (onEnd) onEnd();
}

void SplashImage::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("_canvasGroup", _canvasGroup);
  v.Field("_fadeTime", _fadeTime);
  v.Field("_showTime", _showTime);
}

void SplashFirstScreen::Activate(SplashEnd) {
  Engine::Log::Info("Splash {} shown", gameObject()->name());
  SetAlpha(_canvasGroup, 0);
  if (auto* prompt = _pressAnyButton.Get()) prompt->SetActive(false);
  gameObject()->SetActive(true);
  StopRoutine(routine_);
  routine_ = StartRoutine(FadeIn());
}

Engine::Routine SplashFirstScreen::FadeIn() {
  while (AlphaOf(_canvasGroup) < 1.f) {
    auto* prompt = _pressAnyButton.Get();
    // At the default rate of 0.5 per second the prompt appears after about 1.3 seconds, before the
    // fade is complete.
    if (prompt && !prompt->activeSelf() && AlphaOf(_canvasGroup) > 0.65f) prompt->SetActive(true);
    SetAlpha(_canvasGroup, AlphaOf(_canvasGroup) + _fadeTime * Engine::Time::deltaTime());
    co_await Engine::NextFrame();
    if (!_canvasGroup.Get()) break;
  }
  SetAlpha(_canvasGroup, 1.f);
}

// Uses the same threshold as the prompt in FadeIn, so a skip is accepted once the player can see
// the prompt.
bool SplashFirstScreen::CanSkip() const {
  auto* prompt = _pressAnyButton.Get();
  return prompt && prompt->activeInHierarchy() && AlphaOf(_canvasGroup) > 0.65f;
}

void SplashFirstScreen::Skip(SplashEnd) {
  if (_once) return;
  // Set before loading, so further presses while the scenes load do not start a second change.
  _once = true;
  Engine::Log::Info("Title screen skipped");
  if (auto* loader = _sceneLoader.Get()) loader->LoadScenes();
}

void SplashFirstScreen::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("_canvasGroup", _canvasGroup);
  v.Field("_pressAnyButton", _pressAnyButton);
  v.Field("_splashScreenController", _splashScreenController);
  v.Field("_sceneLoader", _sceneLoader);
  v.Field("_fadeTime", _fadeTime);
  v.Field("_once", _once);
}
