/*
 * Moves, resets and destroys a stage prop, and passes what touches it to the activators on the
 * same object. A hit can start a motion through `StartConstantSpeed`; `Update` then moves the prop
 * while `hasSpeed` is set, until `StopSpeed`, a landed drop or a disable clears it. Destruction
 * takes two steps: `Destroyed` runs the actions once per life and requests the effect, then
 * `FinishDestroy` spawns it, raises `onDestroy_` and switches the object off. `collisionVector`
 * carries the latest contact to the next moving frame, which uses it up.
 */
#include "game/stage/props/InteractiveObject.h"

#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/loading/AssetStreamer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/audio/SoundManager.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Unit.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/Border.h"
#include "game/combat/CombatServices.h"
#include "game/combat/GrappleHandler.h"
#include "game/combat/ICombatUnit.h"
#include "game/combat/MotionModules.h"
#include "game/fx/BlinkingController.h"
#include "game/fx/EffectSO.h"
#include "game/fx/StageEffectServices.h"
#include "game/stage/StageServices.h"
#include "game/stage/props/InteractiveBehaviour.h"
#include "game/stage/props/Obstacle.h"

namespace Core {

ENGINE_REGISTER_CLASS(InteractiveObject, "Core.InteractiveObject");
// Scene events break or put away a prop: `Destroyed` takes the dealer they hand over, if any.
static Engine::detail::MessageRegistrar interactiveObjectMessages([] {
  // An argument that is no object, or an object that is no dealer, still destroys the prop, just
  // without a dealer.
  Engine::Messages::RegisterCall<InteractiveObject>("Destroyed", [](InteractiveObject& o, const Engine::MessageArg& a) {
    o.Destroyed(a.kind == Engine::MessageArg::Kind::Object ? dynamic_cast<AttackDealer*>(a.objectValue) : nullptr);
  });
  Engine::Messages::Register<InteractiveObject>("Deactive", &InteractiveObject::Deactive);
});

// Motion, effect handle and life flags are left at their defaults, so a copy starts at rest and
// unbroken. A new authored field has to be added here as well as in `VisitFields`, or copies lose
// it.
InteractiveObject::InteractiveObject(const InteractiveObject& o)
    : Engine::Component(o),
      floorCollisionsLayer(o.floorCollisionsLayer),
      floorRaycastMinDistance(o.floorRaycastMinDistance),
      floorRaycastOffset(o.floorRaycastOffset),
      relativeEffectPos(o.relativeEffectPos),
      effect(o.effect),
      addressableEffect(o.addressableEffect),
      SFX(o.SFX),
      borderCollisionRiseEvent(o.borderCollisionRiseEvent),
      visual(o.visual),
      blinkingDuration(o.blinkingDuration),
      timeToStartBlinking(o.timeToStartBlinking),
      objCollider(o.objCollider),
      canBeThrown(o.canBeThrown),
      gMultiplicator(o.gMultiplicator) {
  onBorderCollision.calls = o.onBorderCollision.calls;
}

// The strings are the keys the values are stored under; renaming one cuts it off from data already
// authored.
void InteractiveObject::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("floorCollisionsLayer", floorCollisionsLayer);
  v.Field("floorRaycastMinDistance", floorRaycastMinDistance);
  v.Field("floorRaycastOffset", floorRaycastOffset);
  v.Field("relativeEffectPos", relativeEffectPos);
  v.Field("effect", effect);
  v.Field("addressableEffect", addressableEffect);
  v.Field("SFX", SFX);
  v.Field("borderCollisionRiseEvent", borderCollisionRiseEvent);
  v.Field("onBorderCollision", onBorderCollision);
  v.Field("visual", visual);
  v.Field("blinkingDuration", blinkingDuration);
  v.Field("timeToStartBlinking", timeToStartBlinking);
  v.Field("objCollider", objCollider);
  v.Field("canBeThrown", canBeThrown);
  v.Field("gMultiplicator", gMultiplicator);
}

void InteractiveObject::Awake() {
  obstacle_ = GetComponent<Obstacle>();
  grappleHandler_ = GetComponentInChildren<GrappleHandler>(true);
  matRenderer_ = GetComponentInChildren<Engine::SpriteRenderer>(true);
  // Taken once on waking, so `ResetMe` and `ResetAll` can return to the authored value after
  // `SetBorderCollisionRiseEvent` has changed it.
  savedBorderRise_ = borderCollisionRiseEvent;
  // A prop under a unit keeps its height; any other is put on `GroundY`, with x and z unchanged.
  if (!GetComponentInParent<Character::Unit>(true)) {
    const Engine::Vector3 p = transform()->position();
    transform()->SetPosition({p.x, GroundY, p.z});
  }
}

