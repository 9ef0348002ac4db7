#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/time/Time.h"
#include "tests/game/core/ServicesFixture.h"

using Engine::Log;
using Porting::DeviceChange;
using Porting::DeviceInfo;
using Porting::GameServices;
using Porting::PlatformKind;

namespace {
// Reads the store when it wakes, as any scene object might.
struct EarlyReader : Engine::Component {
  int seen = -1;
  void Awake() override {
    if (GameServices::SaveManager) seen = GameServices::SaveManager->Get("STATS_kills", -2);
  }
};
}  // namespace

class Services : public CoreTesting::ServicesRun {
 protected:
  // Gamepads the fake input layer lists as connected.
  std::vector<uint64_t> pads;
  void Wire() {
    GameServices::ConnectedGamepads() = [this] { return pads; };
    GameServices::PanelFactory() = [](Engine::World& w, const std::string& name) {
      return name == "ControllerDisconnect" ? w.CreateGameObject(name) : nullptr;
    };
  }
  void Plug(uint64_t id) {
    pads.push_back(id);
    DeviceInfo d{id, true};
    GameServices::DeviceChanges().Invoke(&d, DeviceChange::Added);
  }
  // The device is still listed while its removal is announced.
  void Unplug(uint64_t id, DeviceChange how = DeviceChange::Removed) {
    DeviceInfo d{id, true};
    GameServices::DeviceChanges().Invoke(&d, how);
    pads.erase(std::remove(pads.begin(), pads.end(), id), pads.end());
  }
  Engine::GameObject* Panel() { return GameServices::Instance->panel.Get(); }
  void EnterStageScene() {
    auto* s = tw->world().CreateScene("Menu", 1);
    tw->world().SetActiveScene(s);
    tw->Step(2);
  }
};

TEST_F(Services, SaveStoreIsCompleteBeforeTheFirstSceneWakes) {
  StartRun(PlatformKind::PC).Set("STATS_kills", 12, true);
  tw->Step(2);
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
  Plug(1);
  Plug(2);
  auto* boot = tw->world().CreateScene("Boot", 0);
  tw->world().SetActiveScene(boot);
  tw->Step(3);
  Unplug(1);
  Unplug(2);
  EXPECT_EQ(GameServices::Instance->panel.Get(), nullptr);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);

  Plug(1);
  Plug(2);
  EnterStageScene();
  ASSERT_NE(Panel(), nullptr);
  EXPECT_FALSE(Panel()->activeSelf());
  EXPECT_EQ(Panel()->scene(), tw->world().PersistentScene());
  Unplug(1);
  EXPECT_FALSE(Panel()->activeSelf());
  Engine::Time::SetTimeScale(0.5f);
  Unplug(2, DeviceChange::Disconnected);
  EXPECT_TRUE(Panel()->activeSelf());
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.0f);
  // Keyboards and other devices never count.
  DeviceInfo keyboard{99, false};
  GameServices::DeviceChanges().Invoke(&keyboard, DeviceChange::Added);
  EXPECT_TRUE(Panel()->activeSelf());
  Engine::Time::SetTimeScale(0.25f);
  pads.push_back(3);
  DeviceInfo back{3, true};
  GameServices::DeviceChanges().Invoke(&back, DeviceChange::Reconnected);
  EXPECT_FALSE(Panel()->activeSelf());
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.5f);
  Engine::Time::SetTimeScale(0.75f);
  Plug(4);  // arriving while hidden leaves the time scale alone
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 0.75f);
  GameServices::DeviceChanges().Invoke(nullptr, DeviceChange::Removed);
}

TEST_F(Services, MissingPanelTemplateIsLoggedAndTheWatchStaysQuiet) {
  StartRun(PlatformKind::PC);
  GameServices::ConnectedGamepads() = [this] { return pads; };
  Plug(1);
  Log::Clear();
  EnterStageScene();
  EXPECT_EQ(Log::Count("Create controller disconnect panel prefab!"), 1u);
  EXPECT_EQ(GameServices::DeviceChanges().Count(), 1u);
  Unplug(1);
  EXPECT_FLOAT_EQ(Engine::Time::timeScale(), 1.0f);
}

TEST_F(Services, FocusLossRaisesPauseEachTimeAndRegainingDoesNothing) {
  StartRun(PlatformKind::PC);
  int pauses = 0;
  auto cb = Engine::Callback<>::Lambda(this, [&] { ++pauses; });
  GameServices::OnPause += cb;
  tw->world().NotifyApplicationFocus(false);
  tw->world().NotifyApplicationFocus(false);
  tw->world().NotifyApplicationFocus(true);
  GameServices::OnPause -= cb;
  EXPECT_EQ(pauses, 2);
  EXPECT_EQ(GameServices::OnPause.Count(), 1u);  // the empty callback it starts with
}
