/*
 * Covers scene changes with a canvas whose overlay image fades between opaque and clear. Showing
 * switches the canvas on and clears the overlay to reveal it; hiding makes the overlay opaque
 * again and only then switches the canvas off. When both a stage runner and a stage registry
 * exist, hiding waits for the stage-loaded callback. Both directions share one fade handle, so a
 * new fade replaces a running one, and the loading manager's IsVisible flag follows a few frames
 * after the canvas.
 */
#include "game/core/scenes/LoadingScreen.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "game/core/StageChangeRegistry.h"
#include "game/core/scenes/LoadingManager.h"
#include "game/core/scenes/UnloadOptons.h"
#include "game/core/scenes/SceneFlowServices.h"
#include "engine/scene/World.h"

namespace Core {

ENGINE_REGISTER_CLASS(LoadingScreen, "Core.LoadingScreen");
ENGINE_REGISTER_MESSAGE(LoadingScreen, ShowScreen);
ENGINE_REGISTER_MESSAGE(LoadingScreen, HideScreen);


void LoadingScreen::Awake() {
  if (!loadingScreenCanvas.Get()) loadingScreenCanvas = Engine::Ref<Engine::CanvasGroup>(gameObject()->GetComponentInChildren<Engine::CanvasGroup>(true));
}

void LoadingScreen::Start() { ChangeBackground(backgroundSprites); }

void LoadingScreen::ChangeBackground(const std::vector<std::shared_ptr<Engine::Sprite>>& sprites) {
  if (sprites.empty() || !background.Get()) return;
  background->sprite = sprites[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(sprites.size())))];
}

void LoadingScreen::ShowScreen() {
  Engine::Log::Info("Loading screen shown");
  if (auto* cursor = world()->services().Get<IMouseCursor>()) cursor->SetCursor(false);
  if (auto* black = world()->services().Get<IBlackScreen>()) black->SetBlackScreen(0, 0, 0);
  ActivateCanvas(true, 1.f);
  Fade(1.f, 0.f, {});
}

// Fades at once when there is no stage to wait for; otherwise the fade starts from the
// stage-loaded callback.
void LoadingScreen::HideScreen() {
  if (!world()->services().ProviderOf<IStageRunner>()) {
    FadeOff();
    return;
  }
  auto* registry = StageChangeRegistry::Instance();
  if (!registry) {
    FadeOff();
    return;
  }
  // In a stage: hide once its streamed assets are ready, then forget the registration.
  registry->RegisterOnStageLoaded(OrderedActionList::Action(this, &LoadingScreen::HideAfterStageLoaded, "HideAfterStageLoaded"), 100);
}

void LoadingScreen::HideAfterStageLoaded() {
  FadeOff();
  if (auto* r = StageChangeRegistry::Instance())
    r->RemoveFromOnStageLoaded(OrderedActionList::Action(this, &LoadingScreen::HideAfterStageLoaded), 100, false);
}

// Takes the callback back if the screen goes before the stage is ready, so the registry is not
// left with an action on a destroyed object.
void LoadingScreen::OnDestroy() {
  if (StageChangeRegistry::HasInstance())
    StageChangeRegistry::Instance()->RemoveFromOnStageLoaded(
        OrderedActionList::Action(this, &LoadingScreen::HideAfterStageLoaded), 100, true);
}

void LoadingScreen::FadeOff() {
  // The fade outlives this call, so the callback holds a Ref and checks it before touching the
  // screen.
  Engine::Ref<LoadingScreen> self(this);
  Fade(0.f, 1.f, [self] {
    if (auto* s = self.Get()) {
      s->ActivateCanvas(false, 0.f);
      Engine::Log::Info("Loading screen hidden");
    }
  });
}

// Stopping the running fade also drops its completion: a show that interrupts a hide keeps the
// canvas from being switched off afterwards.
void LoadingScreen::Fade(float from, float to, std::function<void()> onComplete) {
  StopRoutine(fadeCoroutine);
  SetOverlayAlpha(from);
  fadeCoroutine = StartRoutine(FadeRoutine(from, to, std::move(onComplete)));
}

Engine::Routine LoadingScreen::FadeRoutine(float from, float to, std::function<void()> onComplete) {
  float elapsed = 0;
  // With fadingTime 0.5 and a fade from 1 to 0, 0.25 seconds in gives alpha 0.5. A fadingTime of
  // zero skips the loop, and with it the division, and goes straight to the end value.
  while (elapsed < fadingTime) {
    SetOverlayAlpha(from + std::clamp(elapsed / fadingTime, 0.f, 1.f) * (to - from));
    elapsed += Engine::Time::deltaTime();
    co_await Engine::NextFrame();
  }
  // The last step in the loop can fall short of the target, so the exact end value is set before
  // the completion runs.
  SetOverlayAlpha(to);
  if (onComplete) onComplete();
}

void LoadingScreen::SetOverlayAlpha(float a) {
  if (auto* img = fadingScreen.Get()) img->color.a = a;
}

void LoadingScreen::ActivateCanvas(bool shouldEnable, float alpha) {
  if (auto* group = loadingScreenCanvas.Get()) {
    group->gameObject()->SetActive(shouldEnable);
    group->alpha = alpha;
  }
  StartRoutine(MarkVisibleLater(shouldEnable));
}

Engine::Routine LoadingScreen::MarkVisibleLater(bool visible) {
  for (int i = 0; i < 3; ++i) co_await Engine::NextFrame();
  if (LoadingManager::HasInstance())
    if (auto* m = LoadingManager::Instance()) m->IsVisible = visible;
}

void LoadingScreen::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("loadingScreenCanvas", loadingScreenCanvas);
  v.Field("fadingTime", fadingTime);
  v.Field("fadingScreen", fadingScreen);
  v.Field("background", background);
  v.Field("backgroundSprites", backgroundSprites);
}

}  // namespace Core
