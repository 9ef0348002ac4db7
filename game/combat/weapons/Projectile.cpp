/*
 * Flies the pooled shots of ranged weapons, from launch through contact, turn or explosion until
 * they are switched off. SetProjectile places the object at the weapon, activates it, hands the
 * attack config and the shooter to the AttackDealer and sets the velocity; the derived shots add
 * their own flight rules on top. Switching off only deactivates the object, so one instance flies
 * many times and its state must be reset at each launch. SetProjectile therefore raises flight_,
 * and SwitchOffLater and the dynamite's explosion compare the number they started with before they
 * act.
 */
#include "game/combat/weapons/Projectile.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/loading/AssetStreamer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "game/character/CharacterSO.h"
#include "game/character/CharacterServices.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/CombatServices.h"
#include "game/combat/weapons/ContactRules.h"
#include "game/combat/weapons/RangedWeapon.h"
#include "game/combat/weapons/WeaponSO.h"
#include "game/fx/EffectSO.h"
#include "game/fx/ItemMaterialSetter.h"

namespace Core::Weapons {

ENGINE_REGISTER_CLASS(Projectile, "Core.Weapons.Projectile");
ENGINE_REGISTER_CLASS(Boomerang, "Core.Weapons.Boomerang");
ENGINE_REGISTER_CLASS(BoomerangProjectile, "Core.Weapons.BoomerangProjectile");
ENGINE_REGISTER_CLASS(BounceProjectile, "Core.Weapons.BounceProjectile");
ENGINE_REGISTER_CLASS(Dynamite, "Core.Weapons.Dynamite");

namespace {
constexpr float kContactGrace = 0.1f;
constexpr float kWallLinger = 5;

void SwitchHitbox(Core::AttackDealer* d, bool on) {
  if (auto* c = d ? d->AttackCollider.Get() : nullptr) c->SetEnabled(on);
}
void SetVisual(Engine::GameObject* go, bool on) {
  if (go) go->SetActive(on);
}
}  // namespace

Engine::Rigidbody* Projectile::Rigidbody() const { return rigidbody_.Get(); }
Core::AttackDealer* Projectile::attackDealer() const { return attackDealer_.Get(); }

void Projectile::Awake() {
  rigidbody_ = GetComponent<Engine::Rigidbody>();
  attackDealer_ = GetComponent<Core::AttackDealer>();
}

void Projectile::OnEnable() {
  if (useDestroyDelay) StartRoutine(SwitchOffLater(timeToDestroy, flight_));
}

void Projectile::SetProjectile(RangedWeapon* weapon) {
  if (!weapon) return;
  // Raised before SetActive below, because OnEnable hands flight_ to its timer, which must carry
  // the number of the new flight.
  ++flight_;
  const Engine::Vector3 dir = weapon->shootingDir;
  transform()->SetPosition(weapon->transform()->position() + weapon->GetProjectileOffset());
  // The shot is turned either by mirroring its scale or by half a turn about y. A direction with x
  // of 0 faces left in both modes.
  if (useXFlipRotation)
    transform()->SetLocalScale(dir.x > 0 ? Engine::Vector3{1, 1, 1} : Engine::Vector3{-1, 1, 1});
  else
    transform()->SetEulerAngles(dir.x > 0 ? Engine::Vector3{0, 0, 0} : Engine::Vector3{0, 180, 0});
  gameObject()->SetActive(true);
  Character::Unit* shooter = weapon->user();
  if (auto* d = attackDealer()) {
    d->SetAttackConfig(weapon->projectileSO ? weapon->projectileSO->attackConfig : nullptr);
    d->SetUnit(shooter ? shooter->MyCombat() : nullptr);
    SwitchHitbox(d, true);
  }
  // Only x is scaled, and only after normalising: direction (3, 4, 0) at speed 10 gives (6, 8, 0),
  // and a multiplier of 0.5 makes that (3, 8, 0), which also steepens the path.
  Engine::Vector3 v = dir.normalized() * weapon->projectieSpeed;
  v.x *= weapon->dynamicSpeedMultipler;
  if (auto* rb = Rigidbody()) rb->SetVelocity(v);
  useGravity = weapon->projectilesUseGravity;
  if (auto* d = attackDealer()) d->OnSetCollider();
  // SwitchOffWithVisuals leaves both objects switched off, so a reused projectile has to switch
  // them on again.
  if (gameObject()->activeInHierarchy() && visual.Get() && shadowVisual.Get()) {
    SetVisual(visual.Get(), true);
    SetVisual(shadowVisual.Get(), true);
    if (auto* r = shadowVisual->GetComponent<Engine::SpriteRenderer>()) r->SetEnabled(true);
  }
  // The shot wears its shooter's colours.
  if (shooter)
    if (auto* setter = gameObject()->GetComponentInChildren<ItemMaterialSetter>(true))
      if (const auto& so = shooter->GetCharacterSO()) setter->Setup(so->colorVariants.get());
  spawnTime = Engine::Time::time();
}

void Projectile::FixedUpdate() {
  auto* rb = Rigidbody();
  if (!useGravity || !rb) return;
  // The multiplier scales the acceleration, not the speed: with gravity y at -10, gMultiplier 2
  // and a step of 0.02 s, each step lowers v.y by 0.4.
  const Engine::Vector2 g = Engine::Physics::gravity2D() * gMultiplier;
  Engine::Vector3 v = rb->velocity();
  v.x += g.x * Engine::Time::fixedDeltaTime();
  v.y += g.y * Engine::Time::fixedDeltaTime();
  rb->SetVelocity(v);
}

bool Projectile::OnOwnersLayer(Engine::Collider* other) const {
  Engine::Transform* parent = other->transform()->parent();
  auto* d = attackDealer();
  // Without a parent or an attack dealer the answer is false, so such a collider counts as
  // foreign.
  return parent && d && parent->gameObject()->layer() == d->MyUnitLayer();
}

void Projectile::OnTriggerEnter(Engine::Collider* other) {
  if (!other || !other->gameObject() || Engine::Time::time() - spawnTime < kContactGrace) return;
  // A character's ranges and capsule are not walls, nor where the shot hurts.
  if (IsUnitsOuterVolume(*other)) return;
  Engine::Transform* parent = other->transform()->parent();
  // Only the direct parent is searched for a Unit. A unit on the shooter's layer is flown through;
  // any other ends the flight at once.
  if (parent && parent->gameObject()->GetComponent<Character::Unit>()) {
    if (OnOwnersLayer(other)) return;
    SwitchOffWithVisuals();
    return;
  }
  // A wall or a prop: it stops hurting at once and lingers a while.
  SwitchHitbox(attackDealer(), false);
  // This timer runs beside the one from OnEnable, and the earlier one wins: with timeToDestroy 10
  // and a wall touched at 7 s, the shot goes at 10 s, not at 12 s.
  if (gameObject()->activeInHierarchy()) StartRoutine(SwitchOffLater(kWallLinger, flight_));
}

void Projectile::SwitchOff() { gameObject()->SetActive(false); }

void Projectile::SwitchOffWithVisuals() {
  SwitchOff();
  if (visual.Get() && shadowVisual.Get()) {
    SetVisual(visual.Get(), false);
    SetVisual(shadowVisual.Get(), false);
  }
}

Engine::Routine Projectile::SwitchOffLater(float delay, uint32_t flight) {
  co_await Engine::WaitForSeconds(delay);
  // If flight_ went from 3 to 4 during the wait, this timer belongs to the earlier shot and must
  // not end the new one.
  if (flight == flight_) SwitchOff();
}

void Projectile::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("gMultiplier", gMultiplier);
  v.Field("visual", visual);
  v.Field("shadowVisual", shadowVisual);
  v.Field("useXFlipRotation", useXFlipRotation);
  v.Field("useDestroyDelay", useDestroyDelay);
  v.Field("timeToDestroy", timeToDestroy);
}

