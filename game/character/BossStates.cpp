// The boss's two own states: the leap to the roomier side of the arena and the minion call.
#include <limits>

#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterServices.h"
#include "game/character/Controller.h"
#include "game/character/Unit.h"

namespace Core::Character {

namespace {
using B = BasicCharacterBehaviour;
// How far around the leap's end the walkable floor is looked for.
constexpr float LandingSearch = 5;
}  // namespace

Core::ConstantSpeedInstance B::BossJump::Leap(Engine::Vector3 from, Engine::Vector3 velocity) {
  const float inf = std::numeric_limits<float>::infinity();
  return Core::ConstantSpeedInstance(velocity, from, 1, -1, 0, {inf, inf}, 0.1f, 100, false, false, nullptr);
}

void B::BossJump::OnStateEnter(bool isRepeating) {
  State::OnStateEnter(isRepeating);
  if (isRepeating) return;
  Unit* u = unit();
  CharacterMovement* m = movement();
  AnimatorController* a = bridge();
  if (!u || !m || !a) return;
  const float g = CharacterMovement::GravityY();
  const Engine::Vector3 p = u->transform()->position();
  auto* bounds = Engine::ServiceRegistry::Find<IStageBounds>(u);
  if (bounds && bounds->IntroPlaying()) {
    // The doctor's entrance throws the boss in on a fixed arc, without immunity.
    u->StopGrapple(false);
    m->StartConstantSpeed(Leap(p, {4, -0.4f * g, -4.5f}), true);
    return;
  }
  const float dL = a->DistanceToBoundL - 1;
  const float dR = a->DistanceToBoundR - 1;
  const float dx = dL > dR ? -dL : dR;
  Engine::Vector3 target{p.x + dx, 0, p.z};
  // Off the floor the leap keeps its own end rather than aiming at the world's origin.
  if (auto* path = Engine::ServiceRegistry::Find<IPathService>(u)) {
    Engine::Vector3 onFloor;
    if (path->NearestWalkable(target, LandingSearch, onFloor)) target = onFloor;
  }
  const Engine::Vector3 d = target - p;
  if (d.x > 0) m->ForceFlipToRight();
  if (d.x < 0) m->ForceFlipToLeft();
  m->StartConstantSpeed(Leap(p, {1.5f * d.x, 1.5f * d.y - 2 * g, 1.5f * d.z}), true);
  u->SetImmune(0.1f);
}

void B::BossJump::OnStateUpdate() {
  State::OnStateUpdate();
  if (Unit* u = unit()) u->SetImmune(0.1f);
  if (CharacterMovement* m = movement()) {
    m->SustainConstantSpeed();
    m->UpdateMove(true);
  }
}

void B::BossJump::OnStateExit(bool isRepeating) {
  State::OnStateExit(isRepeating);
  if (CharacterMovement* m = movement()) m->StopConstantSpeed(false);
}

void B::SpawnMinions::OnStateEnter(bool isRepeating) {
  State::OnStateEnter(isRepeating);
  Unit* u = unit();
  if (!u) return;
  u->SetImmune(0.1f);
  if (Controller* c = u->MyController()) c->AddDirection({0, 0}, false);
  if (CharacterMovement* m = movement()) m->SetCanMove(false);
  auto* boss = dynamic_cast<BossCharacterPlaystyleSO*>(u->MyCharacterPlaystyle());
  auto* spawner = Engine::ServiceRegistry::Find<IMinionSpawner>(u);
  if (boss && spawner) boss->minionSpawn.Spawn(*spawner);
}

void B::SpawnMinions::OnStateUpdate() {
  if (CharacterMovement* m = movement()) m->StopConstantSpeed(false);
  State::OnStateUpdate();
}

}  // namespace Core::Character
