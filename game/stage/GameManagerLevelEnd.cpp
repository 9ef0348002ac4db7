// The game manager's level end (next stage, restart, the outro after the last stage) and what a
// death asks of the stage.
#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/CharacterVisual.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Controller.h"
#include "game/character/IGrappleView.h"
#include "game/character/Unit.h"
#include "game/character/WeaponViews.h"
#include "game/core/StageChangeRegistry.h"
#include "game/fx/BlinkingController.h"
#include "game/fx/BodiesController.h"
#include "game/fx/StageEffectServices.h"
#include "game/core/scenes/LoadingManager.h"
#include "game/core/scenes/SceneChangeComponents.h"
#include "game/stage/GameManager.h"

namespace Core {

namespace {
// Without a loading manager no change counts as running, so a wait built on this cannot hang in a
// scene that has none.
bool ChangeRunning() { return LoadingManager::HasInstance() && LoadingManager::Instance()->IsWorking; }

void BeforeStageChange() {
  if (StageChangeRegistry::HasInstance()) StageChangeRegistry::Instance()->BeforeStageChangeInvoke();
}
}  // namespace

// The check comes before the assignment, so a second call leaves the task already held in
// levelEnd_ alone. The task checks again for itself.
void GameManager::OnLevelCompleted(std::shared_ptr<Stages::StageSO> nextStage, bool restart, bool won) {
  if (levelCompleted || levelEnding_) return;
  levelEnd_ = OnLevelCompletedAsync(std::move(nextStage), restart, won);
}

// An asset that is not a StageSO casts to null, and the level end treats null as having no next
// stage: it would play the outro.
void GameManager::OnLevelCompleted(std::shared_ptr<Engine::DataAsset> stageAsset, bool restart, bool won) {
  OnLevelCompleted(std::dynamic_pointer_cast<Stages::StageSO>(stageAsset), restart, won);
}

std::shared_ptr<Engine::DataAsset> GameManager::CurrentStage() const {
  return stage.Get() ? stage->stageSO : nullptr;
}

// Null for the last stage as well as for no stage at all. Passed on to OnLevelCompleted, it leads
// to the outro.
std::shared_ptr<Engine::DataAsset> GameManager::NextStage() const {
  return stage.Get() && stage->stageSO ? stage->stageSO->nextStage : nullptr;
}

Engine::Task<void> GameManager::WaitForLoadingManager() { co_await Engine::WaitWhile([] { return ChangeRunning(); }); }

// Runs the whole level end in order: score and slots, listeners, music, poses, then the scene
// load. A restart skips the listeners, the music, the poses and the long waits.
Engine::Task<void> GameManager::OnLevelCompletedAsync(std::shared_ptr<Stages::StageSO> nextStage, bool restart,
                                                      bool won) {
  if (levelCompleted || levelEnding_) co_return;
  // Raised before anything else, because levelCompleted follows only after the listeners have run.
  // A listener that asks for another level end is turned away by this flag.
  levelEnding_ = true;
  // This copy keeps the flag readable even when the manager is gone. Every wait below is followed
  // by a check of it, before any member is touched; a new wait needs the same.
  std::shared_ptr<bool> alive = alive_;
  auto* intro = Engine::ServiceRegistry::Find<IIntroController>(this);
  // The hold of 9999 keeps the screen black for as long as the restart takes to load, instead of
  // fading back in on the old stage.
  if (restart && intro) intro->SetBlackScreen(0.25f, 9999, 0.25f);
  if (won) {
    levelEndTime = Engine::Time::time();
    if (auto* slots = SlotManager()) slots->NextLevel();
    if (auto* checks = Engine::ServiceRegistry::Find<IAchievementChecks>(this); checks && stage.Get() && stage->stageSO)
      checks->OnWon(*stage->stageSO);
  }
  // The slots stay waiting until the next stage's load starts, where onStart lifts the wait.
  if (auto* slots = SlotManager()) slots->SetWait(true);
  if (!restart) Guard("a level-completed listener", [this] { onLevelCompleted.Invoke(); });
  pauseBlocked = true;
  levelCompleted = true;
  for (Character::Unit* p : Players())
    if (auto* bridge = p->Animator()) bridge->SpawnVariant = Character::SpawnVariants::Default;
  Engine::Log::Info("Stage completed (won {}, restart {}); next stage: {}", won, restart,
                    nextStage ? nextStage->StageName() : std::string(OutroScene));
  // A restart goes straight on to the load; only a real level end pauses and crossfades to the
  // closing music, with its own track for a bonus level.
  if (!restart) {
    co_await Engine::Delay(600);
    if (!*alive) co_return;
    if (auto* sound = Engine::ServiceRegistry::Find<IStageSound>(this))
      if (const CustomAudioClip* c = sound->Soundtrack(isBonusLevelComplete ? BonusLevelCompleteSoundtrack
                                                                            : LevelCompleteSoundtrack))
        sound->PlayCrossfade(sound->PlayOriginalSoundtrack() ? c->audioClip : c->vantorAudioClip, c->volumeMultiplier,
                             false, 0, 0.5f);
  }
  // The players are stopped in place first: control blocked, grapples ended and the weapon for
  // move A put away, while the old scene is still on show.
  if (nextStage) {
    for (const auto& slot : slots_) {
      Character::Unit* u = slot->Unit();
      if (!u) continue;
      if (auto* c = u->MyController()) c->SetControllerBlocked(this, Character::Controller::BlockMode::StartBlock, true);
      if (auto* grab = u->MyGrappleHandler()) grab->StopGrapple(false);
      // End runs before the flag is raised, and just one of the two is set: with won false, Lose
      // becomes true and Win is left as it was.
      if (!restart)
        if (auto* bridge = u->Animator()) {
          bridge->End();
          (won ? bridge->Win : bridge->Lose) = true;
        }
      if (auto* weapons = u->MyWeaponManager(); weapons && weapons->HasWeapon(Character::MoveType::A)) weapons->UnequipWeapon(Character::MoveType::A);
    }
    // A restart silences the stage and freezes the enemies at once. Otherwise the poses get time
    // to play: with the earlier 600 this makes 6000 in all before the load is asked for.
    if (restart) {
      if (auto* sound = Engine::ServiceRegistry::Find<IStageSound>(this)) sound->StopAll(true, 0.25f);
      for (Character::Unit* e : Enemies()) {
        if (auto* c = e->MyController()) c->SetControllerBlocked(this, Character::Controller::BlockMode::StartBlock, true);
        if (auto* animator = e->MyAnimator()) animator->SetEnabled(false);
      }
    } else {
      co_await Engine::Delay(5400);
      if (!*alive) co_return;
    }
    const std::string scene = nextStage->StageName();
    // Captures nothing and looks the slot manager up afresh, so it does not depend on this manager
    // when the loader calls it.
    auto onStart = [] {
      BeforeStageChange();
      if (auto* slots = Engine::ServiceRegistry::Find<ISlotManager>(nullptr)) slots->SetWait(false);
    };
    // Another change running refuses this one for now: it goes as soon as that one ends.
    while (!LoadingManager::LoadScenes(gameObject(), false, onStart, {}, {scene})) {
      Engine::Log::Info("GameManager: another scene change runs; {} loads when it ends", scene);
      co_await WaitForLoadingManager();
      if (!*alive) co_return;
    }
    co_return;
  }
  // No stage to go to: the game ends with the outro.
  co_await Engine::Delay(3000);
  if (!*alive) co_return;
  // The fade to black is started first and the 600 wait lets it cover the stage before the outro
  // is asked for.
  if (auto* black = Engine::ServiceRegistry::Find<IIntroController>(this)) black->SetBlackScreen(0.5f, 3, 0);
  co_await Engine::Delay(600);
  if (!*alive) co_return;
  pauseBlocked = false;
  while (!LoadingManager::LoadScenes(gameObject(), false, {}, {}, {OutroScene})) {
    Engine::Log::Info("GameManager: another scene change runs; {} loads when it ends", OutroScene);
    co_await WaitForLoadingManager();
    if (!*alive) co_return;
  }
  // No start callback was passed for the outro, so these steps run by hand, and only once the load
  // has been accepted.
  Character::CharacterMovement::ChaseMode = false;
  BeforeStageChange();
  if (auto* ui = Engine::ServiceRegistry::Find<IInGameInterface>(this)) ui->Hide();
  Engine::Log::Info("Game Ended!");
}

// ---- what a death asks of the stage ------------------------------------------------------

void GameManager::AddDyingEnemy(Character::Unit* unit) {
  // Players run the same dying start; the dying set is the enemies'.
  const auto players = Players();
  if (std::find(players.begin(), players.end(), unit) == players.end()) characterSpawner->AddDyingEnemy(unit);
}
void GameManager::RemoveDyingEnemy(Character::Unit* unit) { characterSpawner->RemoveDyingEnemy(unit); }
void GameManager::RemoveEnemy(Character::Unit* unit) { characterSpawner->RemoveEnemy(unit); }
void GameManager::RemovePlayer(Character::Unit* unit) { characterSpawner->RemovePlayer(unit); }
void GameManager::PlayersChanged() { characterSpawner->OnPlayersChange().Invoke(); }
std::vector<Character::Unit*> GameManager::Enemies() const { return characterSpawner->Enemies(); }

// A slot counts only with both a unit and lives left. With one player on 2 lives and another on 0,
// the answer is 1.
int GameManager::PlayersLeft() const {
  return static_cast<int>(
      std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return s->Unit() && s->Lives() > 0; }));
}

