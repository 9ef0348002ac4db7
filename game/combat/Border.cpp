/*
 * Decides what happens when a struck unit reaches the edge of the stage, and rebounds physical
 * projectiles from hitboxes. HandleCollision filters touches and starts one delayed reaction per
 * unit, which waits until the unit is free and then picks a response from its current bounds
 * interaction. That response may stop the unit, bounce it, daze it or play the border's own blow,
 * often followed by a push back out. Running steps are kept in maps keyed by unit, and they look
 * the unit up again after waiting because it may be gone.
 */
#include "game/combat/Border.h"

#include <cmath>
#include <vector>

#include "engine/core/ClassRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/render/Camera.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "game/character/CharacterServices.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/ConstantSpeedInstance.h"
#include "game/combat/FeedbackModules.h"
#include "game/combat/ICameraLock.h"
#include "game/combat/ICombatUnit.h"
#include "game/combat/IGrappleHandler.h"

namespace Core {

ENGINE_REGISTER_CLASS(Border, "Core.Border");
ENGINE_REGISTER_CLASS(PhysicalProjectile, "Core.PhysicalProjectile");

namespace {

bool Held(ICombatUnit* u) {
  auto* g = u->GrappleHandler();
  return g && g->IsGrappled();
}

bool Running(const std::unordered_map<uint64_t, Engine::RoutineHandle>& steps, uint64_t key) {
  auto it = steps.find(key);
  return it != steps.end() && it->second.IsRunning();
}

}  // namespace

void Border::Restart(Steps& steps, uint64_t key, Engine::Routine step) {
  // Finished steps of other units are swept out here, which keeps the map from growing. The entry
  // for this key is spared because it is reused just below.
  std::erase_if(steps, [key](auto& e) { return e.first != key && !e.second.IsRunning(); });
  auto& handle = steps[key];
  if (handle.IsRunning()) StopRoutine(handle);
  handle = StartRoutine(std::move(step));
}

bool Border::CameraX(float& outX) const {
  // A border with a parent measures from that parent, otherwise from the main camera. With neither
  // the result is false, and HandleCollision skips its distance test.
  if (auto* parent = transform()->parent()) {
    outX = parent->position().x;
    return true;
  }
  if (auto* cam = world() ? Engine::Camera::main(*world()) : nullptr) {
    outX = cam->transform()->position().x;
    return true;
  }
  return false;
}

Border* Border::Facing(Engine::World& world, bool movingRight) {
  // The arena's edges are the borders riding on the stage camera (the one that can be locked),
  // or on the main camera where the stage has no camera rig of its own.
  Engine::Component* rig = world.services().ProviderOf<ICameraLock>();
  if (!rig) rig = Engine::Camera::main(world);
  if (!rig) return nullptr;
  // The borders look inward, so a unit moving right meets the one that looks left.
  for (Border* b : rig->GetComponentsInChildren<Border>())
    if (b->LookingRight() != movingRight) return b;
  return nullptr;
}

bool Border::HasPendingReaction(const ICombatUnit* unit) const {
  if (!unit) return false;
  auto it = pending_.find(KeyOf(const_cast<ICombatUnit*>(unit)));
  return it != pending_.end() && it->second.IsRunning();
}

size_t Border::PendingReactions() const {
  size_t n = 0;
  for (auto& [k, h] : pending_) n += h.IsRunning();
  return n;
}

void Border::HandleCollision(ICombatUnit* unit, bool fake) {
  if (!unit || !unit->UnitComponent() || unit->OnBonusLevel()) return;
  // Struck by this border already: only the hurricane hit may be struck again.
  if (auto rec = unit->ReceivedAttack(); rec && attackConfig && rec->AttackConfig() == attackConfig &&
                                         !unit->InHurricaneHit())
    return;
  float camX = 0;
  const float ux = unit->UnitPosition().x;
  const float bx = transform()->position().x;
  // Ignores a unit farther from the camera than the border is. With the camera at 0 and the border
  // at 5, a unit at 6 is ignored and one at 4 goes on.
  if (CameraX(camX) && std::fabs(camX - ux) > std::fabs(camX - bx)) return;
  unit->SetCollisionVector(transform()->position() - unit->UnitPosition());

  // One pending reaction per unit: the newest touch replaces the one before.
  const uint64_t key = KeyOf(unit);
  auto& handle = pending_[key];
  // The stopped reaction already swapped in this border's record: keep the one from before it.
  if (handle.IsRunning())
    StopRoutine(handle);
  else
    before_[key] = unit->ReceivedAttack();
  handle = StartRoutine(DelayedReaction(unit->UnitComponent(), fake, before_[key]));
  // Drops finished reactions together with their saved records, so the two maps keep the same
  // keys.
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->second.IsRunning()) {
      ++it;
      continue;
    }
    before_.erase(it->first);
    it = pending_.erase(it);
  }
}