// ---- Boomerang -------------------------------------------------------------------------------

void Boomerang::OnEnable() {
  // The base OnEnable is not called, so useDestroyDelay starts no timer here. SetProjectile moves
  // the object before activating it, which makes spawnPos the launch point.
  isReturning = false;
  spawnPos = transform()->position();
}

void Boomerang::FixedUpdate() {
  auto* rb = Rigidbody();
  if (!rb) return;
  const Engine::Vector3 p = transform()->position();
  Engine::Vector3 v = rb->velocity();
  if (!isReturning) {
    auto* bounds = Engine::ServiceRegistry::Find<Character::IStageBounds>(this);
    // isReturning guards this test because the shot may still be beyond the edge on the next step,
    // where a second flip would send it outwards again. Without a bounds service it does not turn.
    if (bounds && (p.x < bounds->CameraLeftX() || p.x > bounds->CameraRightX())) {
      v.x = -v.x;
      rb->SetVelocity(v);
      isReturning = true;
    }
    return;
  }
  // On the way back the offset from the start and the velocity point opposite ways until the start
  // is passed. With the start at x 0 and v.x -10, x 3 gives -30 and the shot flies on; x -1 gives
  // 10 and it ends.
  if (Engine::Vector3::Dot(p - spawnPos, v) > 0) SwitchOffWithVisuals();
}