bool GameManager::LockCorpsMovement() const {
  const Stages::StageSectionSO* s = stage.Get() ? stage->CurrentSection() : nullptr;
  return s && s->LockCorpsMovement();
}

// Without a section the range is {0, 0}, so callers should ask LockCorpsMovement before they rely
// on it.
Engine::Vector2 GameManager::RangeXLockedForBodySpawn() const {
  const Stages::StageSectionSO* s = stage.Get() ? stage->CurrentSection() : nullptr;
  return s ? s->RangeXLockedForBodySpawn() : Engine::Vector2{0, 0};
}

// The stage's own once the start step made them; before, whatever the world provides.
BlinkingController* GameManager::Blinking() const {
  if (ownBlinking_) return ownBlinking_.get();
  auto* blinking = Engine::ServiceRegistry::Find<IBlinkingService>(this);
  // This manager is itself a blinking service and may be the one found; the comparison keeps it
  // from asking itself.
  return blinking && blinking != this ? blinking->StageBlinking() : nullptr;
}

BodiesController* GameManager::Bodies() const {
  if (ownBodies_) return ownBodies_.get();
  auto* bodies = Engine::ServiceRegistry::Find<IBodiesService>(this);
  return bodies && bodies != this ? bodies->StageBodies() : nullptr;
}

