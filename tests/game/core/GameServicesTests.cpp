/*
 * Runs the game's service object inside a test world and checks its save store, its gamepad watch
 * and its pause event. StartRun begins a run for one platform; the watch is idle while the scene
 * with index 0 is active, so the gamepad tests call EnterStageScene to get the disconnect panel
 * made. From then on, device changes sent through the input system show or hide that panel and
 * change the global time scale. The services are reached through static members of GameServices.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/input/InputDevice.h"
#include "engine/serialization/DataErrors.h"
#include "engine/ui/Text.h"
#include "engine/input/InputSystem.h"
#include "engine/time/Time.h"
#include "tests/game/core/ServicesFixture.h"

using Engine::Log;
using Porting::GameServices;
using Porting::PlatformKind;

namespace {
// Reads the store when it wakes, as any scene object might.
struct EarlyReader : Engine::Component {
  // The two defaults tell failures apart: -1 means no store existed during Awake, -2 means the
  // store was there but lacked the key.
  int seen = -1;
  void Awake() override {
    if (GameServices::SaveManager) seen = GameServices::SaveManager->Get("STATS_kills", -2);
  }
};
}  // namespace

class Services : public CoreTesting::ServicesRun {
 protected:
  /// The run's assets are the game's own, with the built-in panel.
  void Wire() { Engine::AssetDatabase::Of(tw->world()).SetRoot(BRAWLER_SOURCE_DIR "/assets"); }
  Engine::InputSystem& Input() { return Engine::InputSystem::Of(tw->world()); }
  // The input system takes ownership of the pad; the pointer handed back is for the test to name
  // the device later. The cast is valid because the device was just built as a Gamepad.
  Engine::Gamepad* Plug(const std::string& identity = {}) {
    auto* pad = Input().AddDevice(std::make_unique<Engine::Gamepad>(), identity);
    return static_cast<Engine::Gamepad*>(pad);
  }
  Engine::GameObject* Panel() { return GameServices::Instance->panel.Get(); }
  // Any scene other than the boot scene would do; index 1 is what sets it apart. The two steps
  // give the services time to notice the change and make the panel.
  void EnterStageScene() {
    auto* s = tw->world().CreateScene("Menu", 1);
    tw->world().SetActiveScene(s);
    tw->Step(2);
  }
};

TEST_F(Services, SaveStoreIsCompleteBeforeTheFirstSceneWakes) {
  StartRun(PlatformKind::PC).Set("STATS_kills", 12, true);
  tw->Step(2);
  // A second run must read back what the first one stored, so the 12 has to survive the change of
  // run.
  auto& save = StartRun(PlatformKind::PC);
  EXPECT_EQ(save.Get("STATS_kills", 0), 12);
  auto* boot = tw->world().CreateScene("Boot", 0);
  tw->world().SetActiveScene(boot);
  auto* reader = tw->Create("reader")->AddComponent<EarlyReader>();
  EXPECT_EQ(reader->seen, 12);
  auto* go = tw->world().Find("GameServices");
  ASSERT_NE(go, nullptr);
  EXPECT_EQ(go->scene(), tw->world().PersistentScene());
  EXPECT_EQ(GameServices::Instance.Get(), go->GetComponent<GameServices>());
  EXPECT_NE(GameServices::AchievementManager, nullptr);
  EXPECT_NE(GameServices::SystemManager, nullptr);
  GameServices::AchievementManager->UnlockAchievement("first");  // no effect on these back-ends
}

TEST_F(Services, WatchStartsOnlyAfterTheBootSceneAndNeedsTheLastGamepadToLeave) {
  StartRun(PlatformKind::Phone);
  Wire();
  auto* boot = tw->world().CreateScene("Boot", 0);
  tw->world().SetActiveScene(boot);
  tw->Step(3);
  // The only pad leaves while the boot scene is still active, so neither a panel nor a stopped
  // clock may result.
  Input().RemoveDevice(Plug());
  EXPECT_EQ(Panel(), nullptr);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);

  auto* first = Plug();
  auto* second = Plug("pad-2");
  EnterStageScene();
  ASSERT_NE(Panel(), nullptr);
  EXPECT_FALSE(Panel()->activeSelf());
  EXPECT_EQ(Panel()->scene(), tw->world().PersistentScene());
  // One of two pads goes; pad-2 is still connected, so the panel stays hidden.
  Input().RemoveDevice(first);
  EXPECT_FALSE(Panel()->activeSelf());
  // A scale other than 1 shows later that the old value is put back, not merely reset to normal
  // speed.
  Engine::Time::SetTimeScale(0.5f);
  Input().SetDeviceConnected(second, false);
  EXPECT_TRUE(Panel()->activeSelf());
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.0f);
  // Keyboards and other devices never count.
  Input().AddDevice(std::make_unique<Engine::Keyboard>());
  EXPECT_TRUE(Panel()->activeSelf());
  // Written while the panel is up, this 0.25 must be dropped: reconnecting brings back the 0.5
  // held when the panel appeared.
  Engine::Time::SetTimeScale(0.25f);
  Input().ReconnectDevice(second);
  EXPECT_FALSE(Panel()->activeSelf());
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.5f);
  Engine::Time::SetTimeScale(0.75f);
  Plug();  // arriving while hidden leaves the time scale alone
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.75f);
  // A null device must be tolerated; the test passes here simply by the call returning.
  GameServices::Instance->OnControllerChanged(nullptr, Engine::InputDeviceChange::Removed);
}

TEST_F(Services, MissingPanelTemplateIsLoggedAndTheWatchStaysQuiet) {
  StartRun(PlatformKind::PC);
  Engine::AssetDatabase::Of(tw->world()).SetRoot(dir.string());  // no built-in panel here
  auto* pad = Plug();
  Log::Clear();
  EnterStageScene();
  EXPECT_EQ(Log::Count("Create controller disconnect panel prefab!"), 1u);
  // Without a panel the last pad leaving must not stop time, since nothing on screen would explain
  // the halt.
  Input().RemoveDevice(pad);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
}

TEST_F(Services, FocusLossRaisesPauseEachTimeAndRegainingDoesNothing) {
  StartRun(PlatformKind::PC);
  int pauses = 0;
  // The callback is kept in a variable because the same one is needed to unsubscribe.
  auto cb = Engine::Callback<>::Lambda(this, [&] { ++pauses; });
  GameServices::OnPause += cb;
  tw->world().NotifyApplicationFocus(false);
  tw->world().NotifyApplicationFocus(false);
  tw->world().NotifyApplicationFocus(true);
  GameServices::OnPause -= cb;
  // Two losses in a row count twice, with no regain needed between them, and the regain adds
  // nothing.
  EXPECT_EQ(pauses, 2);
  EXPECT_EQ(GameServices::OnPause.Count(), 1u);  // the empty callback it starts with
}

TEST_F(Services, BuiltInPanelTemplateIsMadeHiddenOnceTheBootSceneHandsOver) {
  Engine::AssetDatabase::SetDefaultRoot(BRAWLER_SOURCE_DIR "/assets");
  StartRun(PlatformKind::PC);
  Log::Clear();
  // The error counter may already hold earlier errors, so only its growth is checked.
  const size_t errorsBefore = Engine::DataErrors::Count();
  EnterStageScene();
  ASSERT_NE(Panel(), nullptr);
  EXPECT_EQ(Engine::DataErrors::Count(), errorsBefore) << Engine::DataErrors::Last();
  EXPECT_FALSE(Log::Contains("Create controller disconnect panel prefab!"));
  EXPECT_FALSE(Panel()->activeSelf());
  EXPECT_EQ(Panel()->name(), "ControllerDisconnect");
  // The panel is inactive here, so the search is told to include inactive objects.
  auto* text = Panel()->GetComponentInChildren<Engine::Text>(true);
  ASSERT_NE(text, nullptr);
  EXPECT_NE(text->text().find("Controller disconnected"), std::string::npos);
  auto* pad = Plug();
  Input().RemoveDevice(pad);
  EXPECT_TRUE(Panel()->activeSelf());
}
