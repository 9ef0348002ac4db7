#pragma once
// The persistent services object "GameServices": owns the platform back-end, the save store
// and the platform forwarders, hosts routines that must outlive scene changes, watches
// gamepads once the boot scene has handed over, and raises OnPause when focus is lost.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class World;
class InputDevice;
enum class InputDeviceChange;
}  // namespace Engine

namespace Porting {

class PlatformBase;
class SaveManager;
class AchievementManager;
class SystemManager;

/// Which back-end start-up creates.
enum class PlatformKind { PC, Phone };

class GameServices : public Engine::Component {
 public:
  static Engine::Ref<GameServices> Instance;  // one per run
  // The start-up services of the run, one per run (Init sets them, Shutdown forgets them).
  static ::Porting::SaveManager* SaveManager;  // one per run
  static ::Porting::AchievementManager* AchievementManager;  // one per run
  static ::Porting::SystemManager* SystemManager;  // one per run
  static PlatformBase* currentPlatform;  // one per run
  /// Raised when the application loses focus; holds one empty callback from the start.
  static Engine::Multicast<> OnPause;  // one per run

  Engine::Ref<Engine::GameObject> panel;
  float timeScale = 1;

  /// Start-up, before the first scene: creates the back-end and the services object, whose
  /// wake-up reads the whole save store.
  static GameServices* Init(Engine::World& world, PlatformKind kind);
  /// The same with a back-end made by the caller (tests, other targets).
  static GameServices* Init(Engine::World& world, std::unique_ptr<PlatformBase> platform);
  /// Forgets the services of a finished run (the world that held them is gone).
  static void Shutdown();
  /// Start-up from the command line's platform name ("phone" or "desktop").
  static GameServices* Init(Engine::World& world, const std::string& platformName);

  /// Subscribed to the input system's device changes once the boot scene has handed over.
  void OnControllerChanged(Engine::InputDevice* device, Engine::InputDeviceChange deviceChange);
  /// Waits until Instance is set, then runs the save version check.
  Engine::Routine SaveVersionControlRoutine();

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationFocus(bool focused) override;
  /// A write still waiting for its frame is done now, so quitting never drops it.
  void OnApplicationQuit() override;

 private:
  Engine::Routine StartRoutineBody();
  bool subscribed_ = false;
};

}  // namespace Porting
