#include "game/core/scenes/SplashScreenController.h"

#include "engine/core/Log.h"
#include "engine/input/InputSystem.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/core/scenes/SceneLoader.h"
#include "engine/settings/SettingsProvider.h"
#include "game/core/settings/SettingsID.h"

ENGINE_REGISTER_CLASS(SplashScreenController, "SplashScreenController");
ENGINE_REGISTER_MESSAGE(SplashScreenController, OnSkip);

void SplashScreenController::Start() {
  ListenForAnyButton();
  StartRoutine(StartSequence());
}

// Any button skips until the front end's skip action takes over.
void SplashScreenController::ListenForAnyButton() {
  Engine::Ref<SplashScreenController> self(this);
  Engine::InputSystem::Of(*world()).CallOnceOnAnyButtonPress([self](Engine::InputControl*) {
    if (auto* c = self.Get()) {
      c->OnSkip();
      c->ListenForAnyButton();
    }
  });
}

void SplashScreenController::Update() {
  if (!AutoSkipTitle()) return;
  auto* title = dynamic_cast<SplashFirstScreen*>(CurrentElement());
  if (title && title->CanSkip()) OnSkip();
}

SplashElement* SplashScreenController::CurrentElement() const {
  if (_currentIndex < 0 || _currentIndex >= static_cast<int>(_splashElements.size())) return nullptr;
  return _splashElements[static_cast<size_t>(_currentIndex)].Get();
}

SplashEnd SplashScreenController::Next() {
  Engine::Ref<SplashScreenController> self(this);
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
  ++_currentIndex;
  if (auto* e = CurrentElement()) e->Activate(Next());
  else EndSequence();
}

void SplashScreenController::EndSequence() {
  if (onEndMultipleCallsPrevention) return;
  onEndMultipleCallsPrevention = true;
  // The arcade intro clears the setting when it first plays.
  Engine::SettingsProvider& settings = provider ? *provider : Core::GameSettings(*world());
  auto* setting = settings.GetOrCreate<bool>(SettingsID::firstLaunch, true);
  const bool firstLaunch = setting && setting->Value();
  Engine::Log::Info("Splash sequence ended");
  Core::SceneLoader* loader = (firstLaunch || forceIntro) ? _arcadeSceneLoader.Get() : _sceneLoader.Get();
  if (loader) loader->LoadScenes();
}

void SplashScreenController::OnSkip() {
  if (Engine::Time::time() <= 0.25f) return;
  SplashElement* e = CurrentElement();
  if (!e || !e->CanSkip() || !e->gameObject()->activeInHierarchy()) return;
  e->Skip(Next());
}

void SplashScreenController::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("_splashElements", _splashElements);
  v.Field("_sceneLoader", _sceneLoader);
  v.Field("_arcadeSceneLoader", _arcadeSceneLoader);
  v.Field("_timeBetweenSplashes", _timeBetweenSplashes);
  v.Field("forceIntro", forceIntro);
}