// ---- BoomerangProjectile ---------------------------------------------------------------------

void BoomerangProjectile::SetProjectile(RangedWeapon* weapon) {
  Projectile::SetProjectile(weapon);
  auto* rb = Rigidbody();
  // The base launch must come first, since Flight takes the position and velocity it set as its
  // fixed reference. With a range of 0 or less no routine starts and the shot does not turn.
  if (boomerangRange > 0 && rb && gameObject()->activeInHierarchy())
    StartRoutine(Flight(transform()->position(), rb->velocity()));
}

Engine::Routine BoomerangProjectile::Flight(Engine::Vector3 start, Engine::Vector3 launchVelocity) {
  auto sign = [](float f) { return f > 0 ? 1 : (f < 0 ? -1 : 0); };
  // Only x is reversed; y and z keep their launch values on the way back.
  const Engine::Vector3 back{-launchVelocity.x, launchVelocity.y, launchVelocity.z};
  for (;;) {
    auto* rb = Rigidbody();
    // An x sign that no longer matches the launch means the shot was already turned or stopped, so
    // the outward phase ends without waiting for the range.
    if (!rb || sign(rb->velocity().x) != sign(launchVelocity.x)) break;
    if ((transform()->position() - start).magnitude() > boomerangRange) {
      rb->SetVelocity(back);
      break;
    }
    co_await Engine::NextFrame();
  }
  const Engine::Vector3 towardsStart = (start - transform()->position()).normalized();
  // The end point lies beyond the start, seen from the turning point: start x 0, turned at x 10
  // and extension 2 give an end at x -2.
  const Engine::Vector3 end = start + towardsStart * extension;
  for (;;) {
    auto* rb = Rigidbody();
    if (!rb) co_return;
    if (sign(rb->velocity().x) != sign(back.x)) rb->SetVelocity(back);
    // The product turns negative once the end is behind the shot. With the end at x -2 and v.x
    // -10, x -1 gives 10 and x -3 gives -10, which switches it off.
    if (Engine::Vector3::Dot(rb->velocity(), end - transform()->position()) < 0) {
      SwitchOff();
      co_return;
    }
    co_await Engine::NextFrame();
  }
}

void BoomerangProjectile::VisitFields(Engine::FieldVisitor& v) {
  Projectile::VisitFields(v);
  v.Field("boomerangRange", boomerangRange);
  v.Field("extension", extension);
}

// ---- BounceProjectile ------------------------------------------------------------------------

void BounceProjectile::OnEnable() {
  // The base call keeps the useDestroyDelay timer. The bounce state is cleared because the same
  // instance may have bounced in an earlier flight.
  Projectile::OnEnable();
  bounced = false;
  if (auto* a = animator.Get()) a->SetBool("IsBounced", false);
}

void BounceProjectile::Update() {
  if (transform()->position().y < 0) SwitchOff();
}

