/*
 * Gives the input tests a pause that really stops game time and moves players to the UI map, and a
 * stage load that returns only once play is running.
 */
#include "tests/game/input/InputFixture.h"

#include "engine/time/Time.h"
#include "game/stage/GameManager.h"

namespace InputTesting {

void PauseMenuStandIn::OpenPauseMenu(bool force, bool) {
  active = true;
  ++opened;
  lastForce = force;
  Engine::Time::SetTimeScale(0);
  // Resume does not switch the maps back itself; it restarts time and raises onResume.
  for (Engine::PlayerInput* p : Engine::PlayerInput::all()) p->SwitchCurrentActionMap("UI");
}

bool PauseMenuStandIn::Resume() {
  if (!UI::SlotManager::CanContinueGame(*world())) return false;
  active = false;
  Engine::Time::SetTimeScale(1);
  onResume.Invoke();
  return true;
}

void InputRun::LoadStage(const std::string& name) {
  Engine::SceneManager::Of(world()).LoadScene(name, Engine::LoadSceneMode::Additive);
  tw.Step(1);
  Engine::Scene* s = world().GetSceneByName(name);
  ASSERT_TRUE(s);
  world().SetActiveScene(s);
  auto* gm = world().FindObjectOfType<Core::GameManager>();
  // A failed ASSERT leaves only this function, not the calling SetUp.
  ASSERT_TRUE(gm);
  ASSERT_TRUE(tw.StepUntil([&] { return gm->InPlay; }, 120));
  tw.Step(2);
}

}  // namespace InputTesting
