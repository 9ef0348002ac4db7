#include "game/stage/PlayerJoinStandIn.h"

#include <algorithm>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/InputSystem.h"
#include "engine/input/PlayerInput.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/InputController.h"
#include "game/character/Unit.h"
#include "game/combat/DyingHandler.h"
#include "game/core/StageChangeRegistry.h"
#include "game/input/InputServices.h"
#include "game/input/rebinding/StoredBindings.h"
#include "game/stage/GameManager.h"

namespace Core::Stages {

ENGINE_REGISTER_CLASS(PlayerJoinStandIn, "Core.Stages.PlayerJoinStandIn");

namespace {
OrderedActionList::Action SpawnAction(PlayerJoinStandIn* p, void (PlayerJoinStandIn::*f)()) {
  return OrderedActionList::Action(p, f, "SpawnPlayers");
}
GameManager* Manager(const Engine::Component* near) {
  return dynamic_cast<GameManager*>(Engine::ServiceRegistry::Find<IGameManager>(near));
}
}  // namespace

void PlayerJoinStandIn::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("heroes", heroes);
  v.Field("inputActions", inputActions);
  v.Field("respawnDelay", respawnDelay);
}

void PlayerJoinStandIn::Awake() {
  // The input layer's slots answer the game manager when the managers' scene brought them.
  if (!world()->services().Get<ISlotManager>()) world()->services().Provide<ISlotManager>(this);
  if (StageChangeRegistry::HasInstance())
    Register(StageChangeRegistry::Instance());
  else
    StartRoutine(RegisterWhenReady());
}

Engine::Routine PlayerJoinStandIn::RegisterWhenReady() {
  for (int i = 0; i < GameManager::LoadChecks && !StageChangeRegistry::HasInstance(); ++i)
    co_await Engine::WaitForSeconds(GameManager::LoadCheckInterval);
  if (StageChangeRegistry::HasInstance()) Register(StageChangeRegistry::Instance());
}

void PlayerJoinStandIn::Register(StageChangeRegistry* registry) {
  if (!registry || registry_.Get() == registry) return;
  registry->RegisterOnStagePlay(SpawnAction(this, &PlayerJoinStandIn::SpawnPlayers), SpawnOrder);
  registry_ = registry;
}

void PlayerJoinStandIn::OnDestroy() {
  if (StageChangeRegistry* registry = registry_.Get())
    registry->RemoveFromOnStagePlay(SpawnAction(this, &PlayerJoinStandIn::SpawnPlayers), SpawnOrder, true);
  world()->services().WithdrawAll(this);
}

Engine::PlayerInput* PlayerJoinStandIn::MakeInput(int slot, bool& outJoined) {
  // A player who joined before the stage drives this hero.
  // A player who joined through the input layer drives this hero.
  if (auto* joined = world()->services().Get<UI::IStagePlayerInputs>()) {
    if (Engine::PlayerInput* input = joined->TakeInputForSlot(slot)) {
      outJoined = true;
      return input;
    }
    // Nobody joined at all (a keyboard joins the input layer only once pressed): the first hero
    // is the keyboard's, in the slot's own record, so a player who joins later takes the next slot.
    const auto& devices = Engine::InputSystem::Of(*world()).devices();
    const bool keyboard = std::any_of(devices.begin(), devices.end(),
                                      [](Engine::InputDevice* d) { return dynamic_cast<Engine::Keyboard*>(d); });
    if (slot > 0 || !inputs_.empty() || !keyboard) return nullptr;
  }
  Engine::GameObject* go = world()->CreateGameObject("PlayerInput" + std::to_string(slot));
  auto* input = go->AddComponent<Engine::PlayerInput>();
  input->defaultActionMap = "Gameplay";
  auto& db = Engine::AssetDatabase::Of(*world());
  if (auto actions = Engine::InputActionAsset::LoadFromFile((db.root() / inputActions).string())) {
    input->SetActions(std::move(actions));
    // The player's stored controls, as for every player the input layer makes.
    if (Engine::InputActionAsset* own = input->actions()) UI::StoredBindings::LoadStored(*own, this);
  } else
    Engine::Log::Error("Player join: input actions {} did not load; player {} stands still", inputActions, slot + 1);
  go->AddComponent<Character::InputController>();
  return input;
}

