/*
 * Holds the components that trigger scene changes, mostly by calling a SceneLoader they refer to.
 * The menu and lose paths can wait first and give way to a change already running; the idle path
 * counts down in Update and also waits for the loading canvas to be gone. The other two work
 * differently: one only shows an object depending on the current stage's name, and one asks the
 * scene manager directly to unload its own scene.
 */
#include "game/core/scenes/SceneChangeComponents.h"

#include "engine/core/Log.h"
#include "engine/loading/SceneManager.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/time/Time.h"
#include "game/core/scenes/LoadingManager.h"
#include "game/core/scenes/SceneFlowServices.h"
#include "game/core/scenes/SceneHelpers.h"
#include "game/core/scenes/SceneLoader.h"

ENGINE_REGISTER_CLASS(BackToMenu, "BackToMenu");
ENGINE_REGISTER_CLASS(EndScreenLoader, "EndScreenLoader");
ENGINE_REGISTER_CLASS(IntroIdleLoader, "IntroIdleLoader");
ENGINE_REGISTER_CLASS(ActivatorContainer, "ActivatorContainer");
ENGINE_REGISTER_MESSAGE(ActivatorContainer, ActiveContainer);
ENGINE_REGISTER_CLASS(Core::UnloadSceneWhenEmpty, "Core.UnloadSceneWhenEmpty");


namespace {
/// A change started through the loading manager is running.
bool ChangeRunning() {
  return Core::LoadingManager::HasInstance() && Core::LoadingManager::Instance()->IsWorking;
}
}  // namespace

// A delay of zero or less goes at once. A longer one is checked here and again after the wait,
// because another change may start in between.
void BackToMenu::Back(float delay) {
  if (delay > 0) {
    if (!ChangeRunning()) StartRoutine(BackLater(delay));
    return;
  }
  GoToMenu();
}

Engine::Routine BackToMenu::BackLater(float delay) {
  co_await Engine::WaitForSeconds(delay);
  if (!ChangeRunning()) GoToMenu();
}

void BackToMenu::GoToMenu() {
  if (ChangeRunning()) return;
  // The pause menu is told before the load is requested; without that service the load still goes
  // ahead.
  if (auto* pause = Engine::ServiceRegistry::Find<Core::IPauseMenu>(this)) pause->ReturnToMainMenu();
  if (auto* l = sceneLoader.Get()) l->LoadScenes();
}

void BackToMenu::VisitFields(Engine::FieldVisitor& v) {
  Singleton::VisitFields(v);
  v.Field("sceneLoader", sceneLoader);
}

void EndScreenLoader::GoToLose(float delay) {
  // Set at once, before any delay, so others can see the game over while the lose screen is still
  // pending.
  IsGamingOver = true;
  if (delay > 0) {
    if (!ChangeRunning()) StartRoutine(LoseLater(delay));
    return;
  }
  GoToLoseNow();
}

Engine::Routine EndScreenLoader::LoseLater(float delay) {
  co_await Engine::WaitForSeconds(delay);
  if (!ChangeRunning()) GoToLoseNow();
}

void EndScreenLoader::GoToLoseNow() {
  if (ChangeRunning()) return;
  if (auto* l = LoseEndScreen.Get()) l->LoadScenes();
  if (auto* c = Container.Get()) c->SetActive(false);
  if (auto* bars = Engine::ServiceRegistry::Find<Core::IBossHealthBars>(this)) bars->DisableAllBossSliders();
  IsGamingOver = false;
}

void EndScreenLoader::VisitFields(Engine::FieldVisitor& v) {
  Singleton::VisitFields(v);
  v.Field("LoseEndScreen", LoseEndScreen);
  v.Field("Container", Container);
  v.Field("bossUI", bossUI);
}

void ActivatorContainer::ActiveContainer() {
  auto* runner = Engine::ServiceRegistry::Find<Core::IStageRunner>(this);
  std::shared_ptr<Engine::DataAsset> stage = runner ? runner->CurrentStage() : nullptr;
  // No runner or no current stage leaves the container as it is, just like a stage with another
  // name.
  if (!stage || (stage->name() != "Stage1" && stage->name() != "TestStage")) return;
  if (auto* c = container.Get()) c->SetActive(true);
}

void ActivatorContainer::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("container", container);
}

void IntroIdleLoader::Start() { _timer = idleTimeToPlayIntro; }

void IntroIdleLoader::Update() {
  bool anyShown = false;
  for (auto& r : requiredActiveObj)
    if (auto* go = r.Get(); go && go->activeInHierarchy()) anyShown = true;
  if (!anyShown) {
    // Idle time has to be unbroken: while none of the required objects is shown, the countdown
    // stays at its full length.
    _timer = idleTimeToPlayIntro;
    return;
  }
  const float dt = Engine::Time::deltaTime();
  const float now = Engine::Time::unscaledTime();
  // Input counts as recent within two frame times: with a delta of 0.016, input 0.02 seconds ago
  // resets the timer and input 0.05 seconds ago does not.
  auto recent = [&](float last) { return now - last < 2 * dt; };
  if (auto* input = Engine::ServiceRegistry::Find<Core::IInputActivity>(this);
      input && (recent(input->LastInputTime()) || recent(input->LastMouseMove())))
    _timer = idleTimeToPlayIntro;
  _timer -= dt;
  // One change only: the timer stays below zero until the scene goes.
  if (_timer < 0 && !started_ && !Core::LoadingManager::IsLoading() && gameObject()->scene() && gameObject()->scene()->isLoaded()) {
    // Set before the load is requested, so later frames cannot request it again.
    started_ = true;
    if (auto* l = introSceneLoader.Get()) l->LoadScenes();
  }
}

void IntroIdleLoader::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("introSceneLoader", introSceneLoader);
  v.Field("idleTimeToPlayIntro", idleTimeToPlayIntro);
  v.Field("requiredActiveObj", requiredActiveObj);
}

namespace Core {

void UnloadSceneWhenEmpty::Start() {
  if (!TryUnload()) StartRoutine(Retry());
}

Engine::Routine UnloadSceneWhenEmpty::Retry() {
  // Waits before trying, since Start has just made a failed attempt, then tries once a second
  // until an unload is requested.
  do co_await Engine::WaitForSeconds(1);
  while (!TryUnload());
}

bool UnloadSceneWhenEmpty::TryUnload() {
  Engine::Scene* scene = gameObject()->scene();
  // This component's object accounts for one root, so a second root means the scene is still in
  // use.
  if (!scene || scene->rootCount() > 1) return false;
  Engine::SceneManager::Of(*world()).UnloadSceneAsync(scene->buildIndex());
  return true;
}

}  // namespace Core
