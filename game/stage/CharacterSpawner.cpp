/*
 * Puts players and enemies into the running stage and books them in lists and a team table. A
 * player is cloned from the character's template object and an enemy is taken from the pool; both
 * then get a dying handler and a team, join their list, turn towards the camera and are announced.
 * SpawnEnemies wraps the enemy path in a routine with a delay, a readiness test and a way to spawn
 * a group hidden and reveal it later. The lists hold references that can go empty, so code that
 * needs the units reads them through Live.
 */
#include "game/stage/CharacterSpawner.h"

#include <algorithm>
#include <fmt/format.h>

#include "engine/behaviour/BehaviorTree.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/PlayerInput.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterSO.h"
#include "game/character/CharacterVisual.h"
#include "game/character/Controller.h"
#include "game/character/EnemyCharacterStats.h"
#include "game/character/InputController.h"
#include "game/character/Unit.h"
#include "game/combat/DyingDelegates.h"
#include "game/combat/DyingHandler.h"
#include "game/core/pools/PoolManager.h"
#include "game/stage/CharacterReference.h"
#include "game/stage/Pathfinding.h"
#include "game/stage/Stage.h"
#include "game/stage/StageServices.h"

namespace Core {

namespace {
using Character::Unit;

constexpr const char* kTreeController = "Core.AI.BehaviourTreeAIController";

// The behaviour-tree controller of the AI, found by its class name so the stage needs none of
// the AI's headers.
Engine::Component* TreeController(Engine::GameObject* go) {
  const Engine::ClassInfo* info = Engine::ClassRegistry::Find(kTreeController);
  if (!info || !go) return nullptr;
  for (const auto& c : go->components())
    if (c && info->isInstance(*c)) return c.get();
  return nullptr;
}

// An enemy waiting hidden for its section neither thinks nor walks: its tree would go on
// driving the disabled controller, and a walk already asked for would go on, out to the heroes
// and their blows.
void SetThinking(Engine::GameObject* go, bool on) {
  if (Engine::Component* ai = TreeController(go)) ai->SetEnabled(on);
  if (auto* tree = go ? go->GetComponent<Engine::BT::BehaviorTree>() : nullptr) tree->SetEnabled(on);
  // Moves are cleared just when the unit is put to sleep; waking it leaves its controller's moves
  // alone.
  if (Unit* u = go && !on ? go->GetComponent<Unit>() : nullptr)
    if (Character::Controller* c = u->MyController()) c->ClearMoves();
}

// At most a hundredth of a unit either way, added along z so that characters asked for at one
// point rarely share exactly the same depth.
float Jitter() { return Engine::Random::Range(-0.01f, 0.01f); }

// A unit with no playstyle counts as no boss, since casting a null pointer gives null.
bool IsBossPlaystyle(const Unit* u) {
  return dynamic_cast<const Character::BossCharacterPlaystyleSO*>(u->MyCharacterPlaystyle()) != nullptr;
}
}  // namespace

CharacterSpawner::CharacterSpawner(IGameManager* gameManager) : gameManager_(gameManager) {}

// Routines started by SpawnEnemies hold their own share of this flag and read it after each wait,
// before they touch any member.
CharacterSpawner::~CharacterSpawner() { *alive_ = false; }

// The result is a separate vector, so a caller can walk it while the list itself changes.
// References whose unit is gone are skipped but stay in the list until the next Drop.
std::vector<Unit*> CharacterSpawner::Live(const UnitRefs& list) {
  std::vector<Unit*> out;
  for (const auto& r : list)
    if (Unit* u = r.Get()) out.push_back(u);
  return out;
}

// Sweeps out references to vanished units along with the one asked for; called with null it does
// just the sweep.
void CharacterSpawner::Drop(UnitRefs& list, const Unit* unit) {
  std::erase_if(list, [unit](const Engine::Ref<Unit>& r) { return !r.Get() || r.Get() == unit; });
}

std::vector<Unit*> CharacterSpawner::Players() const { return Live(*players_); }
std::vector<Unit*> CharacterSpawner::Enemies() const { return Live(enemies_); }
std::vector<Unit*> CharacterSpawner::DyingEnemies() const { return Live(dyingEnemies_); }
std::vector<Unit*> CharacterSpawner::HiddenEnemies() const { return Live(hidenEmies_); }

// Hidden and dying enemies are not counted. Two live enemies and a delayed group of three entries
// give 5, so the stage does not look cleared while a group is still on its way.
int CharacterSpawner::NumberOfEnemiesAlive() const {
  return static_cast<int>(Live(enemies_).size()) + enemyToDelayedSpawn_;
}

// By the number already listed: 0 or 1 gives no offset, 2 gives z 1.5, 3 gives x -2 and z 1.5, 4
// or more gives x -2 alone. The size is that of the raw list, so call this before the new player
// is added.
Engine::Vector3 CharacterSpawner::CalclatePlayerOffset() const {
  const size_t n = players_->size();
  return {n >= 3 ? -2.f : 0.f, 0, n == 2 || n == 3 ? 1.5f : 0.f};
}

Engine::Vector3 CharacterSpawner::PlayerTarget(Engine::Vector3 pos) const {
  Engine::Vector3 target = pos + CalclatePlayerOffset();
  // Off the mesh the asked point stays: a player is never put at the world's origin.
  if (auto* nav = Engine::ServiceRegistry::Find<Character::IPathService>(nullptr)) {
    Engine::Vector3 onMesh;
    if (nav->NearestWalkable(target, 3, onMesh)) target = onMesh;
  }
  // The jitter goes on after the snap to the mesh, which would otherwise undo it.
  return target + Engine::Vector3{0, 0, 1} * Jitter();
}

// Turns the unit towards the middle of the view: right of the camera it looks left, otherwise, and
// also exactly at the camera's x, it looks right. With no camera the world's x 0 takes its place.
void CharacterSpawner::Face(Unit* unit) const {
  Character::CharacterVisual* visual = unit ? unit->MyCharacterVisual() : nullptr;
  if (!visual) return;
  auto* camera = Engine::ServiceRegistry::Find<ICameraManager>(static_cast<const Engine::Component*>(unit));
  const float cameraX = camera ? camera->CameraX() : 0.f;
  if (unit->transform()->position().x > cameraX)
    visual->FilpLeft();
  else
    visual->FlipRight();
}

DyingHandler* CharacterSpawner::EnemyHandler(Unit& unit) {
  // A pooled unit keeps the handler of its first life; its Init takes no other.
  if (auto* h = unit.gameObject()->GetComponentInChildren<EnemyDyingHandler>(true)) return h;
  using HandlerCallback = DyingHandler::HandlerCallback;
  auto* h = DyingHandler::Create<EnemyDyingHandler>(*unit.world());
  h->Bind(&unit, HandlerCallback(&DyingDelegates::OnEnemyDie, "OnEnemyDie"),
          HandlerCallback(&DyingDelegates::OnEnemyDecommision, "OnEnemyDecommision"));
  return h;
}

// The listener handles later changes of team only. The first team is booked by AddToTeams, which
// the spawn methods call after Init.
std::shared_ptr<Character::Team> CharacterSpawner::MakeTeam(int value, Unit* unit) {
  return std::make_shared<Character::Team>(
      value, unit, Character::Team::ChangeListener(this, &CharacterSpawner::OnChangeTeam, "OnChangeTeam"));
}

// Clones the sleeping template, strips what an AI needs, wires the input, initialises and books
// the unit, and wakes it last. Null comes back when there is no world, no character, no template
// object or no unit on the copy; in the last case the copy is destroyed again.
Character::CharacterBehaviour* CharacterSpawner::SpawnPlayer(const std::shared_ptr<Character::CharacterSO>& characterSO,
                                                             Engine::Vector3 pos, Engine::PlayerInput* input,
                                                             Character::SpawnVariants spawnVariant, bool tutorial) {
  Engine::World* world = Engine::World::Current();
  Engine::GameObject* tpl = characterSO && world ? Stages::CharacterReference::Ensure(*world, *characterSO) : nullptr;
  if (!tpl) return nullptr;
  // Asleep first, so the copy's components wake only once the unit is initialised and placed.
  tpl->SetActive(false);
  Engine::GameObject* copy = world->Instantiate(*tpl);
  if (world->GetActiveScene()) world->MoveGameObjectToScene(copy, world->GetActiveScene());
  // The same template can serve an AI character, so the copy loses its AI controller here and
  // leaves the enemy layer just below.
  if (Engine::Component* ai = TreeController(copy)) world->DestroyImmediate(ai);
  // The template's tree would go on thinking with no controller to act through.
  if (auto* tree = copy->GetComponent<Engine::BT::BehaviorTree>()) tree->SetEnabled(false);
  if (copy->layer() == EnemyLayer) copy->SetLayer(PlayerLayer);
  auto* unit = copy->GetComponent<Unit>();
  if (!unit) {
    Engine::Log::Error("Character \"{}\": its template object has no unit; no player spawned", characterSO->name());
    world->DestroyImmediate(copy);
    return nullptr;
  }
  unit->hasPlayerSlot = true;
  // Placed before the player joins the list, because the offset counts those already there: with
  // two listed, the third player stands 1.5 further along z.
  copy->transform()->SetPosition(PlayerTarget(pos));

  // Three cases: a given input object becomes a child of the copy and sits at its origin; without
  // one the copy gets its own input components; in a tutorial without one it gets none, and no
  // controller is connected here.
  Engine::GameObject* inputObject = input ? input->gameObject() : nullptr;
  if (inputObject) {
    inputObject->transform()->SetParent(copy->transform(), false);
    inputObject->transform()->SetLocalPosition({0, 0, 0});
  } else if (!tutorial) {
    copy->AddComponent<Character::InputController>();
    copy->AddComponent<Engine::PlayerInput>();
    inputObject = copy;
  }
  if (auto* ic = inputObject ? inputObject->GetComponent<Character::InputController>() : nullptr) {
    // The character templates carry their move controller; a copy without one gets one.
    auto* controller = copy->GetComponent<Character::Controller>();
    if (!controller) controller = copy->AddComponent<Character::Controller>();
    ic->SetController(controller);
  }

  using HandlerCallback = DyingHandler::HandlerCallback;
  auto* dying = DyingHandler::Create<PlayerDyingHandler>(*world);
  dying->Bind(unit, HandlerCallback(&DyingDelegates::OnPlayerDie, "OnPlayerDie"),
              HandlerCallback(&DyingDelegates::OnPlayerDecomission, "OnPlayerDecomission"));
  // Init comes before AddToTeams because it is handed the team, and AddToTeams does nothing for a
  // unit that has none.
  unit->Init(characterSO, dying, MakeTeam(1, unit));
  players_->emplace_back(unit);
  OnPlayerCountChanged.Invoke(static_cast<int>(players_->size()));
  AddToTeams(unit);
  Face(unit);
  if (auto* bridge = unit->Animator()) {
    bridge->Reset(true);
    bridge->ForceSpawnVariant(spawnVariant);
  }
  // Listeners meet a unit that is initialised, placed and booked but still asleep; the next line
  // wakes it.
  OnPlayerSpawned.Invoke(unit);
  copy->SetActive(true);
  return unit->MyCharacterBehaviour();
}

// Reuses the existing unit instead of cloning: it is moved, woken and booked again. Its handler,
// team object and input stay as they were, since Init is not called.
void CharacterSpawner::RespawnPlayer(Unit* unit, Engine::Vector3 pos) {
  if (!unit) return;
  const Engine::Vector3 target = PlayerTarget(pos);
  if (auto* movement = unit->MyCharacterMovement())
    movement->TeleportTo(target, false);
  else
    unit->transform()->SetPosition(target);
  unit->gameObject()->SetActive(true);
  AddPlayer(unit);
  Face(unit);
}

void CharacterSpawner::AddPlayer(Unit* unit) {
  if (!unit) return;
  // Guards against a double entry, so a second call for a listed player raises no count event.
  // AddToTeams has a guard of its own.
  if (std::none_of(players_->begin(), players_->end(), [unit](const auto& r) { return r.Get() == unit; })) {
    players_->emplace_back(unit);
    OnPlayerCountChanged.Invoke(static_cast<int>(players_->size()));
  }
  AddToTeams(unit);
}

void CharacterSpawner::SpawnEnemy(Unit* character, const std::shared_ptr<Character::CharacterSO>& characterSO) {
  if (!character) return;
  character->Init(characterSO, EnemyHandler(*character), MakeTeam(2, character));
  if (auto* stats = character->MyStats(); stats && gameManager_) {
    IGameManager* gm = gameManager_;
    // A pooled unit can come through here again with the callback of its earlier life still
    // attached. Removing it first keeps one attack from asking for the slowdown twice; `this` is
    // the key by which it is found.
    stats->LastAttackExecuted.RemoveTarget(this);
    stats->LastAttackExecuted.Add(Engine::Callback<const Character::BaseCharacterPlaystyleSO*>::Lambda(
        this, [gm](const Character::BaseCharacterPlaystyleSO* attacker) { gm->TrySlowdown(attacker); }, "TrySlowdown"));
  }
  if (std::none_of(enemies_.begin(), enemies_.end(), [character](const auto& r) { return r.Get() == character; }))
    enemies_.emplace_back(character);
  if (gameManager_) gameManager_->AfterEnemySpawn(*character);
  AddToTeams(character);
  character->SetVisible(true);
  character->SetImmune(0.001f, false);
  Face(character);
  OnEnemySpawned.Invoke(character);
}

// Single-enemy version: takes a unit from the pool, registers it through the overload above, then
// wakes it and sets its entrance animation. Null means that nothing was registered.
Unit* CharacterSpawner::SpawnEnemy(const std::shared_ptr<Character::CharacterSO>& characterSO, Engine::Vector3 position,
                                   Character::SpawnVariants spawnVariant) {
  if (!characterSO) return nullptr;
  // Called for its side effect: the character's template object must exist before the pool is
  // asked for a copy.
  Stages::CharacterReference::Ensure(*characterSO);
  PoolManager* pools = PoolManager::Instance();
  Engine::GameObject* go =
      pools ? pools->GetItem(characterSO.get(), position, Engine::Quaternion::identity(), true, false) : nullptr;
  Unit* unit = go ? go->GetComponent<Unit>() : nullptr;
  if (!unit) return nullptr;
  SpawnEnemy(unit, characterSO);
  go->SetActive(true);
  if (auto* bridge = unit->Animator()) {
    bridge->SpawnVariant = spawnVariant;
    bridge->Reset(true);
  }
  unit->SetImmune(0.001f, false);
  return unit;
}

// Runs in stages: wait out the delay, wait for the readiness test, then either reveal the group
// hidden earlier or spawn this one. The group and both callbacks are taken by value, so they live
// in the routine across its waits whatever the caller does with its own.
Engine::Routine CharacterSpawner::SpawnEnemies(Stages::EnemySpawnGroup group, float delay, std::function<void()> onFinish,
                                               std::function<bool()> canExecute) {
  // A local share is needed because the spawner may be gone after a wait, and alive_ could then no
  // longer be read through it.
  std::shared_ptr<bool> alive = alive_;
  const int entries = static_cast<int>(group.enemySpawn.size());
  if (delay != 0) {
    // The whole group is counted as coming, including entries later skipped for too few players.
    // The same number is taken back on both ways out below, under the same delay test, so the two
    // must stay in step.
    enemyToDelayedSpawn_ += entries;
    co_await Engine::WaitForSeconds(delay);
    if (!*alive) co_return;
  }
  const float t0 = Engine::Time::time();
  // The last wait is cut short: a test that never passes holds the group the time-out, no more.
  while (canExecute && !canExecute() && Engine::Time::time() < t0 + ReadinessTimeout) {
    // With a time-out of 16 and an interval of 3 the test runs at about 0, 3, 6, 9, 12 and 15
    // seconds; the next wait is then 1 second instead of 3, and at 16 the group goes ahead
    // regardless.
    co_await Engine::WaitForSeconds(std::min(ReadinessInterval, t0 + ReadinessTimeout - Engine::Time::time()));
    if (!*alive) co_return;
  }
  // A group of this kind passes through here twice: the first run spawns it hidden, the second
  // reveals it. The flag decides which run this is, not the hidden list, which may have emptied in
  // between.
  const bool beforeSection = group.enemiesEnableEvent == Stages::GroupEnableEvent::SpawnBeforeSection;
  if (beforeSection && hiddenGroupWaiting_) {
    hiddenGroupWaiting_ = false;
    // One that died while waiting has left the list; its body never joins the live enemies.
    const std::vector<Unit*> revealed = Live(hidenEmies_);
    hidenEmies_.clear();
    for (Unit* u : revealed) {
      SetThinking(u->gameObject(), true);
      // No duplicate check is needed, since the unit was dropped from this list when it was
      // hidden.
      enemies_.emplace_back(u);
      u->ResetImmune();
    }
    if (delay != 0) enemyToDelayedSpawn_ -= entries;
    // With nobody left to reveal, the game manager is told at once. The reveal returns without
    // calling onFinish, which belongs to the spawning run.
    if (revealed.empty() && gameManager_) gameManager_->OnGroupCameOutEmpty();
    co_return;
  }
  PoolManager* pools = PoolManager::Instance();
  // Read after the waits, so a player who joined during the delay counts. An entry asking for two
  // players is skipped while one is listed.
  const int playerCount = static_cast<int>(players_->size());
  for (const Stages::EnemySpawn& entry : group.enemySpawn) {
    if (playerCount < entry.minNumberOfPlayers || !entry.enemy || !pools) continue;
    Stages::CharacterReference::Ensure(*entry.enemy);
    Engine::GameObject* go = pools->GetItem(entry.enemy.get(), entry.spawnPoint + Engine::Vector3{0, 0, 1} * Jitter(),
                                            Engine::Quaternion::identity(), true, false);
    Unit* unit = go ? go->GetComponent<Unit>() : nullptr;
    if (!unit) continue;
    SpawnEnemy(unit, entry.enemy);
    go->SetActive(true);
    if (auto* bridge = unit->Animator()) {
      bridge->SpawnVariant = entry.spawnVariant;
      bridge->Reset(true);
    }
    const Stages::Stage* stage = Engine::ServiceRegistry::Find<Stages::Stage>(static_cast<const Engine::Component*>(unit));
    const Stages::StageSectionSO* section = stage ? stage->CurrentSection() : nullptr;
    const bool entrance = section && section->CharacterIntro() != Stages::IntroType::None;
    // The boss event is raised here only if the section plays no character intro and the entry
    // does not opt out. Having no stage or no current section counts as no intro.
    if (IsBossPlaystyle(unit) && !entrance && !entry.ignoreBossHpBar)
      if (auto* stats = dynamic_cast<Character::EnemyCharacterStats*>(unit->MyStats())) onBossSpawn_->Invoke(stats);
    if (beforeSection) {
      // SpawnEnemy has just listed the unit as live. Moving it to the hidden list keeps it out of
      // the living count, and the very long immunity holds until the reveal resets it.
      Drop(enemies_, unit);
      hidenEmies_.emplace_back(unit);
      hiddenGroupWaiting_ = true;
      unit->SetImmune(999999, false);
      SetThinking(go, false);
    }
  }
  if (delay != 0) enemyToDelayedSpawn_ -= entries;
  if (onFinish) onFinish();
}

void CharacterSpawner::AddToTeams(Unit* unit) {
  if (!unit || !unit->MyTeam()) return;
  const int k = unit->MyTeam()->value;
  // Indexing the map creates an empty slot for a new team number; the next line fills it on the
  // team's first member.
  auto& collection = teams_[k];
  if (!collection) collection = std::make_shared<Character::TeamCollection>(k);
  if (!collection->Contains(unit)) collection->Add(unit);
}

// Expects the unit to carry its new team already: the old number comes as an argument, while
// AddToTeams reads the current one from the unit.
void CharacterSpawner::OnChangeTeam(Character::IUnit* unit, int oldTeam) {
  if (auto it = teams_.find(oldTeam); it != teams_.end() && it->second) it->second->Remove(unit);
  AddToTeams(dynamic_cast<Unit*>(unit));
}

void CharacterSpawner::InvokeOnPlayerCountChanged() { OnPlayerCountChanged.Invoke(static_cast<int>(players_->size())); }

// A hidden enemy that dies while waiting leaves the hidden list too, so it is not revealed dead.
void CharacterSpawner::AddDyingEnemy(Unit* unit) {
  // The living count drops here, when dying starts, and not when the body is removed.
  Drop(enemies_, unit);
  Drop(hidenEmies_, unit);
  if (unit) dyingEnemies_.emplace_back(unit);
}
void CharacterSpawner::RemoveEnemy(Unit* unit) {
  Drop(enemies_, unit);
  Drop(hidenEmies_, unit);
}
void CharacterSpawner::RemovePlayer(Unit* unit) {
  Drop(*players_, unit);
  InvokeOnPlayerCountChanged();
}
void CharacterSpawner::RemoveDyingEnemy(Unit* unit) { Drop(dyingEnemies_, unit); }

void CharacterSpawner::SetBlockedPlayers(const void* obj, bool enable) {
  using Mode = Character::Controller::BlockMode;
  for (Unit* p : Live(*players_))
    if (auto* c = p->MyController()) c->SetControllerBlocked(obj, enable ? Mode::StartBlock : Mode::StopBlock, enable);
}

void CharacterSpawner::SetBlockedEnemies(const void* obj, bool enable) {
  using Mode = Character::Controller::BlockMode;
  // Hidden enemies are not in this list, so they are not blocked here.
  for (Unit* e : Live(enemies_)) {
    if (auto* c = e->MyController()) c->SetControllerBlocked(obj, enable ? Mode::StartBlock : Mode::StopBlock, enable);
    // The event carries the opposite of the block: false when a boss is held, true when it is let
    // go, once per live boss.
    if (IsBossPlaystyle(e)) onBossStartActions_->Invoke(!enable);
  }
}

void CharacterSpawner::SetBlockedAllCharacters(const void* obj, bool enable) {
  SetBlockedPlayers(obj, enable);
  SetBlockedEnemies(obj, enable);
}

void CharacterSpawner::RemovePlayersAllBlocks() {
  for (Unit* p : Live(*players_))
    if (auto* c = p->MyController()) c->SetControllerBlocked(nullptr, Character::Controller::BlockMode::RemoveAllBlocks, true);
}

std::string CharacterSpawner::ToString() const {
  std::string out;
  // The map is ordered, so teams come out by rising number. Members that are not a Unit are left
  // out.
  for (const auto& [team, collection] : teams_) {
    out += std::to_string(team);
    if (collection)
      for (Character::IUnit* u : collection->Members())
        if (auto* unit = dynamic_cast<Unit*>(u)) out += "  " + unit->gameObject()->name();
    out += "\n";
  }
  return out;
}

}  // namespace Core