// The pointer gives write access to a member although the method is const. The manager keeps
// ownership, so it must not outlive the manager.
ISlowdownEffectController* GameManager::Slowdown() const {
  return const_cast<SlowdownEffectController*>(&slowdownEffectController);
}


// Corpses and blinking go to the effects' controllers when the stage has them.
bool GameManager::StartBlinking(Character::CharacterVisual& visual, std::function<void()> then, float startFrequency,
                                float endFrequency, float delay) {
  // False tells the caller that nothing will blink and that then has not been called, so the
  // body's removal is left to the caller.
  BlinkingController* blinking = Blinking();
  if (!blinking) {
    Engine::Log::Info("GameManager: no blinking on this stage; the body goes at once");
    return false;
  }
  blinking->StartBlinking(&visual, std::move(then), startFrequency, endFrequency, delay);
  return true;
}

void GameManager::SetupBody(Engine::Vector3 position, const std::vector<Engine::SpriteRenderer*>& sprites) {
  if (BodiesController* bodies = Bodies()) bodies->SetupBody(position, sprites);
  else Engine::Log::Info("GameManager: no corpses on this stage; none left at x {}", position.x);
}

std::vector<SlotCard> GameManager::Cards() const {
  // The join screen's cards know a player about to spawn; the stage's own records do not.
  std::vector<SlotCard> cards;
  if (const ISlotManager* slots = SlotManager()) cards = slots->Cards();
  // Makes exactly one card per stage slot, so cards[i] below is valid even when no slot manager
  // supplied any.
  cards.resize(slots_.size());
  for (size_t i = 0; i < slots_.size(); ++i) {
    const auto& s = slots_[i];
    // A hero the stage spawned on its own (nobody joined) has no card that knows it: it plays.
    if (s && s->Unit() && cards[i].state == SlotCardState::Inactive) cards[i] = {SlotCardState::Spawn, s->Lives()};
  }
  return cards;
}

void GameManager::DisconnectFromSlot(int index) {
  if (index < 0 || index >= static_cast<int>(slots_.size())) return;
  // The stage's listeners hear of it before the slot manager drops the player. A walk into a
  // section is one of them: its arrival step then counts this player off.
  slots_[static_cast<size_t>(index)]->OnDisconnectDecommision.Invoke();
  if (auto* slots = SlotManager()) slots->DisconnectFromSlot(index);
}

void GameManager::SetBlackScreen(float in, float hold, float out) {
  if (auto* black = Engine::ServiceRegistry::Find<IIntroController>(this)) black->SetBlackScreen(in, hold, out);
}

void GameManager::SetSavingBlocked(bool blocked) {
  if (auto* slots = SlotManager()) slots->SetSavingBlocked(blocked);
}

void GameManager::DisconnectAllPlayers(bool destroy) {
  // Same order as for a single slot: all stage listeners first, then the slot manager.
  for (const auto& s : slots_) s->OnDisconnectDecommision.Invoke();
  if (auto* slots = SlotManager()) slots->DisconnectAllPlayers(destroy);
}

void GameManager::GoToLose(float delay) {
  Engine::Log::Info("GameManager: game over in {}", Where());
  // Without an end screen loader the call leaves only the log line.
  if (EndScreenLoader::HasInstance()) EndScreenLoader::Instance()->GoToLose(delay);
}

}  // namespace Core
