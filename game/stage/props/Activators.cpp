/*
 * Turns a button press, a trigger contact or accumulated damage into calls on the prop's
 * InteractiveObject. The button and proximity paths first check the unit against the player and
 * enemy flags, while the damage path accepts only contacts that bring an AttackDealer. Once a use
 * is accepted, UseBefore and UseAfter bracket the calls so that linked behaviours can be switched
 * on either side. The button and proximity flags are snapshotted in Awake and put back by Reset,
 * so Awake has to run first.
 */
#include "game/stage/props/Activators.h"

#include "engine/core/ClassRegistry.h"
#include "engine/loading/AssetStreamer.h"
#include "engine/physics/Collider.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "game/character/Unit.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/CombatServices.h"
#include "game/combat/CoreModule.h"
#include "game/fx/EffectSO.h"
#include "game/stage/props/InteractiveObject.h"

namespace Core {

ENGINE_REGISTER_CLASS(ButtonActivator, "Core.ButtonActivator");
ENGINE_REGISTER_CLASS(ProximityActivator, "Core.ProximityActivator");
ENGINE_REGISTER_CLASS(Destroyable, "Core.Destroyable");

// ---- button -----------------------------------------------------------------------------------

ButtonActivator::ButtonActivator(const ButtonActivator& o)
    : InteractiveActivators(o),
      activate(o.activate),
      destroy(o.destroy),
      deactive(o.deactive),
      useOnPlayer(o.useOnPlayer),
      useOnEnemy(o.useOnEnemy),
      SwapOnPickup(o.SwapOnPickup) {}

void ButtonActivator::VisitFields(Engine::FieldVisitor& v) {
  InteractiveActivators::VisitFields(v);
  v.Field("activate", activate);
  v.Field("destroy", destroy);
  v.Field("deactive", deactive);
  v.Field("useOnPlayer", useOnPlayer);
  v.Field("useOnEnemy", useOnEnemy);
  v.Field("SwapOnPickup", SwapOnPickup);
}

void ButtonActivator::Awake() {
  InteractiveActivators::Awake();
  // saved_ starts out all false, so a Reset before this snapshot would turn every flag off,
  // including the default useOnPlayer. The index order must match the one in Reset.
  saved_[0] = activate, saved_[1] = destroy, saved_[2] = deactive, saved_[3] = useOnPlayer, saved_[4] = useOnEnemy;
}

void ButtonActivator::Reset(bool hard) {
  InteractiveActivators::Reset(hard);
  activate = saved_[0], destroy = saved_[1], deactive = saved_[2], useOnPlayer = saved_[3], useOnEnemy = saved_[4];
}

void ButtonActivator::OnDisable() {
  // The reset comes before the event, so listeners find the flags back at their Awake values.
  Reset(true);
  actionOnDisable_.Invoke(this);
}

void ButtonActivator::Equip(Character::Unit* unit) {
  // Both events fire ahead of the unit check, so listeners also hear of a null unit or one that
  // the flags turn down.
  actionOnEquip_.Invoke(this);
  SwapOnPickup.Invoke();
  if (!unit || !Allowed(*unit, useOnPlayer, useOnEnemy)) return;
  InteractiveObject* obj = Obj();
  UseBefore();
  // The three flags are independent and may be combined. Activation goes first, so the object's
  // actions get the unit before the object is turned off or destroyed.
  if (activate && obj) obj->Activated(unit);
  if (deactive && obj) obj->Deactive();
  if (destroy && obj) obj->Destroyed();
  UseAfter();
}

// ---- proximity --------------------------------------------------------------------------------

void ProximityActivator::VisitFields(Engine::FieldVisitor& v) {
  InteractiveActivators::VisitFields(v);
  v.Field("activateOnCollision", activateOnCollision);
  v.Field("destroyOnCollision", destroyOnCollision);
  v.Field("deactiveOnCollision", deactiveOnCollision);
  v.Field("useOnPlayer", useOnPlayer);
  v.Field("useOnEnemy", useOnEnemy);
  v.Field("useVFXEffect", useVFXEffect);
  v.Field("VFXOnTrigger", VFXOnTrigger);
  v.Field("addressableEffect", addressableEffect);
  v.Field("triggerCollider", triggerCollider);
}

void ProximityActivator::Awake() {
  InteractiveActivators::Awake();
  saved_[0] = activateOnCollision, saved_[1] = destroyOnCollision, saved_[2] = deactiveOnCollision,
  saved_[3] = useOnPlayer, saved_[4] = useOnEnemy;
  // OnTrigger reads this copy, so changing useVFXEffect after Awake neither starts nor stops the
  // effect.
  vfxAtWake_ = useVFXEffect;
}

void ProximityActivator::Reset(bool hard) {
  InteractiveActivators::Reset(hard);
  activateOnCollision = saved_[0], destroyOnCollision = saved_[1], deactiveOnCollision = saved_[2],
  useOnPlayer = saved_[3], useOnEnemy = saved_[4];
}

// Loads the effect on the first call and reuses the handle afterwards. Calls made while the load
// is running each add their own callback, so three contacts during loading give three effects when
// it completes. The callback holds a Ref because the activator may be gone by then, and a load
// without a result spawns nothing.
void ProximityActivator::SpawnEffect() {
  Engine::Ref<ProximityActivator> self(this);
  auto spawn = [self](const Engine::AssetHandle<EffectSO>& h) {
    if (ProximityActivator* p = self.Get())
      if (auto fx = h.Result()) CombatServices::SpawnEffect(p, p->transform()->position(), fx, false);
  };
  if (!effectRequested_) {
    effectRequested_ = true;
    effect_ = Engine::AssetStreamer::Of(*world()).LoadAssetAsync<EffectSO>(addressableEffect);
  }
  if (effect_.IsDone())
    spawn(effect_);
  else
    effect_.Completed(spawn);
}

void ProximityActivator::OnTrigger(Engine::Collider* other, AttackDealer* dealer) {
  // This stands before the filters below, so attacks and units that are not allowed also show the
  // effect.
  if (vfxAtWake_ && addressableEffect.RuntimeKeyIsValid()) SpawnEffect();
  // Contacts that come from an attack are left to Destroyable; only a plain collider goes on to
  // the unit check.
  if (dealer || !other) return;
  auto* unit = other->gameObject()->GetComponent<Character::Unit>();
  if (!unit || !Allowed(*unit, useOnPlayer, useOnEnemy)) return;
  InteractiveObject* obj = Obj();
  UseBefore();
  if (activateOnCollision && obj) obj->Activated(unit);
  if (deactiveOnCollision && obj) {
    // The callback captures a Ref instead of the raw pointer, so it does nothing if the object no
    // longer exists when it runs.
    Engine::Ref<InteractiveObject> ref(obj);
    obj->BeforeTurningOff([ref] {
      if (InteractiveObject* o = ref.Get()) o->Deactive();
    });
  }
  if (destroyOnCollision && obj) {
    Engine::Ref<InteractiveObject> ref(obj);
    obj->BeforeTurningOff([ref] {
      if (InteractiveObject* o = ref.Get()) o->Destroyed();
    });
  }
  if (Engine::Animator* a = animator.Get()) a->SetTrigger(animatorStartTriggerName);
  UseAfter();
}

void ProximityActivator::DestroyTriggerCollider() {
  // Despite the method's name the collider is only disabled; it stays on its object and
  // triggerCollider keeps pointing to it.
  if (Engine::Collider* c = triggerCollider.Get()) c->SetEnabled(false);
}

// ---- destroyable ------------------------------------------------------------------------------

void Destroyable::VisitFields(Engine::FieldVisitor& v) {
  InteractiveActivators::VisitFields(v);
  v.Field("maxHp", maxHp);
  v.Field("hp", hp);
}

void Destroyable::Reset(bool hard) {
  InteractiveActivators::Reset(hard);
  // A soft reset keeps the damage taken: with maxHp 10 and hp 3, Reset(false) leaves 3 and
  // Reset(true) gives 10.
  if (hard) hp = maxHp;
}

void Destroyable::OnTrigger(Engine::Collider* other, AttackDealer* dealer) {
  (void)other;
  if (!dealer) return;
  const AttackConfig* config = dealer->AttackConfig().get();
  const Attacks::CoreModule* core = config ? config->CoreModule() : nullptr;
  // An attack without a config or core module counts as 0 damage and still goes through Apply.
  const float damage = core ? core->damage : 0;
  if (core && core->damageDelay != 0)
    StartRoutine(ApplyAfter(damage, core->damageDelay, dealer));
  else
    Apply(damage, dealer);
}

// The damage is worked out before the wait, so later changes to the attack do not alter it. The
// dealer travels as a Ref because it may disappear during the delay; the hit still counts then,
// with a null dealer passed on.
Engine::Routine Destroyable::ApplyAfter(float damage, float delay, Engine::Ref<AttackDealer> dealer) {
  co_await Engine::WaitForSeconds(delay);
  Apply(damage, dealer);
}

void Destroyable::Apply(float damage, Engine::Ref<AttackDealer> dealer) {
  hp -= damage;
  // The prop breaks only below zero. From hp 1, a hit of 1 leaves 0 and it stands; a further hit
  // of 0.5 gives -0.5 and destroys it.
  if (hp >= 0) return;
  UseBefore();
  // Delayed hits still waiting are dropped here, so they cannot land on a prop that has already
  // been destroyed.
  StopAllRoutines();
  if (InteractiveObject* obj = Obj()) obj->Destroyed(dealer.Get());
  UseAfter();
}

}  // namespace Core
