#pragma once
// A headless run with the services object on a chosen platform, the game's assets and the
// managers' scene (the input manager and the four slots), into which a stage can load.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/PlayerInput.h"
#include "engine/input/ScriptedInput.h"
#include "engine/loading/SceneManager.h"
#include "engine/storage/DataFolder.h"
#include "engine/testing/TestWorld.h"
#include "game/character/CharacterServices.h"
#include "game/core/Singleton.h"
#include "game/core/porting/GameServices.h"
#include "game/input/InputManager.h"
#include "game/input/InputServices.h"
#include "game/input/PlayerSelect.h"
#include "game/input/SlotManager.h"

namespace InputTesting {

/// Stands in for the pause menu: opening stops game time, resuming (only while somebody can
/// continue) restarts it, as the pause menu does.
class PauseMenuStandIn : public Engine::Component, public UI::IPauseMenu {
 public:
  bool active = false;
  bool ready = true;
  bool continueInteractable = true;
  int opened = 0;
  /// The `force` of the last opening.
  bool lastForce = false;
  Engine::Multicast<> onResume, onChangeStage;
  bool IsActive() const override { return active; }
  bool IsReady() const override { return ready; }
  void OpenPauseMenu(bool, bool) override;
  void SetPlayersCanvas(float) override {}
  void BackToPauseMenu() override {}
  void SetContinueButtonsInteractable(bool v) override { continueInteractable = v; }
  Engine::Multicast<>& OnResume() override { return onResume; }
  Engine::Multicast<>& OnChangeStage() override { return onChangeStage; }
  /// The continue command: acts only while somebody can continue.
  bool Resume();
  void OnEnable() override { world()->services().Provide<UI::IPauseMenu>(this); }
  void OnDisable() override { world()->services().Withdraw<UI::IPauseMenu>(this); }
};

/// Stands in for the menu character selection while it is shown.
class MenuSelectionStandIn : public Engine::Component, public UI::IMenuCharacterSelection {
 public:
  bool active = true;
  int refreshes = 0;
  bool IsActive() const override { return active; }
  void RefreshPanels() override { ++refreshes; }
  void OnEnable() override { world()->services().Provide<UI::IMenuCharacterSelection>(this); }
  void OnDisable() override { world()->services().Withdraw<UI::IMenuCharacterSelection>(this); }
};

class InputRun : public ::testing::Test {
 protected:
  void Start(Porting::PlatformKind kind) {
    dir = std::filesystem::temp_directory_path() /
          ("brawler-input-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    Engine::DataFolder::SetOverride(dir.string());
    Engine::Log::Clear();
    Engine::AssetDatabase::SetDefaultRoot(BRAWLER_SOURCE_DIR "/assets");
    Engine::AssetDatabase::Of(tw.world()).SetRoot(BRAWLER_SOURCE_DIR "/assets");
    Core::BaseSingleton::ResetRunState();
    Core::Character::CharacterServices::Reset();
    Porting::GameServices::Init(tw.world(), kind);
    Core::BaseSingleton::AssureManagersLoaded();
    tw.Step(2);
    im = tw.world().services().Get<UI::InputManager>();
    ASSERT_TRUE(im);
  }
  void TearDown() override {
    Porting::GameServices::Shutdown();
    Core::Character::CharacterServices::Reset();
  }
  Engine::World& world() { return tw.world(); }
  Engine::ScriptedInput& scripted() { return Engine::ScriptedInput::Of(world()); }
  /// Loads the stage scene `name` beside the managers, makes it active and waits for play.
  void LoadStage(const std::string& name = "Stage1");
  /// Presses and releases a control over two frames.
  void Tap(Engine::InputDevice* d, const char* control) {
    scripted().Press(d, control);
    tw.Step(1);
    scripted().Release(d, control);
    tw.Step(1);
  }
  UI::SlotManager* Slot(int i) { return UI::SlotManager::GetSlot(world(), i); }
  UI::SelectState State(int i) { return Slot(i)->Card().State; }
  int LiveInputs() const {
    int n = 0;
    for (auto& p : im->playerInputs) n += p.Get() ? 1 : 0;
    return n;
  }
  Engine::PlayerInput* InputOf(const Engine::InputDevice* d) const {
    for (auto& p : im->playerInputs)
      if (Engine::PlayerInput* in = p.Get())
        for (auto* x : in->devices())
          if (x == d) return in;
    return nullptr;
  }
  static std::string Map(const Engine::PlayerInput* p) {
    return p && p->currentActionMap() ? p->currentActionMap()->name() : std::string{};
  }

  /// The run's data folder, removed only after the world (its teardown still writes preferences).
  struct DataDir {
    std::filesystem::path path;
    ~DataDir() {
      Engine::DataFolder::SetOverride("");
      if (!path.empty()) std::filesystem::remove_all(path);
    }
  } data;
  std::filesystem::path& dir = data.path;
  Engine::Testing::TestWorld tw;
  UI::InputManager* im = nullptr;
};

}  // namespace InputTesting
