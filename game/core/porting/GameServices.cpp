/*
 * Builds and tears down the services of a run. Init installs a back-end and adds the component,
 * whose Awake creates the save store and forwarders on that back-end and then loads the save. The
 * static pointers are plain views of objects owned by file-local unique pointers, so Awake and
 * Shutdown change both together. Once a scene past build index 0 is active, a routine prepares the
 * disconnect panel and starts listening for gamepads; losing the last one stops time and a
 * returning one restores it.
 */
#include "game/core/porting/GameServices.h"

#include <algorithm>
#include <exception>

#include "engine/core/ClassRegistry.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/routines/Waits.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/core/porting/PlatformBackends.h"
#include "game/core/porting/SaveManager.h"

namespace Porting {

ENGINE_REGISTER_CLASS(GameServices, "Porting.GameServices");

Engine::Ref<GameServices> GameServices::Instance;
SaveManager* GameServices::SaveManager = nullptr;
AchievementManager* GameServices::AchievementManager = nullptr;
SystemManager* GameServices::SystemManager = nullptr;
PlatformBase* GameServices::currentPlatform = nullptr;
Engine::Multicast<> GameServices::OnPause = [] {
  Engine::Multicast<> m;
  m.Add(Engine::Callback<>::Lambda(nullptr, [] {}, "empty"));
  return m;
}();

namespace {
// Owners of what the statics point at; they live for the run.
std::unique_ptr<PlatformBase> ownedPlatform;
std::unique_ptr<::Porting::SaveManager> ownedSave;
std::unique_ptr<::Porting::AchievementManager> ownedAchievements;
std::unique_ptr<::Porting::SystemManager> ownedSystem;
}  // namespace

GameServices* GameServices::Init(Engine::World& world, PlatformKind kind) {
  std::unique_ptr<PlatformBase> platform;
  if (kind == PlatformKind::Phone)
    platform = std::make_unique<AndroidPlatform>();
  else
    platform = std::make_unique<PCPlatform>();
  return Init(world, std::move(platform));
}

// Only the exact text "phone" picks the phone; other names, misspelt ones included, give the
// desktop back-end.
GameServices* GameServices::Init(Engine::World& world, const std::string& platformName) {
  return Init(world, platformName == "phone" ? PlatformKind::Phone : PlatformKind::PC);
}

GameServices* GameServices::Init(Engine::World& world, std::unique_ptr<PlatformBase> platform) {
  // An earlier run must flush and let go of its back-end before ownedPlatform is replaced. The new
  // platform must not be null, as its Init is called straight away.
  Shutdown();
  ownedPlatform = std::move(platform);
  currentPlatform = ownedPlatform.get();
  currentPlatform->Init();
  Engine::GameObject* go = world.CreateGameObject("GameServices");
  // Wakes here: the save store is complete before anything else of the run wakes.
  auto* services = go->AddComponent<GameServices>();
  Instance = services;
  world.DontDestroyOnLoad(go);
  return services;
}

void GameServices::Shutdown() {
  // Writes still in flight land (and failures are logged) before the back-end goes.
  if (currentPlatform) currentPlatform->Flush();
  Instance.Reset();
  SaveManager = nullptr;
  AchievementManager = nullptr;
  SystemManager = nullptr;
  currentPlatform = nullptr;
  ownedSave.reset();
  ownedAchievements.reset();
  ownedSystem.reset();
  // The back-end goes last because the store and the forwarders were built with a pointer to it.
  ownedPlatform.reset();
}

void GameServices::Awake() {
  if (!currentPlatform) {
    Engine::Log::Error("GameServices woke without a platform back-end; GameServices::Init creates it");
    return;
  }
  // Inside this class the short names mean the static pointers, so the types need their full path.
  ownedSave = std::make_unique<::Porting::SaveManager>(currentPlatform);
  ownedAchievements = std::make_unique<::Porting::AchievementManager>(currentPlatform);
  ownedSystem = std::make_unique<::Porting::SystemManager>(currentPlatform);
  // The statics are set before Load, because the back-end finds the store through them and returns
  // without reading when it is null.
  SaveManager = ownedSave.get();
  AchievementManager = ownedAchievements.get();
  SystemManager = ownedSystem.get();
  // AwakeMe sets filePath, which the desktop's Load reads from, so it has to come first.
  currentPlatform->AwakeMe();
  currentPlatform->Load();
  Engine::Log::Info("Save store loaded: {} keys from {}", SaveManager->data.Count(), PlatformBase::filePath);
}

void GameServices::Start() { StartRoutine(StartRoutineBody()); }

Engine::Routine GameServices::StartRoutineBody() {
  if (currentPlatform) currentPlatform->StartMe();
  // No active scene counts as still booting; index 0 keeps waiting and index 1 ends the wait.
  auto past_boot = [this] {
    Engine::Scene* s = world()->GetActiveScene();
    return s && s->buildIndex() > 0;
  };
  while (!past_boot()) co_await Engine::NextFrame();
  // The panel is the built-in resource "ControllerDisconnect" of the world's asset store.
  Engine::GameObject* made = nullptr;
  if (Engine::GameObject* t = Engine::AssetDatabase::Of(*world()).LoadResource("ControllerDisconnect"))
    made = world()->Instantiate(*t);
  if (made) {
    world()->DontDestroyOnLoad(made);
    // Starts hidden, because the panel's active state also tells the device handler whether the
    // game is stopped.
    made->SetActive(false);
    panel = made;
  } else {
    Engine::Log::Error("Create controller disconnect panel prefab!");
  }
  Engine::InputSystem::Of(*world()).onDeviceChange.Add(
      Engine::Callback<Engine::InputDevice*, Engine::InputDeviceChange>(this, &GameServices::OnControllerChanged,
                                                                        "OnControllerChanged"));
  subscribed_ = true;
}

void GameServices::OnControllerChanged(Engine::InputDevice* device, Engine::InputDeviceChange deviceChange) {
  using Change = Engine::InputDeviceChange;
  if (!device || !dynamic_cast<Engine::Gamepad*>(device)) return;
  // If the only gamepad leaves but is still listed, it is skipped and the count is 0, so the panel
  // shows. With two gamepads the count is 1 and play goes on.
  const bool leaving = deviceChange == Change::Removed || deviceChange == Change::Disconnected;
  // Count the gamepads still there; the one leaving may still be listed while it goes.
  int connected = 0;
  for (Engine::InputDevice* d : Engine::InputSystem::Of(*world()).devices())
    if (dynamic_cast<Engine::Gamepad*>(d) && d->connected() && !(leaving && d == device)) ++connected;
  Engine::GameObject* p = panel.Get();
  if (!p) return;  // no panel (template missing): nothing to show or hide
  if (!leaving && (deviceChange == Change::Added || deviceChange == Change::Reconnected)) {
    // Time is restored only if the panel is up; connecting a second gamepad during play leaves the
    // time scale alone.
    if (p->activeSelf() && connected > 0) {
      p->SetActive(false);
      Engine::Time::SetTimeScale(timeScale);
    }
  } else if (leaving) {
    // The hidden-panel check protects the saved time scale. If Disconnected is followed by Removed
    // for the same gamepad, the first saves 1 and sets 0; the second finds the panel up and does
    // not save that 0.
    if (!p->activeSelf() && connected == 0) {
      p->SetActive(true);
      timeScale = Engine::Time::timeScale();
      Engine::Time::SetTimeScale(0);
    }
  }
}

Engine::Routine GameServices::SaveVersionControlRoutine() {
  while (!Instance.Get()) co_await Engine::NextFrame();
  if (SaveManager) SaveManager->SaveVersionControl();
}

void GameServices::Update() {
  if (currentPlatform) currentPlatform->UpdateMe();
}

void GameServices::OnDestroy() {
  // Stays false until the boot scene is past, so earlier destruction skips this. The callback has
  // to match the one added in object, method and name.
  if (subscribed_ && world())
    if (auto* input = world()->GetSystem<Engine::InputSystem>())
      input->onDeviceChange.Remove(Engine::Callback<Engine::InputDevice*, Engine::InputDeviceChange>(
          this, &GameServices::OnControllerChanged, "OnControllerChanged"));
  // Null once Shutdown has run, when the back-end is already gone.
  if (currentPlatform) currentPlatform->OnDestroy();
}

void GameServices::OnApplicationQuit() {
  if (SaveManager) SaveManager->Flush();
}

void GameServices::OnApplicationFocus(bool focused) {
  if (!focused) OnPause.Invoke();
}

}  // namespace Porting
