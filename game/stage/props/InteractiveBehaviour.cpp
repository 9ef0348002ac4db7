/*
 * Holds the shared base of a prop's activators and actions: an active flag, a link to the
 * InteractiveObject on the same game object, and restoring of scene values. Awake saves the flags
 * and Reset writes them back, so subclasses must call both base versions. Activators use the
 * switch lists to turn other behaviours on or off around a use, and actions filter activation and
 * destruction before they call Use.
 */
#include "game/stage/props/InteractiveBehaviour.h"

#include "engine/scene/GameObject.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/CharacterSO.h"
#include "game/character/Unit.h"
#include "game/stage/props/InteractiveObject.h"

namespace Core {

void InteractiveBehaviour::BehaviourSwitch::Switch(bool after) const {
  InteractiveBehaviour* t = target.Get();
  if (!t) return;
  // Each phase acts only if its own flag is set, so one entry can do either or both. With
  // valueBefore false and valueAfter true, the target is off during the use and on once it ends.
  if (!after && switchBefore) t->SetActive(valueBefore);
  if (after && switchAfter) t->SetActive(valueAfter);
}

void InteractiveBehaviour::BehaviourSwitch::VisitFields(Engine::FieldVisitor& v) {
  v.Field("target", target);
  v.Field("switchBefore", switchBefore);
  v.Field("valueBefore", valueBefore);
  v.Field("switchAfter", switchAfter);
  v.Field("valueAfter", valueAfter);
}

void InteractiveBehaviour::SimpleBehaviourSwitch::Switch() const {
  if (InteractiveBehaviour* t = target.Get()) t->SetActive(value);
}

void InteractiveBehaviour::SimpleBehaviourSwitch::VisitFields(Engine::FieldVisitor& v) {
  v.Field("target", target);
  v.Field("value", value);
}

void InteractiveBehaviour::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("Active", active_);
}

void InteractiveBehaviour::Awake() {
  savedActive_ = active_;
  // The link is null when the game object has no InteractiveObject, so callers of Obj() have to
  // check it.
  obj_ = GetComponent<InteractiveObject>();
}

InteractiveObject* InteractiveBehaviour::Obj() const { return obj_.Get(); }

void InteractiveBehaviour::Reset(bool hard) {
  (void)hard;
  // The saved value is restored for soft and hard resets alike, which also undoes whatever a
  // switch did to this behaviour.
  active_ = savedActive_;
}

// ---- activators -------------------------------------------------------------------------------

void InteractiveActivators::VisitFields(Engine::FieldVisitor& v) {
  InteractiveBehaviour::VisitFields(v);
  v.Field("animator", animator);
  v.Field("animatorStartTriggerName", animatorStartTriggerName);
  v.Field("switchBehavioursOnUse", switchBehavioursOnUse);
}

void InteractiveActivators::UseBefore() {
  for (const auto& s : switchBehavioursOnUse) s.Switch(false);
}
// Must follow UseBefore and the use itself, since a target listed with both phases ends on the
// value set here.
void InteractiveActivators::UseAfter() {
  for (const auto& s : switchBehavioursOnUse) s.Switch(true);
}

// A unit counts as a player only if its playstyle is a PlayerCharacterPlaystyleSO. One without a
// character or playstyle falls under useOnEnemy.
bool InteractiveActivators::Allowed(const Character::Unit& unit, bool useOnPlayer, bool useOnEnemy) {
  const auto so = unit.GetCharacterSO();
  const bool player = so && dynamic_cast<const Character::PlayerCharacterPlaystyleSO*>(so->playstyle.get());
  return player ? useOnPlayer : useOnEnemy;
}

// ---- actions ----------------------------------------------------------------------------------

void InteractiveAction::VisitFields(Engine::FieldVisitor& v) {
  InteractiveBehaviour::VisitFields(v);
  v.Field("useOnActivate", useOnActivate);
  v.Field("requireUserOnActivate", requireUserOnActivate);
  v.Field("useOnDestroy", useOnDestroy);
  v.Field("requireUserOnDestroy", requireUserOnDestroy);
}

void InteractiveAction::Awake() {
  InteractiveBehaviour::Awake();
  // Subclasses that override Awake call this first; without it a Reset would write back flags that
  // were never saved.
  saved_[0] = useOnActivate, saved_[1] = requireUserOnActivate, saved_[2] = useOnDestroy,
  saved_[3] = requireUserOnDestroy;
}

void InteractiveAction::Reset(bool hard) {
  InteractiveBehaviour::Reset(hard);
  useOnActivate = saved_[0], requireUserOnActivate = saved_[1], useOnDestroy = saved_[2],
  requireUserOnDestroy = saved_[3];
}

void InteractiveAction::Activated(Character::Unit* unit) {
  // A null unit is refused only when a user is required; otherwise it is passed on, so Use(unit)
  // overrides must cope with null.
  if (!Active() || !useOnActivate || (requireUserOnActivate && !unit)) return;
  // Both forms run, the parameterless one first, so a subclass may override whichever suits it.
  // Overriding both means both take effect on one activation.
  Use();
  Use(unit);
}

void InteractiveAction::Destroyed(AttackDealer* dealer) {
  // Here the attack's dealer stands for the user, so with requireUserOnDestroy set, a prop
  // destroyed without an attack does not trigger the action.
  if (!Active() || !useOnDestroy || (requireUserOnDestroy && !dealer)) return;
  Use();
  Use(dealer);
}

}  // namespace Core