void InteractiveObject::OnEnable() {
  // Back on the stage (reactivated or taken from its pool): a new life, it can break again.
  destroyed_ = false;
  SubscribeToItemManagerOnEneble();
}

void InteractiveObject::OnDisable() {
  ResetMe();
  // Switched off in flight (broken out past the edge, put away), it is at rest when it comes
  // back: the routine that would have ended the motion went with it.
  hasSpeed = false;
  gravityDrop = false;
}

void InteractiveObject::SubscribeToItemManagerOnEneble() {
  if (auto* items = Engine::ServiceRegistry::Find<IItemManagerService>(this)) items->Subscribe(this);
}

// Looked up on each call, not cached, so callers get the components present at that moment.
std::vector<InteractiveAction*> InteractiveObject::actions() const { return GetComponents<InteractiveAction>(); }
std::vector<InteractiveActivators*> InteractiveObject::activators() const {
  return GetComponents<InteractiveActivators>();
}

Obstacle* InteractiveObject::obstacle() const { return obstacle_.Get(); }
GrappleHandler* InteractiveObject::grappleHandler() const { return grappleHandler_.Get(); }

// The authored collider wins; without one, a collider on the prop's own object stands in, and the
// result can still be null.
Engine::Collider* InteractiveObject::ObjCollider() const {
  if (Engine::Collider* c = objCollider.Get()) return c;
  return GetComponent<Engine::Collider>();
}

void InteractiveObject::SetEffectStrenght(float value) {
  if (auto* r = matRenderer_.Get(); r && r->material()) r->material()->SetFloat("_Strenght", value);
}
void InteractiveObject::SetEffectFrequency(float value) {
  if (auto* r = matRenderer_.Get(); r && r->material()) r->material()->SetFloat("_Frequency", value);
}

bool InteractiveObject::IsGrabbed() const {
  const GrappleHandler* g = grappleHandler_.Get();
  return g && !g->LiveAttackers().empty();
}

void InteractiveObject::Activated(Character::Unit* unit) {
  for (InteractiveAction* a : actions()) a->Activated(unit);
}

// Puts the prop away without running its actions or its effect, unlike `Destroyed`. Listeners are
// told while the object is still active. Without `HardDestroy` the object stays in the world and
// can be enabled again.
void InteractiveObject::Deactive() {
  onDestroy_.Invoke(this);
  gameObject()->SetActive(false);
  if (HardDestroy) world()->Destroy(gameObject());
}

std::vector<Engine::SpriteRenderer*> InteractiveObject::GetVisuals() {
  std::vector<Engine::SpriteRenderer*> out;
  for (const auto& v : visual)
    if (Engine::SpriteRenderer* r = v.Get()) out.push_back(r);
  return out;
}

// `turningOff` runs later only if there is a blinking controller and at least one live visual;
// otherwise it runs before this method returns, so callers must be ready for both.
void InteractiveObject::BeforeTurningOff(std::function<void()> turningOff) {
  if (!SFX.IsEmpty())
    if (auto* sound = Engine::ServiceRegistry::Find<Audio::SoundManager>(this))
      sound->PlayClip(SFX, Audio::ClipType::SFX, false, 0, false, Audio::SoundManager::DEF_AUDIO_FADE_TIME, false,
                      Audio::SoundManager::DEF_AUDIO_FADE_TIME);
  auto* service = Engine::ServiceRegistry::Find<IBlinkingService>(this);
  BlinkingController* blinking = service ? service->StageBlinking() : nullptr;
  if (blinking && !GetVisuals().empty())
    blinking->StartBlinking(this, std::move(turningOff), 6, 12, timeToStartBlinking);
  else if (turningOff)
    turningOff();
}

// `duration` is a minimum: `StopSpeed` waits it out and then for the ground, so a prop still in
// the air at that point flies on until it lands.
void InteractiveObject::StartConstantSpeed(const ConstantSpeedInstance& speed, float duration) {
  hasSpeed = true;
  speedInstance = speed;
  StartRoutine(StopSpeed(duration));
  if (auto* rb = GetComponent<Engine::Rigidbody>()) rb->isKinematic = false;
}

// Lets the prop fall with a small hop back against its flight: a velocity of (10, 0, 0) becomes
// (-2, 5, 0). The long duration leaves the ending to `IsGrounded`, which stops a `gravityDrop` on
// landing.
void InteractiveObject::StartDropSpeed() {
  gravityDrop = true;
  const Engine::Vector3 v = Engine::Vector3{0, 5, 0} - speedInstance.velocity * 0.2f;
  ConstantSpeedInstance drop(v, transform()->position(), 2, 3, 0, {0, 0}, 0.1f, 100, false, false, nullptr);
  transform()->SetRotation(Engine::Quaternion::identity());
  StartConstantSpeed(drop, 1000);
}

