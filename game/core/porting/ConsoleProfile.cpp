/*
 * Runs the console components that still act here: a late subscription to device changes, a fixed
 * label, a step to the next scene by build index, and binding overrides that exchange the south
 * and east gamepad buttons. The scene step goes through a loader registered with the world when
 * there is one, else through the scene manager. A missing action or binding is logged and the
 * remaining swaps still run.
 */
#include "game/core/porting/ConsoleProfile.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputSystem.h"
#include "engine/loading/SceneManager.h"
#include "engine/routines/Waits.h"
#include "engine/scene/World.h"
#include "engine/ui/Text.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/SaveManager.h"

ENGINE_REGISTER_CLASS(Porting::SwitchAppletManager, "Porting.SwitchAppletManager");
ENGINE_REGISTER_CLASS(Porting::ShowSwitchApplet, "Porting.ShowSwitchApplet");
ENGINE_REGISTER_CLASS(Porting::ProfileNameUI, "Porting.ProfileNameUI");
ENGINE_REGISTER_CLASS(Porting::XboxProfileHandler, "Porting.XboxProfileHandler");
ENGINE_REGISTER_CLASS(Porting::Core::Switch::PlayStationChanger, "Porting.Core.Switch.PlayStationChanger");
ENGINE_REGISTER_CLASS(Porting::Core::Switch::SwitchChanger, "Porting.Core.Switch.SwitchChanger");

namespace Porting {

Engine::Ref<SwitchAppletManager> SwitchAppletManager::Instance;
Engine::Multicast<> SwitchAppletManager::OnAppletClosed;

namespace {
// Both Add and Remove build their callback here, so the two name the same target, method and
// label.
Engine::Callback<Engine::InputDevice*, Engine::InputDeviceChange> AppletHandler(SwitchAppletManager* m) {
  return {m, &SwitchAppletManager::OnControllerChanged, "OnControllerChanged"};
}
}  // namespace

void SwitchAppletManager::Start() { StartRoutine(SubscribeLater()); }

Engine::Routine SwitchAppletManager::SubscribeLater() {
  co_await Engine::WaitForSeconds(1.0);
  Engine::InputSystem::Of(*world()).onDeviceChange.Add(AppletHandler(this));
  // Set only after the wait, so a manager destroyed within its first second does not try to remove
  // a callback it never added.
  subscribed_ = true;
}

void SwitchAppletManager::OnDestroy() {
  if (subscribed_)
    if (auto* input = world()->GetSystem<Engine::InputSystem>()) input->onDeviceChange.Remove(AppletHandler(this));
  // A manager that woke later has already replaced Instance; destroying the earlier one must not
  // clear it.
  if (Instance.Get() == this) Instance.Reset();
}

Engine::Routine SwitchAppletManager::Close() {
  co_await Engine::NextFrame();
  // Cleared before the event is raised, so a listener that reads open already sees false.
  open = false;
  if (!OnAppletClosed.Empty()) OnAppletClosed.Invoke();
}

void ProfileNameUI::Awake() {
  profileName = GetComponent<Engine::Text>();
  if (auto* t = profileName.Get()) t->SetText("Name");
}

void ProfileNameUI::Update() {
  // Written again each frame, so text set by other code does not stay.
  if (auto* t = profileName.Get()) t->SetText("Name");
}

void XboxProfileHandler::Awake() { LoadNext(); }

// The null check comes first because the static store pointer is empty until the services object
// wakes.
Engine::Routine XboxProfileHandler::Load() {
  while (!(GameServices::SaveManager && GameServices::SaveManager->FullyLoaded())) co_await Engine::NextFrame();
  LoadNext();
}

void XboxProfileHandler::LoadNext() {
  Engine::Scene* active = world()->GetActiveScene();
  // Without an active scene this is -1 + 1 = 0, the first scene; from build index 2 it is 3.
  const int next = (active ? active->buildIndex() : -1) + 1;
  if (auto* loader = world()->services().Get<IBuildSceneLoader>())
    loader->LoadScene(next);
  else
    Engine::SceneManager::Of(*world()).LoadScene(next);
}

}  // namespace Porting

namespace Porting::Core::Switch {

void FaceButtonSwap::ApplyOverridesOnButtons(Engine::InputActionAsset* actionAsset) {
  if (!actionAsset) return;
  struct Swap {
    const char* map;
    const char* action;
    const char* from;
    const char* to;
  } const swaps[] = {{UiMapName, ConfirmActionName, SouthButtonName, EastButtonName},
                     {UiMapName, SkipIntroActionName, SouthButtonName, EastButtonName},
                     {UiMapName, SpeedUpActionName, SouthButtonName, EastButtonName},
                     {UiMapName, CancelActionName, EastButtonName, SouthButtonName},
                     {GameplayMapName, SkipDialogueActionName, SouthButtonName, EastButtonName}};
  for (auto& s : swaps) {
    Engine::InputActionMap* map = actionAsset->FindActionMap(s.map);
    // A missing map is passed on as a null action, so it is logged like a missing action.
    ApplyOverridesOnButton(map ? map->FindAction(s.action) : nullptr, s.from, s.to);
  }
}

void FaceButtonSwap::ApplyOverridesOnButton(Engine::InputAction* inputAction, std::string_view previousPath,
                                            std::string_view newPath) {
  if (!inputAction) {
    Engine::Log::Error("Face-button swap: action missing");
    return;
  }
  for (int i = 0; i < inputAction->bindingCount(); ++i)
    if (inputAction->binding(i).path == previousPath) {
      inputAction->ApplyBindingOverride(i, std::string(newPath));
      return;
    }
  Engine::Log::Error("Face-button swap: {} has no binding {}", inputAction->name(), previousPath);
}

}  // namespace Porting::Core::Switch
