/*
 * Covers the console-specific parts: swapped face buttons, the profile name label, the applet
 * manager and the profile step that loads the next scene. The button test works on the game's real
 * input asset, so it depends on the maps and actions defined there. The others build a small world
 * and step it, because the behaviour they check depends on frames, elapsed time or routines.
 */
#include <gtest/gtest.h>

#include "engine/input/InputAction.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputActionMap.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Text.h"
#include "game/core/porting/ConsoleProfile.h"
#include "tests/game/core/ServicesFixture.h"

using Engine::Testing::TestWorld;
using Swap = Porting::Core::Switch::FaceButtonSwap;

TEST(ConsoleProfile, FaceButtonSwapMovesConfirmEastAndCancelSouth) {
  TestWorld tw;
  auto asset = Engine::InputActionAsset::LoadFromFile(std::string(BRAWLER_SOURCE_DIR) + "/assets/input/PlayerControls.json");
  ASSERT_TRUE(asset);
  // Looks through all bindings of the action, not just the first. It compares effective paths, so
  // an override counts in place of the path stored in the asset.
  auto firstPathOn = [&](const char* map, const char* action, const char* path) {
    Engine::InputAction* a = asset->FindActionMap(map)->FindAction(action);
    for (int i = 0; i < a->bindingCount(); ++i)
      if (a->binding(i).effectivePath() == path) return true;
    return false;
  };
  // Lists where an action should be after the swap and where it was before. Cancel goes the
  // opposite way to the confirm actions.
  struct Case {
    const char* map;
    const char* action;
    const char* now;
    const char* before;
  } cases[] = {{"UI", "Select", Swap::EastButtonName, Swap::SouthButtonName},
               {"UI", "SkipIntro", Swap::EastButtonName, Swap::SouthButtonName},
               {"UI", "SpeedUpCredits", Swap::EastButtonName, Swap::SouthButtonName},
               {"UI", "Cancel", Swap::SouthButtonName, Swap::EastButtonName},
               {"Gameplay", "SkipDialogue", Swap::EastButtonName, Swap::SouthButtonName}};
  // Checks the starting paths first; if the asset already had them swapped, the checks after the
  // override would prove nothing.
  for (auto& c : cases) ASSERT_TRUE(firstPathOn(c.map, c.action, c.before)) << c.action;
  Porting::Core::Switch::PlayStationChanger::ApplyOverridesOnButtons(asset.get());
  for (auto& c : cases) {
    EXPECT_TRUE(firstPathOn(c.map, c.action, c.now)) << c.action;
    EXPECT_FALSE(firstPathOn(c.map, c.action, c.before)) << c.action;
  }
  Porting::Core::Switch::SwitchChanger::ApplyOverridesOnButtons(asset.get());  // the same swap again
  // Applying the overrides twice must not swap the buttons back, so Cancel stays on the south
  // button.
  EXPECT_TRUE(firstPathOn("UI", "Cancel", Swap::SouthButtonName));
}

TEST(ConsoleProfile, ProfileNameAlwaysShowsName) {
  TestWorld tw;
  auto* go = tw.Create("label");
  auto* text = go->AddComponent<Engine::Text>();
  go->AddComponent<Porting::ProfileNameUI>();
  EXPECT_EQ(text->text(), "Name");
  // The foreign text lasts until the next step, when the label is written again.
  text->SetText("Someone");
  tw.Step();
  EXPECT_EQ(text->text(), "Name");
}

TEST(ConsoleProfile, AppletManagerSubscribesAfterOneSecondAndCloseRaisesNextFrame) {
  TestWorld tw;
  auto& input = Engine::InputSystem::Of(tw.world());
  const size_t before = input.onDeviceChange.Count();
  auto* m = tw.Create("applets")->AddComponent<Porting::SwitchAppletManager>();
  EXPECT_EQ(Porting::SwitchAppletManager::Instance.Get(), m);
  EXPECT_TRUE(m->firstTime);
  // The subscription is due at 1 second: 0.5 is too early, and 0.5 + 0.6 = 1.1 is past it.
  tw.StepSeconds(0.5);
  EXPECT_EQ(input.onDeviceChange.Count(), before);
  tw.StepSeconds(0.6);
  EXPECT_EQ(input.onDeviceChange.Count(), before + 1);
  input.AddDevice(std::make_unique<Engine::Gamepad>());  // the handler does nothing

  int closed = 0;
  auto cb = Engine::Callback<>::Lambda(&closed, [&] { ++closed; });
  // The event is static and the callback captures a local counter, so it has to be taken off again
  // before the test ends.
  Porting::SwitchAppletManager::OnAppletClosed += cb;
  m->open = true;
  m->StartRoutine(m->Close());
  // Starting the routine does not close the applet yet; the flag drops and the event is raised in
  // the next step.
  EXPECT_TRUE(m->open);
  tw.Step();
  EXPECT_FALSE(m->open);
  EXPECT_EQ(closed, 1);
  Porting::SwitchAppletManager::OnAppletClosed -= cb;
  tw->Destroy(m->gameObject());
  tw.Step();
  // Destroying the manager gives its subscription back, so the count returns to where it began.
  EXPECT_EQ(input.onDeviceChange.Count(), before);
}

namespace {
/// Notes the build indices the profile step asks for.
struct BuildLoadRecorder : Engine::Component, Porting::IBuildSceneLoader {
  std::vector<int> loads;
  // Offers itself as the world's scene loader on waking, so it has to be added before the profile
  // handler, which asks for a load as soon as it wakes.
  void Awake() override { world()->services().Provide<Porting::IBuildSceneLoader>(this); }
  void LoadScene(int buildIndex) override { loads.push_back(buildIndex); }
};
}  // namespace

class XboxProfile : public CoreTesting::ServicesRun {};

TEST_F(XboxProfile, LoadsTheSceneAfterTheActiveOneOnWakeAndOnceTheSaveIsLoaded) {
  StartRun(Porting::PlatformKind::PC);
  std::vector<int>& loads = tw->Create("Scenes")->AddComponent<BuildLoadRecorder>()->loads;
  // Build index 2 makes the expected target 2 + 1 = 3. It is logged twice, once from waking and
  // once from the Load routine.
  auto* s = tw->world().CreateScene("Profile", 2);
  tw->world().SetActiveScene(s);
  auto* h = tw->Create("profile")->AddComponent<Porting::XboxProfileHandler>();
  h->StartRoutine(h->Load());
  tw->Step();
  EXPECT_EQ(loads, (std::vector<int>{3, 3}));
}
