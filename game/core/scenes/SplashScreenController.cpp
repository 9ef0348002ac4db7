/*
 * Runs the splash elements by index and passes each one a callback that leads to the next. When an
 * element finishes or is skipped, the callback waits the gap, advances the index and activates the
 * following element. When none is left, EndSequence starts either the arcade or the normal scene
 * loader. Skip input goes to the current element with the same kind of callback, so both ways
 * continue alike.
 */
#include "game/core/scenes/SplashScreenController.h"

#include "engine/core/Log.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/core/scenes/SceneLoader.h"
#include "engine/settings/SettingsProvider.h"
#include "game/core/settings/SettingsID.h"

ENGINE_REGISTER_CLASS(SplashScreenController, "SplashScreenController");
ENGINE_REGISTER_MESSAGE(SplashScreenController, OnSkip);

void SplashScreenController::Start() {
  ListenForSkip();
  StartRoutine(StartSequence());
}

// The interface's skip action, on a copy of the controls of our own so enabling it here leaves
// every other user of the shared asset alone.
void SplashScreenController::ListenForSkip() {
  auto shared = Engine::InputActionAsset::Load(*world(), kControlsPath);
  // Without the controls there is no skip input, but the sequence still plays through.
  if (!shared) return;
  skip_.controls = shared->Clone();
  // Points into the cloned asset, so it is valid only as long as skip_.controls is.
  skip_.action = skip_.controls->FindAction(kSkipAction);
  if (!skip_.action) {
    Engine::Log::Error("Splash: no action \"{}\" in {}", kSkipAction, kControlsPath);
    return;
  }
  skip_.action->performed.Add({this, &SplashScreenController::OnSkipPerformed, "OnSkip"});
  skip_.action->Enable();
}

void SplashScreenController::OnSkipPerformed(const Engine::CallbackContext&) { OnSkip(); }

// The action is unhooked, disabled and cleared before the copy that owns it is released.
void SplashScreenController::OnDestroy() {
  if (skip_.action) {
    skip_.action->performed.RemoveTarget(this);
    skip_.action->Disable();
    skip_.action = nullptr;
  }
  skip_.controls.reset();
  Singleton::OnDestroy();
}

void SplashScreenController::Update() {
  if (!AutoSkipTitle()) return;
  // Only the title screen is skipped automatically; the elements before it play at their normal
  // length.
  auto* title = dynamic_cast<SplashFirstScreen*>(CurrentElement());
  if (title && title->CanSkip()) OnSkip();
}

SplashElement* SplashScreenController::CurrentElement() const {
  // An index past the end gives null, which the sequence takes as its end.
  if (_currentIndex < 0 || _currentIndex >= static_cast<int>(_splashElements.size())) return nullptr;
  return _splashElements[static_cast<size_t>(_currentIndex)].Get();
}

SplashEnd SplashScreenController::Next() {
  Engine::Ref<SplashScreenController> self(this);
  // An element may call this after the controller is destroyed; the Ref then turns it into a
  // no-op.
  return [self] {
    if (auto* c = self.Get()) c->NextSequence();
  };
}

Engine::Routine SplashScreenController::StartSequence() {
  co_await Engine::NextFrame();
  co_await Engine::WaitForSeconds(_timeBetweenSplashes);
  if (auto* e = CurrentElement()) e->Activate(Next());
  else EndSequence();
}

void SplashScreenController::NextSequence() { StartRoutine(NextAfterGap()); }

Engine::Routine SplashScreenController::NextAfterGap() {
  co_await Engine::WaitForSeconds(_timeBetweenSplashes);
  // Advanced only after the gap. Until then the current element is the one just hidden, and OnSkip
  // rejects it as inactive, so a press in the gap cannot move the sequence on twice. With three
  // elements the index goes 0, 1, 2, and at 3 the sequence ends.
  ++_currentIndex;
  if (auto* e = CurrentElement()) e->Activate(Next());
  else EndSequence();
}

void SplashScreenController::EndSequence() {
  // Guards the hand-over, so the loader is started at most once.
  if (onEndMultipleCallsPrevention) return;
  onEndMultipleCallsPrevention = true;
  // The arcade intro clears the setting when it first plays.
  Engine::SettingsProvider& settings = provider ? *provider : Core::GameSettings(*world());
  auto* setting = settings.GetOrCreate<bool>(SettingsID::firstLaunch, true);
  // A setting that cannot be obtained counts as not the first launch; forceIntro still selects the
  // arcade loader.
  const bool firstLaunch = setting && setting->Value();
  Engine::Log::Info("Splash sequence ended");
  Core::SceneLoader* loader = (firstLaunch || forceIntro) ? _arcadeSceneLoader.Get() : _sceneLoader.Get();
  if (loader) loader->LoadScenes();
}

void SplashScreenController::OnSkip() {
  // Presses in the first quarter second of game time are ignored.
  if (Engine::Time::time() <= 0.25f) return;
  SplashElement* e = CurrentElement();
  if (!e || !e->CanSkip() || !e->gameObject()->activeInHierarchy()) return;
  e->Skip(Next());
}

void SplashScreenController::VisitFields(Engine::FieldVisitor& v) {
  Singleton::VisitFields(v);
  v.Field("_splashElements", _splashElements);
  v.Field("_sceneLoader", _sceneLoader);
  v.Field("_arcadeSceneLoader", _arcadeSceneLoader);
  v.Field("_timeBetweenSplashes", _timeBetweenSplashes);
  v.Field("forceIntro", forceIntro);
}
