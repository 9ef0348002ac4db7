/*
 * Keeps a list of the spawned players and sends those beyond this object's x back by a go-to. At
 * stage start SubscribeToSpawner() hooks RegisterUnit() to the spawner's event, which fills the
 * list. Update() runs Check() on it, and a player who is out and free to be moved gets a
 * FixPlayer() routine. That routine switches off the collision between player and zone, then
 * repeats WalkBack() until the player is inside or the walk is taken over.
 */
#include "game/stage/CameraColliderSafety.h"

#include <memory>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/time/Time.h"
#include "game/character/Controller.h"
#include "game/character/IGrappleView.h"
#include "game/character/Unit.h"
#include "game/core/StageChangeRegistry.h"
#include "game/stage/CharacterSpawner.h"
#include "game/stage/GameManager.h"

namespace Core {

ENGINE_REGISTER_CLASS(CameraColliderSafety, "Core.CameraColliderSafety");

namespace {
// Registering and removing both build their action here, so target, method and name agree in the
// two calls.
OrderedActionList::Action SubscribeAction(CameraColliderSafety* s, void (CameraColliderSafety::*f)()) {
  return OrderedActionList::Action(s, f, "SubscribeToSpawner");
}
}  // namespace

void CameraColliderSafety::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("isRight", isRight);
  v.Field("offset", offset);
}

void CameraColliderSafety::Start() {
  // Without a collider the walk back still works; FixPlayer() then just leaves collisions alone.
  collider = GetComponent<Engine::Collider>();
  TryRegister();
}

// Registers once at most. Update() calls this each frame, so a registry that appears late is still
// found.
void CameraColliderSafety::TryRegister() {
  // The lists live in the managers' scene, which may arrive after a stage scene started alone.
  StageChangeRegistry* r = !registered_ && StageChangeRegistry::HasInstance() ? StageChangeRegistry::Instance() : nullptr;
  if (r) {
    r->RegisterOnStageStart(
        SubscribeAction(this, &CameraColliderSafety::SubscribeToSpawner), RegisterOrder);
    registered_ = true;
  }
}

void CameraColliderSafety::OnDestroy() {
  if (StageChangeRegistry* r = registered_ && StageChangeRegistry::HasInstance() ? StageChangeRegistry::Instance() : nullptr)
    r->RemoveFromOnStageStart(
        SubscribeAction(this, &CameraColliderSafety::SubscribeToSpawner), RegisterOrder, true);
  if (auto* gm = Engine::ServiceRegistry::Find<IGameManager>(this))
    if (CharacterSpawner* spawner = gm->Spawner()) spawner->OnPlayerSpawned.RemoveTarget(this);
}

void CameraColliderSafety::SubscribeToSpawner() {
  auto* gm = Engine::ServiceRegistry::Find<IGameManager>(this);
  CharacterSpawner* spawner = gm ? gm->Spawner() : nullptr;
  if (!spawner) return;
  // Removing first keeps one subscription per zone when stages start repeatedly; otherwise each
  // new player would be listed several times.
  spawner->OnPlayerSpawned.RemoveTarget(this);
  spawner->OnPlayerSpawned.Add(
      Engine::Callback<Character::Unit*>(this, &CameraColliderSafety::RegisterUnit, "RegisterUnit"));
}

void CameraColliderSafety::RegisterUnit(Character::Unit* unit) { players.emplace_back(unit); }

void CameraColliderSafety::Update() {
  TryRegister();
  if (Engine::Time::frameCount() % CheckEveryFrames == 0) Check();
}

void CameraColliderSafety::Check() {
  // Runs from the back, so erasing an entry doesn't shift those still to be visited.
  for (size_t i = players.size(); i-- > 0;) {
    Character::Unit* u = players[i].Get();
    if (!u) {
      players.erase(players.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    Check(u);
  }
}

// The border itself is out for a right zone but in for a left one: with the zone at x 10, a player
// at exactly 10 is out only on the right.
bool CameraColliderSafety::IsOutOfBounds(const Character::Unit& unit) const {
  const float x = unit.transform()->position().x, at = transform()->position().x;
  return isRight ? x >= at : x < at;
}

void CameraColliderSafety::Check(Character::Unit* unit) {
  if (!unit || !IsOutOfBounds(*unit)) return;
  const Character::Controller* c = unit->MyController();
  // A player without a controller passes this test, but FixPlayer() then ends without a walk.
  if (c && (c->IsGoToActive() || c->ControllerBlocked())) return;
  if (const Character::IGrappleView* grab = unit->MyGrappleHandler(); grab && grab->IsGrappling()) return;
  auto* gm = dynamic_cast<GameManager*>(Engine::ServiceRegistry::Find<IGameManager>(this));
  if (gm && gm->pauseBlocked) return;
  Engine::Log::InfoOn(unit->gameObject(), "CameraColliderSafety- player {0} leaves the camera zone!",
                      unit->gameObject()->name());
  // On bonus levels the exit is logged but the player is left where it is.
  if (gm && gm->IsBonusLevel()) return;
  StartRoutine(FixPlayer(unit));
}

// The callback holds its own share of `walk`, so the flags stay valid even if the waiting routine
// ends first.
void CameraColliderSafety::WalkBack(Character::Unit& player, Character::Controller& c, std::shared_ptr<Walk> walk) {
  const Engine::Vector3 at = player.transform()->position();
  std::vector<Character::Controller::CompleteCallback> onComplete;
  onComplete.emplace_back([walk](bool finished) {
    walk->done = true;
    walk->takenOver = !finished;
  });
  // `offset` must point into the picture or FixPlayer() keeps finding the player out. A left zone
  // at 4 with offset 2 walks to 6; a right zone at 20 needs a negative offset, such as -2 for 18.
  c.GoToPosition(Engine::Vector3{transform()->position().x + offset, at.y, at.z}, false, true, 2, 1, true, 0.3f,
                 std::move(onComplete));
}

Engine::Routine CameraColliderSafety::FixPlayer(Engine::Ref<Character::Unit> player) {
  Engine::Ref<Engine::Collider> cc =
      player.Get() ? static_cast<Engine::Collider*>(player->MyCharacterController()) : nullptr;
  // Lets the player pass through this zone's own collider on the way back; the last line of the
  // routine undoes it.
  if (cc.Get() && collider.Get()) Engine::Physics::IgnoreCollision(cc.Get(), collider.Get(), true);
  while (player.Get() && IsOutOfBounds(*player.Get())) {
    Character::Controller* c = player->MyController();
    if (!c) break;
    auto walk = std::make_shared<Walk>();
    WalkBack(*player.Get(), *c, walk);
    // At least one frame passes per attempt, so a walk that ends at once can't spin this loop
    // within a frame.
    co_await Engine::NextFrame();
    while (!walk->done && player.Get()) co_await Engine::NextFrame();
    // Someone else walks the player now (a section's walk-in): taking the walk back would end
    // theirs as if it had arrived. The next check starts over if the player is still out.
    if (walk->takenOver) break;
  }
  if (cc.Get() && collider.Get()) Engine::Physics::IgnoreCollision(cc.Get(), collider.Get(), false);
}

}  // namespace Core
