#pragma once
// Console-build components kept so the platform layer has the same shape on every target:
// an applet manager, a profile-name label, a profile start step and the face-button swaps.
// On this platform the applets and controller handlers do nothing.
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Multicast.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/scene/Ref.h"

namespace Engine {
class InputDevice;
enum class InputDeviceChange;
class InputAction;
class InputActionAsset;
class Text;
}  // namespace Engine

namespace Porting {

class SwitchAppletManager : public Engine::Component {
 public:
  static Engine::Ref<SwitchAppletManager> Instance;  // one per run
  static Engine::Multicast<> OnAppletClosed;  // one per run
  bool open = false;
  bool firstTime = true;

  static void Init() {}
  void OpenApplet() {}
  void OnControllerChanged(Engine::InputDevice*, Engine::InputDeviceChange) {}
  /// After one frame: closes and raises OnAppletClosed when anyone listens.
  Engine::Routine Close();

  void Awake() override { Instance = this; }
  void Start() override;
  void OnDestroy() override;
  ENGINE_CLONEABLE(SwitchAppletManager)

 private:
  Engine::Routine SubscribeLater();
  bool subscribed_ = false;
};

class ShowSwitchApplet : public Engine::Component {
 public:
  void ShowApplet() {}
  ENGINE_CLONEABLE(ShowSwitchApplet)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

/// Shows the profile name; this platform has no profiles, so it is always "Name".
class ProfileNameUI : public Engine::Component {
 public:
  Engine::Ref<Engine::Text> profileName;
  void Awake() override;
  void Update() override;
  ENGINE_CLONEABLE(ProfileNameUI)
};

/// Loads a scene by build index in place of the world's scene manager (a sandbox that keeps its
/// own scenes).
class IBuildSceneLoader {
 public:
  virtual ~IBuildSceneLoader() = default;
  virtual void LoadScene(int buildIndex) = 0;
};

/// Goes on from the profile step to the next scene of the build list.
class XboxProfileHandler : public Engine::Component {
 public:
  void Awake() override;
  /// Waits until the save store is fully loaded, then loads the next scene.
  Engine::Routine Load();
  ENGINE_CLONEABLE(XboxProfileHandler)

 protected:
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void LoadNext();
};

}  // namespace Porting

// Kept in its own namespace, as the console builds name them.
namespace Porting::Core::Switch {

/// Swaps confirm and cancel between the south and east face buttons.
struct FaceButtonSwap {
  static constexpr const char* UiMapName = "UI";
  static constexpr const char* ConfirmActionName = "Select";
  static constexpr const char* SkipIntroActionName = "SkipIntro";
  static constexpr const char* SpeedUpActionName = "SpeedUpCredits";
  static constexpr const char* CancelActionName = "Cancel";
  static constexpr const char* GameplayMapName = "Gameplay";
  static constexpr const char* SkipDialogueActionName = "SkipDialogue";
  static constexpr const char* SouthButtonName = "<Gamepad>/buttonSouth";
  static constexpr const char* EastButtonName = "<Gamepad>/buttonEast";

  static void ApplyOverridesOnButtons(Engine::InputActionAsset* actionAsset);
  /// The first binding whose path is exactly `previousPath` gets `newPath`.
  static void ApplyOverridesOnButton(Engine::InputAction* inputAction, std::string_view previousPath,
                                     std::string_view newPath);
};

class PlayStationChanger : public Engine::Component, public FaceButtonSwap {
 public:
  Engine::InputActionAsset* inputActionAsset = nullptr;
  /// The controls the swap would act on, as scene data names them ("input/PlayerControls.json").
  std::string inputActionAssetPath;
  void VisitFields(Engine::FieldVisitor& v) override {
    Component::VisitFields(v);
    v.Field("inputActionAsset", inputActionAssetPath);
  }
  ENGINE_CLONEABLE(PlayStationChanger)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

class SwitchChanger : public Engine::Component, public FaceButtonSwap {
 public:
  Engine::InputActionAsset* inputActionAsset = nullptr;
  std::string inputActionAssetPath;
  void VisitFields(Engine::FieldVisitor& v) override {
    Component::VisitFields(v);
    v.Field("inputActionAsset", inputActionAssetPath);
  }
  ENGINE_CLONEABLE(SwitchChanger)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace Porting::Core::Switch