void BounceProjectile::OnTriggerEnter(Engine::Collider* other) {
  if (!other || !other->gameObject() || Engine::Time::time() - spawnTime < kContactGrace) return;
  if (OnOwnersLayer(other) || bounced || IsUnitsOuterVolume(*other)) return;
  if (auto* rb = Rigidbody()) {
    const Engine::Vector3 v = rb->velocity();
    // Only x changes sign: (10, -4, 0) becomes (-7, -2.8, 0), so a falling shot goes on falling.
    rb->SetVelocity({-0.7f * v.x, 0.7f * v.y, 0.7f * v.z});
  }
  bounced = true;
  if (auto* a = animator.Get()) a->SetBool("IsBounced", true);
  onBounce.Invoke();
}

void BounceProjectile::VisitFields(Engine::FieldVisitor& v) {
  Projectile::VisitFields(v);
  v.Field("onBounce", onBounce);
  v.Field("animator", animator);
}

// ---- Dynamite --------------------------------------------------------------------------------

void Dynamite::SetProjectile(RangedWeapon* weapon) {
  Projectile::SetProjectile(weapon);
  notYetActivated = true;
  SetVisual(visual.Get(), true);
  SetVisual(shadowVisual.Get(), true);
  // The base launch has just switched the hitbox on and called OnSetCollider. Stopping the
  // dealer's routines and switching the hitbox off must follow it, or the stick could hurt in
  // flight.
  if (auto* d = attackDealer()) {
    d->StopAllRoutines();
    SwitchHitbox(d, false);
  }
}

void Dynamite::Update() {
  if (transform()->position().y >= 0) {
    transform()->Rotate({0, 0, 360 * Engine::Time::deltaTime()});
    return;
  }
  // Update keeps running below the ground, so this flag limits each launch to one explosion
  // request.
  if (!notYetActivated) return;
  notYetActivated = false;
  const uint32_t flight = flight_;
  // The load may finish after this object is gone, so the callback holds a Ref instead of the bare
  // pointer.
  Engine::Ref<Dynamite> self(this);
  auto later = [self, flight](const Engine::AssetHandle<Core::EffectSO>&) {
    if (Dynamite* d = self.Get()) d->Explode(flight);
  };
  // requested_ stays set across launches, so each instance asks for the effect once. A later
  // landing explodes at once if the load is done, or else adds its own callback; callbacks of
  // earlier flights then fail the flight test in Explode.
  if (!requested_) {
    requested_ = true;
    effect_ = Engine::AssetStreamer::Of(*world()).LoadAssetAsync<Core::EffectSO>(addressableEffect);
    effect_.Completed(later);
  } else if (effect_.IsDone()) {
    Explode(flight);
  } else {
    effect_.Completed(later);
  }
}

void Dynamite::Explode(uint32_t flight) {
  // A completion that arrives after this dynamite went back to its pool, or flew again, is late.
  if (flight != flight_ || !gameObject()->activeInHierarchy()) return;
  // Read before the velocity is set to zero below, which would lose the direction.
  const bool lookLeft = Rigidbody() && Rigidbody()->velocity().x < 0;
  // The blast reaches as far whichever way the stick spun.
  transform()->SetRotation(Engine::Quaternion::identity());
  // A load that ends without a result skips only the effect; the rest of the blast goes on.
  if (auto effect = effect_.Result())
    CombatServices::SpawnEffect(this, transform()->position(), effect, lookLeft);
  if (auto* d = attackDealer()) d->OnSetCollider();
  // The object stays active for the blast, and with gravity left on FixedUpdate would set it
  // falling again.
  useGravity = false;
  if (auto* rb = Rigidbody()) rb->SetVelocity({0, 0, 0});
  SetVisual(visual.Get(), false);
  SetVisual(shadowVisual.Get(), false);
  StartRoutine(SwitchOffAfterBlast(flight));
}

Engine::Routine Dynamite::SwitchOffAfterBlast(uint32_t flight) {
  // Switching off at once would deactivate the AttackDealer's own object together with the stick,
  // so the blast gets half a second.
  co_await Engine::WaitForSeconds(0.5f);
  if (flight == flight_) SwitchOff();
}

void Dynamite::VisitFields(Engine::FieldVisitor& v) {
  Projectile::VisitFields(v);
  v.Field("addressableEffect", addressableEffect);
}

}  // namespace Core::Weapons