// Not a pure test: during a `gravityDrop` a hit on the floor also ends the motion. The ray grows
// with vertical speed so that a fast fall can't skip the floor between frames: at -10 units per
// second and a 0.02 s frame it is 0.02 * 1.2 * 10 + 0.4 = 0.64 long.
bool InteractiveObject::IsGrounded(Engine::Vector3& outPoint) {
  const float vy = speedInstance.velocity.y;
  const float length = Engine::Time::deltaTime() * 1.2f * std::fabs(vy) + 0.4f;
  Engine::RaycastHit hit;
  if (!Engine::Physics::Raycast(transform()->position() + floorRaycastOffset, {0, -1, 0}, hit, length,
                                (1 << 8) | (1 << 23)))
    return false;
  // While rising or level, only a floor within the basic 0.4 counts; the extra length is meant for
  // falling.
  if (vy >= 0 && hit.distance >= 0.4f) return false;
  outPoint = {hit.point.x, GroundY, hit.point.z};
  if (gravityDrop) hasSpeed = gravityDrop = false;
  return true;
}

Engine::Routine InteractiveObject::StopSpeed(float duration) {
  co_await Engine::WaitForSeconds(duration);
  Engine::Vector3 point;
  while (!IsGrounded(point)) co_await Engine::NextFrame();
  hasSpeed = false;
}

void InteractiveObject::Update() {
  if (!hasSpeed) return;
  Engine::Vector3 point;
  // Has to come before the move, since it may clear `hasSpeed`; moving after that would push a
  // landed prop off its spot.
  const bool grounded = IsGrounded(point);
  if (!hasSpeed) return;  // a drop that just landed
  const float dt = Engine::Time::deltaTime();
  // Gravity is scaled per prop: with -9.81 and a multiplier of 2 the prop is pulled at -19.62.
  speedInstance.UpdateVelocity(gMultiplicator * Engine::Physics::gravity().y, grounded, dt, collisionVector,
                               transform()->position(), true);
  transform()->SetPosition(transform()->position() + speedInstance.velocity * dt);
  // A contact counts for one moving frame; kept longer, it would go on affecting the velocity
  // after the prop has left it.
  collisionVector = {};
}

// Starts a new life without a disable and enable: clearing `destroyed_` lets `Destroyed` run the
// actions again. A motion under way is not stopped here.
void InteractiveObject::ResetAll(bool hard) {
  borderCollisionRiseEvent = savedBorderRise_;
  destroyed_ = false;
  for (InteractiveAction* a : actions()) a->Reset(hard);
  for (InteractiveActivators* a : activators()) a->Reset(hard);
}

// Leaves the authored collider enabled, even if it was off before. The fallback in `ObjCollider`
// is not used, so without an authored collider nothing happens.
void InteractiveObject::ResetCollider() {
  if (Engine::Collider* c = objCollider.Get()) {
    c->SetEnabled(false);
    c->SetEnabled(true);
  }
}

void InteractiveObject::OnCollisionEnter(const Engine::Collision& c) {
  // Points from the prop towards the first contact; a collision without contacts leaves the
  // earlier vector in place.
  if (!c.contacts.empty()) collisionVector = c.contacts.front().point - transform()->position();
  for (InteractiveActivators* a : activators())
    if (a->Active()) a->OnCollision(c);
}

void InteractiveObject::OnTriggerHandler(Engine::Collider* other) {
  if (!other) return;
  // Its own hitbox, armed as it is thrown, is no blow on it.
  if (other->transform()->IsChildOf(transform())) return;
  AttackDealer* dealer = other->gameObject()->GetComponent<AttackDealer>();
  // A grappling hitbox counts as no dealer: it neither throws the prop nor acts as a border, yet
  // activators still hear of the collider.
  if (dealer && dealer->IsGrappling()) dealer = nullptr;
  if (dealer && dealer->Active()) {
    Throwback* push = nullptr;
    const AttackConfig* config = dealer->AttackConfig().get();
    // A prop in a `Hurricane` motion keeps it; other hits with a throwback replace the current
    // motion.
    if (canBeThrown && !speedInstance.Hurricane && config && config->TryGetModule(push)) {
      bool lookingRight = dealer->LookingRight();
      // For a unit, the side its movement faces overrides the one the dealer reports.
      if (auto* u = dynamic_cast<Character::Unit*>(dealer->unit()))
        if (auto* m = u->MyCharacterMovement()) lookingRight = !m->LooksLeft();
      const Engine::Vector3 forward{lookingRight ? 1.f : -1.f, 0, 0};
      StartConstantSpeed(push->GetSpeedInstance(dealer->transform()->position(), transform()->position(), forward, false),
                         1000);
    }
    // An active border ends the handling here, so activators don't hear of it, and a grabbed prop
    // ignores it altogether.
    if (auto* border = dynamic_cast<Border*>(dealer)) {
      if (IsGrabbed()) return;
      collisionVector = other->transform()->position() - transform()->position();
      const float vx = speedInstance.velocity.x;
      // Only a border the prop is flying towards counts. With the border 2 units to the right, a
      // vx of 3 matches, while -3 means the prop is already leaving it.
      const bool sameSide = (collisionVector.x >= 0) == (vx >= 0);
      if (borderCollisionRiseEvent && hasSpeed && std::fabs(vx) > 0.1f && sameSide) {
        // A new border hit replaces the wait begun by an earlier one, so two waits can't both
        // raise the event.
        StopRoutine(borderRoutine_);
        if (border->destroyProjectilesImmidiate)
          onBorderCollision.Invoke(border);
        else
          borderRoutine_ = StartRoutine(WaitOffScreen(border));
      }
      return;
    }
  }
  for (InteractiveActivators* a : activators())
    if (a->Active()) a->OnTrigger(other, dealer);
}

