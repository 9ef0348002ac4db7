/*
 * Loads the action asset, sets up a player in the order actions, control scheme, action map, and
 * logs action phases as text with matching contexts. A recorder hooks itself into each action it
 * listens to and unhooks when destroyed.
 */
#include "engine/testing/InputTestKit.h"

#include "engine/input/InputAction.h"

namespace Engine::Testing {

std::shared_ptr<const InputActionAsset> LoadPlayerControls(const std::string& repoRoot) {
  return InputActionAsset::LoadFromFile(repoRoot + "/assets/input/PlayerControls.json");
}

PlayerInput* SpawnPlayer(TestWorld& tw, std::shared_ptr<const InputActionAsset> asset, const std::string& scheme,
                         std::vector<InputDevice*> devices, const std::string& map) {
  GameObject* go = tw.Create("Player");
  auto* p = go->AddComponent<PlayerInput>();
  p->SetActions(std::move(asset));
  p->SwitchCurrentControlScheme(scheme, std::move(devices));
  p->SwitchCurrentActionMap(map);
  return p;
}

// Dereferences the stored raw pointers, so each action listened to must still be alive when the
// recorder goes.
PhaseRecorder::~PhaseRecorder() {
  for (InputAction* a : actions_) {
    a->started.RemoveTarget(this);
    a->performed.RemoveTarget(this);
    a->canceled.RemoveTarget(this);
  }
}

void PhaseRecorder::Listen(InputAction* action) {
  actions_.push_back(action);
  auto rec = [this](const char* phase) {
    // `this` is passed as the callback's target, which is the key the destructor removes by.
    // `phase` is kept as a pointer, which holds because the callers pass string literals.
    return Callback<const CallbackContext&>::Lambda(this, [this, phase](const CallbackContext& c) {
      entries.push_back(c.action->name() + "." + phase + "@" + std::to_string(tw_->time().frameCount));
      contexts.push_back(c);
    });
  };
  action->started.Add(rec("started"));
  action->performed.Add(rec("performed"));
  action->canceled.Add(rec("canceled"));
}

}  // namespace Engine::Testing