Engine::Routine Border::DelayedReaction(Engine::Ref<Engine::Component> ref, bool fake,
                                        std::shared_ptr<AttackInstance> previous) {
  ICombatUnit* unit = AsUnit(ref);
  if (!unit) co_return;
  // The border's attack is recorded before the wait, so further touches are turned away by
  // HandleCollision. The original attacker stays on the record and the border goes in as proxy.
  if (previous && previous->Attacker() && attackConfig)
    unit->ReceiveAttack(std::make_shared<AttackInstance>(attackConfig, previous->Attacker(), this));
  co_await Engine::NextFrame();

  // There is no time limit: the reaction stays pending while the unit is held or cannot take
  // outside force.
  for (;;) {
    unit = AsUnit(ref);
    if (!unit) co_return;
    if (!Held(unit) && unit->CanUseExternalForce()) break;
    co_await Engine::NextFrame();
  }

  // Turns the speed so that positive means towards the border. For a border looking right, -3
  // becomes 3 and the reaction goes on, while 3 becomes -3 and the earlier record is put back. A
  // speed of zero also goes on.
  float vx = unit->MovementVelocity().x;
  if (lookingRight) vx = -vx;
  if (vx < 0) {
    // Moving away from this border: nothing happened.
    if (previous) unit->ReceiveAttack(previous);
    co_return;
  }

  if (unit->ShowsHit() && unit->EnemyAttackInstance()) {
    // A thrown unit stops being a flying hitbox here, before the border acts on it.
    if (auto* own = unit->MyAttackDealer()) own->ResetExtrnalUser();
    switch (unit->CurrentBoundsInteraction()) {
      case BoundsInteraction::hitByBounds: {
        auto* g = unit->GrappleHandler();
        // A unit let go within the last 0.001 s does not count as released yet; one without a
        // grapple handler does.
        const bool released = !g || Engine::Time::time() - g->LastGrappledTime() > 0.001f;
        // A unit in the hurricane hit may touch the border again while it is being struck.
        if (!Held(unit) && released && !Running(boundsHits_, KeyOf(unit)))
          Restart(boundsHits_, KeyOf(unit), BoundsHit(ref, fake));
        break;
      }
      case BoundsInteraction::stop:
        unit->StopConstantSpeed();
        pushOutOFCollider(unit);
        break;
      case BoundsInteraction::keepSpeed:
        unit->BounceX();
        pushOutOFCollider(unit);
        break;
      case BoundsInteraction::none:
        break;
      case BoundsInteraction::dazeEffect:
        pushOutOFCollider(unit);
        Restart(dazes_, KeyOf(unit), DelayDizzyEffect(ref));
        break;
    }
  } else if (unit->HasActiveConstantSpeed() && unit->ShowsHit()) {
    // Reached when the unit shows a hit but has no enemy attack instance to choose a response by.
    unit->StopConstantSpeed();
    pushOutOFCollider(unit);
  }
}

Engine::Routine Border::BoundsHit(Engine::Ref<Engine::Component> ref, bool fake) {
  if (!fake) {
    // Waits up to 0.4 s for the unit to come within 1.2 of the border. For a border at 10 looking
    // left, the blow starts once x exceeds 8.8. A fake hit strikes without this wait.
    const float until = Engine::Time::time() + 0.4f;
    for (;;) {
      ICombatUnit* u = AsUnit(ref);
      if (!u || Engine::Time::time() >= until) break;
      const float x = u->UnitPosition().x, bx = transform()->position().x;
      if (lookingRight ? x < bx + 1.2f : x > bx - 1.2f) break;
      co_await Engine::NextFrame();
    }
  }
  ICombatUnit* unit = AsUnit(ref);
  if (!unit || !unit->ReceivedAttack()) co_return;

  // This copy keeps the attack and its hooks alive through the waits, even if the border is given
  // another attack.
  auto cfg = attackConfig;
  if (cfg) {
    // The border's own blow, without its sounds.
    std::vector<IOnAttackHit*> hooks;
    if (cfg->TryGetModules(hooks))
      for (auto* h : hooks)
        if (!dynamic_cast<Attacks::PlaySound*>(h)) h->OnAttackHit(this, unit);
  }
  // The hooks can do anything to the unit, so it is looked up afresh.
  unit = AsUnit(ref);
  if (!unit) co_return;
  unit->TeleportNow(unit->UnitPosition() + Engine::Vector3{0, 1, 0});
  // The attacker is noted before the shake, because the record may change during it. The reference
  // resolves to none if that dealer is destroyed meanwhile.
  Engine::Ref<AttackDealer> attacker;
  if (auto rec = unit->ReceivedAttack()) attacker = rec->Attacker();
  unit->StartConstantSpeed(
      ConstantSpeedInstance({}, unit->UnitPosition(), 0, -1, 0, {}, 0.1f, 100, false, false, nullptr), true);

  Engine::Vector3 shake = (Engine::Vector3{0, 1, 0} + Engine::Vector3{unit->VisualDirectionX(), 0, 0}) * 0.1f;
  const float until = Engine::Time::time() + 0.15f;
  while (Engine::Time::time() < until) {
    unit = AsUnit(ref);
    if (!unit) co_return;
    unit->HoldPose();
    if (Engine::Time::timeScale() > 1e-6f) {
      // The sign flips before each move, so the unit jitters about one spot. With a visual
      // direction of 1, the first move is (-0.1, -0.1) and the next (0.1, 0.1). Frozen time skips
      // the move.
      shake = shake * -1.f;
      unit->MoveController(shake);
    }
    co_await Engine::NextFrame();
  }
  unit = AsUnit(ref);
  if (!unit) co_return;
  // The record is renewed with the original attacker, the motion from the shake is stopped, and
  // only then does the hit state start.
  if (cfg) unit->ReceiveAttack(std::make_shared<AttackInstance>(cfg, attacker.Get(), this));
  unit->StopConstantSpeed();
  if (cfg) unit->SetHit(cfg.get(), cfg->MinHitDuration(), true, false);
  pushOutOFCollider(unit);
}