Engine::Routine InteractiveObject::WaitOffScreen(Engine::Ref<Border> border) {
  // The prop flies out of the picture; a prop that never leaves it (stuck on scenery, the camera
  // following it) gives up after the time-out instead of waiting for ever.
  const float t0 = Engine::Time::time();
  for (;;) {
    const auto* cam = Engine::ServiceRegistry::Find<ICameraManager>(this);
    const float x = transform()->position().x;
    // Without a camera there is no picture to leave, so the event is raised at once.
    if (!cam || x > cam->RightVisibleX() || x < cam->LeftVisibleX()) break;
    if (Engine::Time::time() - t0 >= BorderTimeout) {
      borderRoutine_ = {};
      co_return;
    }
    co_await Engine::NextFrame();
  }
  // Cleared before the event, so a listener that asks `BorderRoutineRunning` gets false.
  borderRoutine_ = {};
  onBorderCollision.Invoke(border.Get());
}

void InteractiveObject::Destroyed(AttackDealer* dealer) {
  // A hit that lands while the destruction effect still streams in breaks nothing more: the
  // actions run once per life.
  if (destroyed_) return;
  destroyed_ = true;
  // The grab is broken first, while the prop is still active and before any action runs.
  if (GrappleHandler* g = grappleHandler_.Get(); g && IsGrabbed()) g->BreakFromGrapple();
  for (InteractiveAction* a : actions()) a->Destroyed(dealer);
  // An obstacle on the same object takes 100 damage: one with 30 HP falls to -70 and makes its own
  // drops, one with 150 stays at 50 and drops nothing.
  if (Obstacle* o = obstacle_.Get()) {
    o->HP -= 100;
    o->TryDrop(false);
  }
  // Worked out now because the effect may arrive much later. A prop at x 2 hit from x 5 is
  // mirrored; without a dealer it is not.
  const bool mirrored = dealer && transform()->position().x < dealer->transform()->position().x;
  if (!addressableEffect.RuntimeKeyIsValid()) {
    FinishDestroy(mirrored);
    return;
  }
  // The load can outlast the prop, so the callback holds a reference it checks rather than a bare
  // `this`.
  Engine::Ref<InteractiveObject> self(this);
  auto later = [self, mirrored](const Engine::AssetHandle<EffectSO>&) {
    if (InteractiveObject* o = self.Get()) o->FinishDestroy(mirrored);
  };
  // The request outlives a single life: a prop that comes back reuses the handle, finishing at
  // once if the load is done, or adding its callback if it is still running.
  if (!effectRequested_) {
    effectRequested_ = true;
    effect_ = Engine::AssetStreamer::Of(*world()).LoadAssetAsync<EffectSO>(addressableEffect);
    effect_.Completed(later);
  } else if (effect_.IsDone()) {
    FinishDestroy(mirrored);
  } else {
    effect_.Completed(later);
  }
}

void InteractiveObject::FinishDestroy(bool mirrored) {
  // Covers a prop put away while its effect was loading, and a second callback after the first has
  // switched it off: neither spawns an effect or raises the event again.
  if (!gameObject()->activeInHierarchy()) return;
  // No effect asset, or a failed load, gives an empty result; the prop still goes, only without
  // the effect.
  if (auto fx = effect_.Result()) CombatServices::SpawnEffect(this, transform()->position() + relativeEffectPos, fx, mirrored);
  onDestroy_.Invoke(this);
  gameObject()->SetActive(false);
  if (HardDestroy) world()->Destroy(gameObject());
}

}  // namespace Core
