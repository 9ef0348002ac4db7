// The game manager's groups, sections, bounds and section transitions.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Controller.h"
#include "game/character/IGrappleView.h"
#include "game/character/Unit.h"
#include "game/combat/DyingHandler.h"
#include "game/combat/weapons/PickupManager.h"
#include "game/stage/GameManager.h"
#include "game/stage/Pathfinding.h"

namespace Core {

using Stages::GroupEnableEvent;
using Stages::SectionEnableEvent;
using Stages::SectionMode;

// The stage decides whether a section may change and calls back here to carry it out. The number
// it passes is the camera's transit time.
Stages::Stage::ChangeSectionCallback GameManager::SectionCallback() {
  return [this](float t) { ChangeSection(t); };
}
Stages::Stage::ChangeSectionGroupCallback GameManager::GroupCallback() {
  return [this](Stages::StageEventKey key) { ChangeGroup(key); };
}

void GameManager::TryGroup(GroupEnableEvent e) {
  if (Stages::Stage* s = stage.Get()) s->TryToChangeGroup(GroupCallback(), e, Alive());
}

// False covers both no stage and a stage that refused the change.
bool GameManager::TrySection(SectionEnableEvent e) {
  Stages::Stage* s = stage.Get();
  return s && s->TryToChangeSection(SectionCallback(), e, Alive());
}

// Opening means switching the bound off, so the argument is inverted. A stage without a right
// bound is left as it is.
void GameManager::OpenRightBound(bool open) {
  if (GameBound* right = Bound(GameBound::BoundType::Right)) right->SetEnabled(!open);
}

// ---- groups -----------------------------------------------------------------------------------

void GameManager::CheckGroupXPos() {
  Stages::Stage* s = stage.Get();
  const Stages::EnemySpawnGroup* next = s ? s->NextSectionGroup() : nullptr;
  if (!next || Players().empty()) return;
  const GroupEnableEvent e = next->enemiesEnableEvent;
  // Only these two kinds of group start by position; the others wait for a kill or a scripted
  // call.
  if (e != GroupEnableEvent::ReachedXPos && e != GroupEnableEvent::SpawnBeforeSection) return;
  const ICameraManager* cam = Camera();
  // The comparison is strict: a group with xPos 40 starts at 40.1, not at 40.
  if (cam && cam->CalculateCameraPosXUnclamped() > next->xPos) Guard("a group start", [this, e] { TryGroup(e); });
}

void GameManager::OnEnemyDie(DyingHandler& handler) {
  Stages::Stage* s = stage.Get();
  if (!s) return;
  // The dead enemy is taken off the stage's list first, so that the two checks below no longer
  // find it there.
  s->RemoveEnemyFromRemaining(&handler);
  if (s->NextSectionConditionsAreSatisfied(Alive())) OpenRightBound(true);
  Guard("an enemy's death", [this] { TryGroup(GroupEnableEvent::EnemiesKilled); });
}

void GameManager::OnGroupCameOutEmpty() {
  Guard("an emptied group", [this] { TryGroup(GroupEnableEvent::EnemiesKilled); });
}

void GameManager::ResumeGroupChanges() {
  preventChangingSection = false;
  // Tried by hand, since the last enemy may already be dead and no further death would bring the
  // try.
  Guard("a held group start", [this] { TryGroup(GroupEnableEvent::EnemiesKilled); });
}

void GameManager::IrregularGroupChange() {
  Guard("a scripted group start", [this] { TryGroup(GroupEnableEvent::InvokeFromIrregulerSource); });
}

void GameManager::SubscribeEvent(Stages::StageEventKey eventType, std::function<void()> action,
                                 std::function<bool()> canExecuteAction) {
  // The first subscription for a key stays: try_emplace ignores a second one for the same key, and
  // its functions are not used.
  stageEvents.try_emplace(eventType, std::move(action), std::move(canExecuteAction));
}

// Carries out a group change the stage has granted: shows the reaper if the group has one, then
// spawns the group with the functions subscribed for its key.
void GameManager::ChangeGroup(Stages::StageEventKey eventType) {
  Stages::Stage* s = stage.Get();
  const Stages::EnemySpawnGroup* group = s ? s->CurrentSectionGroup() : nullptr;
  if (!group) return;
  if (group->ShouldShowGrimReaper())
    if (Engine::GameObject* prefab = group->GrimReaperPrefab()) {
      Engine::GameObject* reaper = world()->Instantiate(*prefab, group->GrimReaperSpawnPoint(), Engine::Quaternion::identity());
      // The stage hands its groups out as const, so the cast is needed to record the instance in
      // the stage's own group rather than in the copy made below.
      const_cast<Stages::EnemySpawnGroup*>(group)->SetGrimReaperInstance(reaper);
      // Three seconds in, two visible and two out: the reaper is destroyed after about seven.
      if (reaper) StartRoutine(GrimReaperFadeInOut(reaper, 3, 2, 2));
    }
  std::function<void()> action;
  std::function<bool()> canExecute;
  // The functions are copied, not moved, so the subscription still works the next time this key
  // comes up. With no subscription both stay empty.
  if (auto it = stageEvents.find(eventType); it != stageEvents.end()) std::tie(action, canExecute) = it->second;
  // A copy, so that the changed enable event below holds for this spawn only and the stage's group
  // keeps its own.
  Stages::EnemySpawnGroup spawn = *group;
  // Nothing waits hidden for a group meant to be spawned ahead (its section was entered before
  // the pre-spawn): it comes out in the open instead of hiding for good.
  if (spawn.enemiesEnableEvent == GroupEnableEvent::SpawnBeforeSection && preSpawnPending_ == 0 &&
      !characterSpawner->HiddenGroupWaiting())
    spawn.enemiesEnableEvent = GroupEnableEvent::ReachedXPos;
  StartRoutine(characterSpawner->SpawnEnemies(spawn, spawn.delay, std::move(action), std::move(canExecute)));
  // A group without enemies brings no death to start the one after it, so the next is tried at
  // once. That can come straight back into this method, and chains through several empty groups.
  // onGroupChanged is not invoked for the empty one.
  if (group->enemySpawn.empty()) {
    TryGroup(GroupEnableEvent::EnemiesKilled);
    return;
  }
  Guard("a group listener", [this] { onGroupChanged.Invoke(); });
}

Engine::Routine GameManager::GrimReaperFadeInOut(Engine::Ref<Engine::GameObject> obj, float fadeInDuration,
                                                 float visibleDuration, float fadeOutDuration) {
  Engine::SpriteRenderer* renderer = obj.Get() ? obj->GetComponent<Engine::SpriteRenderer>() : nullptr;
  if (!renderer) {
    Engine::Log::Error("SpriteRenderer not found on the GrimReaper object.");
    co_return;
  }
  // The object can be destroyed during any of the waits. Going through refs turns the remaining
  // steps into no-ops instead of touching a dead renderer.
  Engine::Ref<Engine::SpriteRenderer> r(renderer);
  auto setAlpha = [&r](float a) {
    if (Engine::SpriteRenderer* sr = r.Get()) {
      Engine::Color c = sr->color;
      c.a = std::clamp(a, 0.f, 1.f);
      sr->color = c;
    }
  };
  // Alpha follows the time passed: 1.5 of 3 seconds gives 0.5.
  for (float t = 0; t < fadeInDuration; t += Engine::Time::deltaTime()) {
    setAlpha(t / fadeInDuration);
    co_await Engine::NextFrame();
  }
  // The loop ends on the first frame past the duration without setting that value, so full alpha
  // is set here; the fade out closes with 0 in the same way.
  setAlpha(1);
  co_await Engine::WaitForSeconds(visibleDuration);
  for (float t = 0; t < fadeOutDuration; t += Engine::Time::deltaTime()) {
    setAlpha(1 - t / fadeOutDuration);
    co_await Engine::NextFrame();
  }
  setAlpha(0);
  if (Engine::GameObject* go = obj.Get()) world()->Destroy(go);
}

// ---- sections ---------------------------------------------------------------------------------

bool GameManager::OnSectionCompleted() {
  const Stages::StageSectionSO* next = Next();
  // The last section has nothing to lead to, so it is not marked completed and no listener is
  // called.
  if (!next) return false;
  // Once per entry into a section: a later try with the section still clear would pre-spawn
  // the next section's group a second time.
  if (sectionCompleted_) return false;
  sectionCompleted_ = true;
  Engine::Log::Info("GameManager: section {} completed", stage->currSectionIdx);
  if (auto* slots = SlotManager()) slots->OnSectionCompleted();
  // The pause and the slots are held only when the players will be moved into the next section;
  // ChangeSection releases both.
  if (next->sectionMode != SectionMode::Nothing) {
    pauseBlocked = true;
    sectionPausePending_ = true;
    if (auto* slots = SlotManager()) slots->SetWait(true);
  }
  Guard("a section-completed listener", [this] { onSectionCompleted.Invoke(); });
  // Only the first group can be spawned ahead. ChangeGroup later reads the pending count to know
  // that its enemies are still on their way.
  if (!next->enemySpawnsGroup.empty() &&
      next->enemySpawnsGroup.front().enemiesEnableEvent == GroupEnableEvent::SpawnBeforeSection)
    StartRoutine(PreSpawn(next->enemySpawnsGroup.front()));
  // A section entered at the bound needs an open way and a player reaching it. One that needs only
  // the kills changes in the try below, and the result says whether it did.
  if (next->sectionEnableEvent == SectionEnableEvent::ReachedBoundAndEnemiesKilled) OpenRightBound(true);
  return TrySection(SectionEnableEvent::EnemiesKilled);
}

// The group is taken by value, so the routine keeps its own copy across the wait whatever happens
// to the stage's data.
Engine::Routine GameManager::PreSpawn(Stages::EnemySpawnGroup group) {
  // The delay is waited here, not in the spawner: enemies of the next section that are not out
  // yet do not count as alive in this one, so a section opened by the last kill still opens.
  ++preSpawnPending_;
  std::shared_ptr<bool> alive = alive_;
  if (group.delay != 0) co_await Engine::WaitForSeconds(group.delay);
  if (!*alive) co_return;
  std::function<void()> action;
  std::function<bool()> canExecute;
  // Looked up after the wait, so a subscription made during the delay still counts.
  if (auto it = stageEvents.find(group.StageEventType()); it != stageEvents.end())
    std::tie(action, canExecute) = it->second;
  // Lowered only now, right before the spawner takes over: while it is above zero, ChangeGroup
  // does not turn the group into one that comes out in the open.
  --preSpawnPending_;
  // The delay passed on is 0 because it has already been waited out above.
  StartRoutine(characterSpawner->SpawnEnemies(group, 0, std::move(action), std::move(canExecute)));
}

void GameManager::CameraOnSectionCompleted() {
  const Stages::StageSectionSO* next = Next();
  ICameraManager* cam = Camera();
  if (!next || !cam) return;
  if (next->sectionMode == SectionMode::CharacterWalkWithCameraLock ||
      next->sectionMode == SectionMode::CharacterTeleportToSection)
    return;
  // The left limit stays and only the right one moves, over 2 seconds, so both sections become one
  // stretch: with limits 0 to 20 and a next section ending at 45, the camera may go from 0 to 45.
  cam->SetBounds(cam->Bounds().x, next->RightBoundAndRot().x, 2);
}

// Called with a player at the section's edge. When all players are there it tries the section
// change; otherwise the early one is held and the others are sent to join.
void GameManager::PlayerReachedBound(Character::Unit* unit) {
  const Stages::StageSectionSO* current = Current();
  // blockBoundCheck is above zero while players are still walking into a section, so that walk
  // cannot set off the next change.
  if (!unit || !current || current->lockedBoundCheck || blockBoundCheck > 0) return;
  Guard("a bound listener", [this, unit] { OnPlayerReachedBound.Invoke(unit); });
  const auto players = Players();
  const GameBound* right = Bound(GameBound::BoundType::Right);
  // A player 0.5 from the bound counts as there, one at 0.6 does not. Without a right bound nobody
  // can be too far, so all count as arrived.
  const bool all = std::none_of(players.begin(), players.end(), [right](Character::Unit* p) {
    return right && right->GetDistance(p->transform()->position()) > 0.5f;
  });
  const Stages::StageSectionSO* next = Next();
  const SectionMode nextMode = next ? next->sectionMode : SectionMode::Nothing;
  Character::Controller* controller = unit->MyController();
  if (all) {
    if (controller && (nextMode == SectionMode::CharacterWalkToSection ||
                       (nextMode == SectionMode::Nothing && players.size() > 1)))
      controller->ResetGoTo();
    // During a transition, its closing wait included, the bound does not change the section.
    if (!doActionBeforeBossCoroutine.IsRunning()) {
      // Frees players who came early and were blocked in the branch below.
      SetPlayersBlocked(false);
      // The try waits until this player is past the next section's walk target, has no controller,
      // or has practically stopped. Without a next section the target is 0.
      const float walkX = next ? next->WalkToPosition().x : 0;
      if (!doActionBeforeBossCoroutine.IsRunning() &&
          (unit->transform()->position().x >= walkX || !controller || controller->direction.magnitude() < 0.1f))
        Guard("a section change", [this] { TrySection(SectionEnableEvent::ReachedBoundAndEnemiesKilled); });
    }
  } else if (nextMode != SectionMode::CharacterTeleportToSection && controller) {
    controller->ResetGoTo();
    // The first player at the bound is held there while the others catch up.
    controller->SetControllerBlocked(this, Character::Controller::BlockMode::StartBlock, true);
    const Engine::Vector3 at = unit->transform()->position();
    const float rightX = right ? right->X() : at.x;
    int k = 0;
    for (Character::Unit* other : players) {
      if (other == unit) continue;
      ++k;
      // The others line up beside the waiting player, one unit apart, towards the middle of depth
      // -5: at z -3 they go to -4 and -5, at z -8 to -7 and -6.
      const float z = at.z > -5 ? at.z - static_cast<float>(k) : at.z + static_cast<float>(k);
      if (auto* c = other->MyController()) c->GoToPosition(Engine::Vector3{rightX, 0, z}, false, false, 0.3f, 1, true, 0.1f);
    }
  }
  if (controller) {
    controller->ResetGoTo();
    // Read again, because the try above may already have entered the next section. Where the mode
    // is not Nothing, the leftover direction is cleared.
    const Stages::StageSectionSO* now = Current();
    if (now && now->sectionMode != SectionMode::Nothing) controller->AddDirection({0, 0}, true);
  }
}

void GameManager::ForceReachedBound(Character::Unit* unit) {
  const Stages::StageSectionSO* next = Next();
  const SectionMode nextMode = next ? next->sectionMode : SectionMode::Nothing;
  if (unit && unit->MyController() &&
      (nextMode == SectionMode::CharacterWalkToSection || (nextMode == SectionMode::Nothing && Players().size() > 1)))
    unit->MyController()->ResetGoTo();
  // Unlike PlayerReachedBound, this skips the distance, lock and walk checks and goes straight to
  // the try; the stage can still refuse.
  SetPlayersBlocked(false);
  TrySection(SectionEnableEvent::ReachedBoundAndEnemiesKilled);
}

void GameManager::ChangeSection(float cameraTransitTime) {
  // Clears what OnSectionCompleted set, so that the new section can be completed in its turn and
  // the pause works again.
  sectionCompleted_ = false;
  sectionPausePending_ = false;
  pauseBlocked = false;
  if (auto* slots = SlotManager()) slots->SetWait(false);
  // The bounds have to move before the camera, because SetCamera takes its limits from their
  // positions.
  SetBoundsToPlayers();
  SetCamera(cameraTransitTime);
  SetSoundtrack();
  const Stages::StageSectionSO* s = Current();
  if (s) {
    const GameBound* l = Bound(GameBound::BoundType::Left);
    const GameBound* r = Bound(GameBound::BoundType::Right);
    Engine::Log::Info("GameManager: section {} ({}) between x {} and {}", stage->currSectionIdx, s->name(),
                      l ? l->X() : 0.f, r ? r->X() : 0.f);
  }
  // A section with a character intro returns here, so dialogues, onSectionStarted and the first
  // group do not start from this call.
  switch (s ? s->CharacterIntro() : Stages::IntroType::None) {
    case Stages::IntroType::Doctor:
      if (auto* entrances = Engine::ServiceRegistry::Find<IBossEntrances>(this)) entrances->StartDoctor();
      return;
    case Stages::IntroType::Frankenstein:
    case Stages::IntroType::Pharaon:
      return;
    case Stages::IntroType::None:
      break;
  }
  SetDialogues();
  Guard("a section-start listener", [this] { onSectionStarted.Invoke(); });
  // A section whose first group waits for a clear stage starts it at once.
  if (prepared_ && InPlay) TryGroup(GroupEnableEvent::EnemiesKilled);
}

// The smaller start of a section: bounds, camera without transit and listeners, leaving the pause,
// the slots and the completed flag untouched.
void GameManager::InitSection() {
  SetBoundsToPlayers();
  SetCamera(0);
  Guard("a section-start listener", [this] { onSectionStarted.Invoke(); });
}

void GameManager::SetBoundsToPlayers() {
  const Stages::StageSectionSO* s = Current();
  GameBound* left = Bound(GameBound::BoundType::Left);
  GameBound* right = Bound(GameBound::BoundType::Right);
  if (!s) return;
  if (left) {
    left->SetEnabled(true);
    left->SetXPosAndYRot(s->LeftBoundAndRot().x, s->LeftBoundAndRot().y, false);
  }
  if (right) right->SetXPosAndYRot(s->RightBoundAndRot().x, s->RightBoundAndRot().y, false);
  // In a section that is already clear no death will come to open the right bound through
  // OnEnemyDie, so it is opened here.
  if (stage->NextSectionConditionsAreSatisfied(Alive()) &&
      s->sectionEnableEvent == SectionEnableEvent::ReachedBoundAndEnemiesKilled)
    OpenRightBound(true);
}

void GameManager::SetCamera(float cameraTransitTime) {
  ICameraManager* cam = Camera();
  const GameBound* left = Bound(GameBound::BoundType::Left);
  const GameBound* right = Bound(GameBound::BoundType::Right);
  // Both limits are needed; with either bound missing the camera keeps those it has.
  if (!cam || !left || !right) return;
  cam->SetCamOnce();
  cam->SetBounds(left->transform()->position().x, right->transform()->position().x, cameraTransitTime);
}

// ---- transitions ------------------------------------------------------------------------------

void GameManager::DoActionBeforeBossSection(SectionMode overrideSectionMode) {
  // One transition at a time, including its closing wait.
  if (doActionBeforeBossCoroutine.IsRunning()) return;
  // The handle is kept because IsRunning guards both this method and the section change in
  // PlayerReachedBound.
  doActionBeforeBossCoroutine = StartRoutine(DoActionBeforeBossSectionRoutine(overrideSectionMode));
}

namespace {
// Only idle and movement count as ready. A player without an animator or an active state gives
// null in both casts and is not ready, which holds the transition until the safety time.
bool ReadyForTransition(Character::Unit* p) {
  auto* bridge = p->Animator();
  Character::CharacterAnimationState* state = bridge ? bridge->GetActiveAnimationState() : nullptr;
  return dynamic_cast<Character::BasicCharacterBehaviour::IdleState*>(state) ||
         dynamic_cast<Character::BasicCharacterBehaviour::MovementState*>(state);
}
}  // namespace

Engine::Routine GameManager::DoActionBeforeBossSectionRoutine(SectionMode overrideSectionMode) {
  std::shared_ptr<bool> alive = alive_;
  Guard("the transition's start", [this] {
    // Blocked so that no new action starts while the running ones end; grapples are broken off
    // because they would keep two units busy.
    SetPlayersBlocked(true);
    for (Character::Unit* p : Players())
      if (auto* grab = p->MyGrappleHandler()) grab->StopGrapple(false);
  });
  // The players finish what they are doing first. A safety only: a unit that can never get back
  // to idle (a state that never ends) must not hold the stage for good, so after a long while
  // the transition goes on and says so.
  for (float waited = 0;; waited += Engine::Time::deltaTime()) {
    // Read afresh each frame, so a player who leaves no longer holds the others. With no players
    // left, all_of is true and the transition goes on.
    const auto players = Players();
    if (std::all_of(players.begin(), players.end(), ReadyForTransition)) break;
    if (waited >= TransitionReadySafety) {
      Engine::Log::Warning("GameManager: players not back to idle or moving after {}s in {}; the transition goes on",
                           TransitionReadySafety, Where());
      break;
    }
    co_await Engine::NextFrame();
    if (!*alive) co_return;
  }
  Guard("the transition", [this, overrideSectionMode] {
    SetPlayersBlocked(false);
    const Stages::StageSectionSO* next = Next();
    if (!next) return;
    // Nothing as the override means the next section's own mode. An override of
    // CharacterWalkToPosition makes the players walk even into a section set to teleport. Modes
    // handled by neither branch do only the closing wait.
    const SectionMode mode = overrideSectionMode != SectionMode::Nothing ? overrideSectionMode : next->sectionMode;
    if (mode == SectionMode::CharacterTeleportToSection) {
      const Stages::StageSectionSO* current = Current();
      auto walk = [this] { TeleportWalk(); };
      auto teleport = [this, next, current] { TeleportPlayers(next, current); };
      auto finish = [this] { TeleportFinish(); };
      if (OnBeforeBossFight.Empty()) {
        // No transition screen on this stage: the black screen's steps run at once.
        walk();
        teleport();
        walk();
        finish();
      } else {
        // The transition screen gets the three steps to call in its own time. They hold plain
        // pointers to this manager and the section data, so both must last until the screen is
        // done.
        OnBeforeBossFight.Invoke(walk, teleport, finish, next->TimeInFullBlackTransition());
      }
    } else if (mode == SectionMode::CharacterWalkToSection || mode == SectionMode::CharacterWalkToPosition) {
      WalkPlayersIn(next, mode);
    }
  });
  // These two seconds keep the routine running, so neither a second transition nor a change at the
  // bound can cut in.
  co_await Engine::WaitForSeconds(2);
  if (!*alive) co_return;
  doActionBeforeBossCoroutine = {};
}

// Walks the players right over their own input, with bound collisions and the camera's edge
// colliders off so that nothing stops them. TeleportFinish must follow, or those stay off.
void GameManager::TeleportWalk() {
  for (const auto& slot : slots_)
    if (Character::Unit* u = slot->Unit()) {
      if (auto* m = u->MyCharacterMovement()) m->BoundsCollisionsDisabled = true;
      if (auto* c = u->MyController()) c->AddDirectionWithControlOverController({1, 0}, true, true);
      if (ICameraManager* cam = Camera()) cam->SetEdgeColliders(false);
      OpenRightBound(false);
    }
}

void GameManager::TeleportPlayers(const Stages::StageSectionSO* next, const Stages::StageSectionSO* current) {
  const Engine::Vector3 to = next->TeleportToPosition();
  // Starts at 3 and grows per player present, which spreads them by half a unit on each axis set:
  // with a target x of 100 the first lands at 101.5 and the second at 102.
  float k = 3;
  for (const auto& slot : slots_) {
    Character::Unit* u = slot->Unit();
    if (!u) continue;
    const Engine::Vector3 at = u->transform()->position();
    // A coordinate of 0 counts as not set. Then x falls back to the current section's right bound,
    // y to the player's own height and z to -6.
    Engine::Vector3 target{(to.x != 0 ? to.x : (current ? current->RightBoundAndRot().x : at.x)) + 0.5f * k,
                           to.y != 0 ? to.y + 0.5f * k : at.y, (to.z != 0 ? to.z : -6.f) + 0.5f * k};
    if (auto* grab = u->MyGrappleHandler()) grab->StopGrapple(false);
    if (auto* bridge = u->Animator()) bridge->ResetHit(false);
    OpenRightBound(true);
    // The pick-ups it stood on stay behind.
    if (auto* pickups = u->Pickups()) pickups->Clear();
    Engine::Vector3 onMesh;
    // The spot moves to walkable ground when some is found within 3; otherwise the computed target
    // is used unchanged.
    if (Pathfinding::HasInstance() && Pathfinding::Instance()->TryNearestPointOnNavMesh(target, 3, onMesh))
      target = onMesh;
    if (auto* m = u->MyCharacterMovement()) {
      m->TeleportTo(target, false);
      m->CheckBounds();
    }
    k += 1;
  }
  if (ICameraManager* cam = Camera()) {
    // Taken from the next section's data, since the bound objects still stand at the old section
    // until ChangeSection runs below. With a transit of 0 the camera jumps.
    cam->SetBounds(next->LeftBoundAndRot().x, next->RightBoundAndRot().x, 0);
    cam->FixPosition();
    cam->ForceCameraMirror(next->FlipCameraH(), 0, 5);
  }
  // The time the stage passes is ignored in favour of 0, so the camera does not glide across after
  // the jump.
  if (Stages::Stage* s = stage.Get()) s->MoveToTheNextSection([this](float) { ChangeSection(0); });
}

void GameManager::TeleportFinish() {
  Stages::Stage* s = stage.Get();
  for (const auto& slot : slots_)
    if (Character::Unit* u = slot->Unit()) {
      // Ends the forced walk and gives control back, then undoes what TeleportWalk switched off.
      if (auto* c = u->MyController()) c->AddDirectionWithControlOverController({0, 0}, false, true);
      if (s && s->CurrPathID() == Stages::StageSO::PathID::Secret1) characterSpawner->RemovePlayersAllBlocks();
      if (ICameraManager* cam = Camera()) cam->SetEdgeColliders(true);
      if (auto* m = u->MyCharacterMovement()) m->BoundsCollisionsDisabled = false;
    }
}

// Sends each player to a spot inside the next section and counts them in blockBoundCheck until
// they arrive or leave.
void GameManager::WalkPlayersIn(const Stages::StageSectionSO* next, SectionMode mode) {
  blockBoundCheck = 0;
  arrivals_.clear();
  int c = 0;
  const Engine::Vector3 walkTo = next->WalkToPosition();
  const float leftX = next->LeftBoundAndRot().x;
  for (const auto& slot : slots_) {
    Character::Unit* u = slot->Unit();
    Character::Controller* controller = u ? u->MyController() : nullptr;
    if (!controller) continue;
    Engine::Ref<Character::Unit> unitRef(u);
    auto arrived = std::make_shared<Engine::Callback<>>();
    // Shared by both copies of the arrival step, the walk's and the disconnect event's, so
    // whichever runs first disables the other. Without it the count would drop twice for one
    // player.
    auto done = std::make_shared<bool>(false);
    std::weak_ptr<bool> alive = alive_;
    // Runs once: at the walk's end, or when the player leaves during it.
    std::weak_ptr<PlayerSlot> slotRef = slot;
    // The callback holds this lambda; a strong pointer back to it would form a cycle that never
    // frees itself.
    std::weak_ptr<Engine::Callback<>> arrivedRef = arrived;
    auto arrival = [this, unitRef, mode, next, slotRef, arrivedRef, done, alive] {
      if (alive.expired() || *done) return;
      *done = true;
      if (Character::Unit* unit = unitRef.Get()) {
        if (auto* c = unit->MyController())
          c->SetControllerBlocked(this, Character::Controller::BlockMode::StartBlock, true);
        unit->ResetImmune();
        if (auto* m = unit->MyCharacterMovement()) m->ForceFlipToRight();
      }
      // With two players the count goes 2, 1, 0, and only at 0 does PlayerReachedBound react
      // again. It drops even when the unit is gone, or the bound would stay blocked.
      blockBoundCheck -= 1;
      auto s = slotRef.lock();
      if (auto a = arrivedRef.lock(); s && a) s->OnDisconnectDecommision.Remove(*a);
      if (mode == SectionMode::CharacterWalkToPosition) {
        if (auto* toss = Engine::ServiceRegistry::Find<ITossOffScreen>(this)) toss->Disable();
        // In this mode the right bound is moved to the next section's left edge and opened, so the
        // way on is free from where the players now stand.
        if (GameBound* right = Bound(GameBound::BoundType::Right))
          right->SetXPosAndYRot(next->LeftBoundAndRot().x, next->LeftBoundAndRot().y, false);
        OpenRightBound(true);
        if (Character::Unit* unit = unitRef.Get())
          if (auto* m = unit->MyCharacterMovement()) m->KeepInBounds = true;
      }
    };
    *arrived = Engine::Callback<>::Lambda(this, arrival, "ArrivedInSection");
    arrivals_.push_back(arrived);  // kept while the walk lasts
    // Protects the player during the walk; the arrival step ends it early with ResetImmune.
    u->SetImmune(10, false);
    // The target is at least 2 inside the left bound: with a walk x of 30 and a left bound at 31,
    // max(30.5, 33) gives 33. Each further player stands 0.5 deeper in z.
    const Engine::Vector3 target{std::max(walkTo.x + 0.5f, leftX + 2), 0, walkTo.z + 0.5f * static_cast<float>(c)};
    controller->GoToPosition(target, false, true, 5, 1, true, 0.3f, {[arrival](bool) { arrival(); }});
    blockBoundCheck += 1;
    // A player who disconnects on the way never finishes the walk, so the same step hangs on the
    // slot's event as well.
    slot->OnDisconnectDecommision.Add(*arrived);
    c += 1;
  }
}

}  // namespace Core