void PlayerJoinStandIn::SpawnPlayers() {
  GameManager* gm = Manager(this);
  if (!gm || spawned_ || heroes.empty()) return;
  spawned_ = true;
  // Players who joined through the input layer's slots were spawned by them: no second hero.
  if (gm->Spawner() && !gm->Spawner()->Players().empty()) return;
  const auto& devices = Engine::InputSystem::Of(*world()).devices();
  const int gamepads = static_cast<int>(
      std::count_if(devices.begin(), devices.end(), [](Engine::InputDevice* d) { return dynamic_cast<Engine::Gamepad*>(d); }));
  // Every player who joined through the input layer gets a hero; alone, one per gamepad.
  const int slots = static_cast<int>(gm->Slots().size());
  const int count = world()->services().Get<UI::IStagePlayerInputs>() ? slots : std::clamp(gamepads, 1, slots);
  for (int i = 0; i < count; ++i) {
    const auto& hero = heroes[static_cast<size_t>(i) % heroes.size()];
    if (!hero) continue;
    bool joined = false;
    Engine::PlayerInput* input = MakeInput(i, joined);
    if (!input) continue;
    // A player who joined brought its slot's record, which keeps the lives of earlier stages.
    PlayerSlot* slot = gm->Slots()[static_cast<size_t>(i)].get();
    auto* inputs = world()->services().Get<UI::IStagePlayerInputs>();
    PlayerCard card{slot, input, false, joined && inputs ? inputs->SlotColor(i) : nullptr};
    if (!joined) slot->StartLevel(true);
    if (!gm->SpawnSlotPlayer(hero, card, false) || slot->Unit() == nullptr) {
      world()->Destroy(input->gameObject());
      continue;
    }
    inputs_.emplace_back(input);
    if (auto* dying = dynamic_cast<DyingHandler*>(slot->Unit()->MyDyingHandler()))
      dying->OnDieSubscribe(DyingHandler::HandlerCallback::Lambda(
          this, [this](DyingHandler* h) { OnPlayerDie(h->unit()); }, "OnPlayerDie"));
  }
  gm->Spawner()->OnPlayersChange().Invoke();
}

void PlayerJoinStandIn::OnPlayerDie(Character::Unit* player) {
  GameManager* gm = Manager(this);
  if (!gm || !player) return;
  const auto& slots = gm->Slots();
  auto slot = std::find_if(slots.begin(), slots.end(), [player](const auto& s) { return s->Unit() == player; });
  if (slot == slots.end()) return;
  // A slot that keeps its own lives has been charged by the death hook already.
  if (!dynamic_cast<IPlayerSlotLives*>(player->MyPlayerSlot())) (*slot)->SetLives((*slot)->Lives() - 1);
  player->gameObject()->SetActive(false);
  if ((*slot)->Lives() > 0)
    StartRoutine(Respawn(player));
  else
    Engine::Log::Info("Player {} has no lives left", (*slot)->Index() + 1);
}

Engine::Routine PlayerJoinStandIn::Respawn(Engine::Ref<Character::Unit> player) {
  co_await Engine::WaitForSeconds(respawnDelay);
  Character::Unit* unit = player.Get();
  GameManager* gm = Manager(this);
  if (!unit || !gm) co_return;
  // The death hook may have taken the last life meanwhile.
  if (auto* lives = dynamic_cast<IPlayerSlotLives*>(unit->MyPlayerSlot()); lives && lives->Lives() <= 0) co_return;
  if (auto* stats = unit->MyStats()) stats->ResetValues();
  gm->RespawnPlayer(unit);
  const auto& slots = gm->Slots();
  auto slot = std::find_if(slots.begin(), slots.end(), [unit](const auto& s) { return s->Unit() == unit; });
  if (slot != slots.end()) (*slot)->ReSetPlayer(unit, (*slot)->InputController(), true);
}

}  // namespace Core::Stages