void Border::pushOutOFCollider(ICombatUnit* unit) {
  // A new push replaces one still running for the same unit, so the steps never add up to double
  // speed.
  if (unit && unit->UnitComponent()) Restart(pushOuts_, KeyOf(unit), PushOut(unit->UnitComponent()));
}

Engine::Routine Border::PushOut(Engine::Ref<Engine::Component> ref) {
  // Pushes inward, the way the border looks, by 0.1 a frame until the boxes part. Nine pushes are
  // the limit, so the unit is asked to move at most 0.9.
  const Engine::Vector3 step{lookingRight ? 0.1f : -0.1f, 0, 0};
  for (int pushes = 0; pushes < 9; ++pushes) {
    ICombatUnit* unit = AsUnit(ref);
    auto* volume = AttackCollider.Get();
    Engine::Bounds hit;
    if (!unit || !volume || !unit->HitBoxBounds(hit) || !volume->bounds().Intersects(hit)) co_return;
    unit->MoveController(step);
    co_await Engine::NextFrame();
  }
}

float Border::DizzyDelay(Character::CharacterName name) {
  using N = Character::CharacterName;
  switch (name) {
    case N::Zeziz:
    case N::VuzeDad:
      return 1.62f;
    case N::Vava:
      return 1.1f;
    case N::LiuVedade:
      return 0.9f;
    default:
      // A negative delay means this character is not dazed, and DelayDizzyEffect ends without
      // waiting.
      return -1;
  }
}

Engine::Routine Border::DelayDizzyEffect(Engine::Ref<Engine::Component> ref) {
  ICombatUnit* unit = AsUnit(ref);
  if (!unit) co_return;
  const float delay = DizzyDelay(unit->CharacterName());
  if (delay < 0) co_return;
  co_await Engine::WaitForSeconds(delay);
  if ((unit = AsUnit(ref))) unit->SetDizzy();
}

void Border::VisitFields(Engine::FieldVisitor& v) {
  ObjectAttackDealer::VisitFields(v);
  v.Field("lookingRight", lookingRight);
  v.Field("destroyProjectilesImmidiate", destroyProjectilesImmidiate);
}

// ---- PhysicalProjectile ------------------------------------------------------------------

void PhysicalProjectile::OnTriggerEnter(Engine::Collider* other) {
  if (other) React(other->gameObject());
}
void PhysicalProjectile::OnCollisionEnter(const Engine::Collision& c) { React(c.gameObject); }

void PhysicalProjectile::React(Engine::GameObject* other) {
  if (!other) return;
  // The body is looked up on first contact: the parent's rigidbody is preferred, then the one on
  // this object.
  if (!body) {
    auto* parent = transform()->parent();
    Engine::Rigidbody* b = parent ? parent->gameObject()->GetComponent<Engine::Rigidbody>() : nullptr;
    body = b ? b : GetComponent<Engine::Rigidbody>();
  }
  auto* b = body.Get();
  if (!b) return;
  auto* dealer = other->GetComponent<AttackDealer>();
  Character::Team* team = dealer ? dealer->MyTeam() : nullptr;
  // Contacts without a dealer, or from a team that is not listed, leave the flight unchanged.
  if (!team || !team->IsOneOf(affectedByTeams)) return;
  const float dx = dealer->transform()->position().x - transform()->position().x;
  Engine::Vector3 vel = b->velocity();
  // Rebound only from a hitbox on the side the body flies to (zero counts as positive).
  if ((dx >= 0) == (vel.x >= 0)) {
    // Only the horizontal speed turns round. A hitbox 2 to the right turns a speed of 5 into -5;
    // touching it again then changes nothing, since the body already flies away from it.
    vel.x = -vel.x;
    b->SetVelocity(vel);
  }
}

void PhysicalProjectile::VisitFields(Engine::FieldVisitor& v) {
  Engine::Component::VisitFields(v);
  v.Field("affectedByTeams", affectedByTeams);
  v.Field("body", body);
}

}  // namespace Core
