/*
 * Answers the events of an attack, such as start, collider, hit, bounce and end, with effects,
 * sounds, feedback, camera shake or daze, mostly by calls to CombatServices. Effects pass through
 * a Spawn method, where the affected unit may reroute them, and then through Placement, which
 * works out a position or refuses. Feedback presets share PlayFeedbackList, called directly or
 * from a delayed routine with its own copy of the list. The dealer's critical flag is shared
 * state: some modules act on it and then clear it, so the order in which they run matters.
 */
#include "game/combat/FeedbackModules.h"

#include "engine/core/ClassRegistry.h"
#include "engine/render/Camera.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/CharacterServices.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/CombatServices.h"
#include "game/combat/ICombatUnit.h"
#include "game/fx/EffectSO.h"

namespace Core::Attacks {

namespace {

// Lets callers hand on a missing unit untested; the result is then null.
Engine::Component* Host(ICombatUnit* u) { return u ? u->UnitComponent() : nullptr; }

// Routines that outlive an attack run on the game manager's object when there is one.
Engine::Component* RoutineHost(const Engine::Component* near, Engine::Component* fallback) {
  auto* game = Engine::ServiceRegistry::Find<Character::IGameService>(near);
  Engine::Component* host = game ? game->RoutineHost() : nullptr;
  // Callers here pass the dealer as fallback, so they can start or stop a routine on the result
  // without a null test.
  return host ? host : fallback;
}

Engine::Routine ClearCriticalLater(Engine::Ref<AttackDealer> dealer, float delay) {
  co_await Engine::WaitForSeconds(delay);
  // The dealer may be gone after the wait, so it is asked for through the Ref.
  if (auto* d = dealer.Get()) d->SetIsCriticalDamage(false);
}

// Returns false and leaves outX alone when there is no component, world or main camera.
bool ScreenCentreX(const Engine::Component* near, float& outX) {
  Engine::World* w = near ? near->world() : nullptr;
  Engine::Camera* cam = w ? Engine::Camera::main(*w) : nullptr;
  if (!cam) return false;
  const float cx = float(cam->screenWidth() / 2), cy = float(cam->screenHeight() / 2);
  // Only x is kept; Placement takes height and depth from its other inputs.
  outX = cam->ScreenToWorldPoint({cx, cy, cam->nearClipPlane}).x;
  return true;
}

}  // namespace

// ---- SpawnVFX ------------------------------------------------------------------------------

namespace {

// Where an effect of these placement fields shows; false where it cannot (a named unit missing,
// no camera for the screen centre).
bool Placement(SpawnVFX::RelativeTo relativeToY, SpawnVFX::RelativeTo flip, Engine::Vector3 offset, AttackPos attackPos,
               ICombatUnit* user, ICombatUnit* affected, Engine::Vector3& out) {
  using R = SpawnVFX::RelativeTo;
  // The sideways offset turns with the unit named by flip: an offset of 2 becomes -2 when that
  // unit looks left. Other flip values leave it as set.
  float x = offset.x;
  if (flip == R::Affected) {
    if (!affected) return false;
    if (affected->LooksLeft()) x = -x;
  } else if (flip == R::User) {
    if (!user) return false;
    if (user->LooksLeft()) x = -x;
  }
  // The zero defaults matter only for the screen-centre case, the one that goes on without an
  // affected unit.
  const float h = affected ? affected->AttackHeight(attackPos) : 0.f;
  const Engine::Vector3 a = affected ? affected->UnitPosition() : Engine::Vector3{};
  switch (relativeToY) {
    case R::User:
      if (!user || !affected) return false;
      // Only the height comes from the user; x and z stay with the affected unit. With the user at
      // y 1, an attack height of 0.5 and an offset of 0.2, the effect shows at 1.7.
      out = {a.x + x, user->UnitPosition().y + h + offset.y, a.z + offset.z};
      return true;
    case R::Affected:
      if (!affected) return false;
      out = {a.x + x, a.y + h + offset.y, a.z + offset.z};
      return true;
    case R::World:
      if (!affected) return false;
      // Height counts from the world's zero, so the same 0.5 and 0.2 give 0.7 wherever the unit
      // stands.
      out = {a.x + x, h + offset.y, a.z + offset.z};
      return true;
    case R::CameraCenterX: {
      float cx = 0;
      if (!ScreenCentreX(Host(affected ? affected : user), cx)) return false;
      // The affected unit adds at most its attack height here; depth is the offset's z alone.
      out = {cx + x, h + offset.y, offset.z};
      return true;
    }
  }
  // A stored value that matches no case ends here and shows nothing.
  return false;
}

}  // namespace

bool SpawnVFX::SpawnPosition(ICombatUnit* user, ICombatUnit* affected, Engine::Vector3& out) const {
  return Placement(relativeToY, flipOffsetRelativeTo, offset, attackPos, user, affected, out);
}

// Returns false when nothing is spawned: the blood effect ignores this character, the unit routes
// the effect to nothing, or no position can be found.
bool SpawnVFX::Spawn(ICombatUnit* user, ICombatUnit* affected) const {
  // The cast gives null for an unset effect or one of another kind, and the test is then passed
  // over.
  if (auto* blood = dynamic_cast<const BloodEffect*>(effect.get());
      blood && affected && blood->Ignores(affected->CharacterAsset()))
    return false;
  const bool affectedLeft = affected && affected->LooksLeft();
  // Without a user the user's facing is not asked; the module itself keeps its setting.
  const bool userLeftWanted = useUserLooksLeft && user;
  const bool userLeft = user && user->LooksLeft();
  std::shared_ptr<EffectSO> e = effect;
  if (affected) {
    // The routed effect goes into a local pointer, so the module keeps its own setting for the
    // next hit.
    e = affected->RouteEffect(effect);
    if (!e) return false;
    e->StartEffect(affected);
  }
  Engine::Vector3 pos;
  if (!SpawnPosition(user, affected, pos)) return false;
  // With the user looking left and the affected unit right, useUserLooksLeft gives a left-facing
  // effect, otherwise a right-facing one. With no affected unit and no user facing asked for, it
  // faces right.
  CombatServices::SpawnWithDelay(Host(affected ? affected : user), delay, pos, e, userLeftWanted ? userLeft : affectedLeft);
  return true;
}

void SpawnVFX::VisitFields(Engine::FieldVisitor& v) {
  // The base class visits its fields first. The visitor gets the strings, so a member can be
  // renamed freely, but a changed string no longer matches data stored under the old one.
  AttackConfigModule::VisitFields(v);
  v.Field("attackPos", attackPos);
  v.Field("relativeToY", relativeToY);
  v.Field("effect", effect);
  v.Field("offset", offset);
  v.Field("flipOffsetRelativeTo", flipOffsetRelativeTo);
  v.Field("delay", delay);
  v.Field("useUserLooksLeft", useUserLooksLeft);
}

void EffectOnSetCollider::OnSetCollider(AttackDealer* attacker) {
  if (!attacker) return;
  ICombatUnit* u = attacker->unit();
  // The attacker stands for both sides, so either flip setting mirrors the offset by its own
  // facing.
  Spawn(u, u);
}
void EffectOnHit::OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) {
  // A null victim still allows a screen-centre effect, provided the flip setting does not ask for
  // the affected unit.
  if (attacker) Spawn(attacker->unit(), victim);
}
void EffectOnImmune::OnImmuneHit(AttackDealer* attacker, ICombatUnit* victim) {
  if (attacker) Spawn(attacker->unit(), victim);
}
void CrushEffectOnSetCollider::OnSetCollider(AttackDealer* attacker) {
  if (!attacker || !attacker->IsCriticalDamage()) return;
  ICombatUnit* u = attacker->unit();
  Spawn(u, u);
  // Cleared whether or not the effect could be placed, so the next collider does not crush again
  // until a new critical sets the flag.
  attacker->SetIsCriticalDamage(false);
}

// ---- critical pop-up -----------------------------------------------------------------------

bool CriticalSmashPopUp::Spawn(ICombatUnit* user, ICombatUnit* affected) const {
  // Works like SpawnVFX::Spawn, but without delay or StartEffect, and the pop-up takes its facing
  // from the victim alone.
  std::shared_ptr<EffectSO> e = smashEffect;
  if (affected) {
    e = affected->RouteEffect(smashEffect);
    if (!e) return false;
  }
  // The pop-up is always placed by its victim, and never at the screen centre.
  if (!affected || static_cast<int>(relativeToY) > static_cast<int>(RelativeTo::World)) return false;
  Engine::Vector3 pos;
  // The casts carry bare numbers across, so the pop-up's placement values must keep the same order
  // as SpawnVFX::RelativeTo.
  if (!Placement(static_cast<SpawnVFX::RelativeTo>(relativeToY), static_cast<SpawnVFX::RelativeTo>(flipOffsetRelativeTo),
                 offset, attackPos, user, affected, pos))
    return false;
  CombatServices::SpawnEffect(Host(affected), pos, e, affected->LooksLeft());
  return true;
}

void CriticalSmashPopUp::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("attackPos", attackPos);
  v.Field("relativeToY", relativeToY);
  v.Field("smashEffect", smashEffect);
  v.Field("offset", offset);
  v.Field("flipOffsetRelativeTo", flipOffsetRelativeTo);
}

void EffectOnCritical::OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) {
  if (!attacker || !attacker->IsCriticalDamage()) return;
  const auto& cfg = attacker->AttackConfig();
  // A critical hit from another attack type, or without a config, shows nothing here and leaves
  // the flag set.
  if (!cfg || !cfg->IsNormalAttackType()) return;
  // The result is ignored: the feedback below plays even when the pop-up finds no place.
  Spawn(attacker->unit(), victim);
  // The flag stays up for another 0.1 seconds, so whatever else reads it for this hit still sees a
  // critical.
  attacker->StartRoutine(ClearCriticalLater(attacker, 0.1f));
  PlayFeedback(attacker, victim);
}

namespace {
void PlayFeedbackList(const std::vector<FeedbackTypeObj>& list, AttackDealer* attacker) {
  ICombatUnit* u = attacker ? attacker->unit() : nullptr;
  // Units without a move controller get no feedback at all; a null dealer also ends here, so
  // callers need not test for it.
  if (!u || !u->HasMoveController()) return;
  Engine::Gamepad* pad = u->Gamepad();
  for (auto& f : list) {
    // A Disable entry is not skipped: its type goes to Register instead of being played.
    if (f.feedbackTypeVariant == FeedbackTypeVariant::Disable)
      CombatServices::Register(f.feedbackType, attacker);
    else
      CombatServices::PlayFeedback(f.feedbackType, f.feedbackTypeVariant, attacker, pad);
  }
}
}  // namespace

void EffectOnCritical::PlayFeedback(AttackDealer* attacker, ICombatUnit*) const {
  PlayFeedbackList(feedbackTypeObjs, attacker);
}

void EffectOnCritical::VisitFields(Engine::FieldVisitor& v) {
  CriticalSmashPopUp::VisitFields(v);
  v.Field("feedbackTypeObjs", feedbackTypeObjs);
}

// ---- feedback presets ----------------------------------------------------------------------

void PlayFeelPreset::PlayFeedback(AttackDealer* attacker, ICombatUnit*) const {
  PlayFeedbackList(feedbackTypeObjs, attacker);
}

void PlayFeelPreset::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("feedbackTypeObjs", feedbackTypeObjs);
}

void PlayFeelPresetOnStart::OnAttackStart(ICombatUnit* attacker) {
  // The second argument only fills the victim's place, which PlayFeelPreset::PlayFeedback does not
  // use.
  if (attacker) PlayFeedback(attacker->MyAttackDealer(), attacker);
}

namespace {
// The routine keeps its own copy of the list: it may outlive the attack that started it.
Engine::Routine DelayedFeedback(std::vector<FeedbackTypeObj> list, Engine::Ref<AttackDealer> dealer, float delay) {
  co_await Engine::WaitForSeconds(delay);
  if (auto* d = dealer.Get()) PlayFeedbackList(list, d);
}
// Keyed by id rather than by address, since an entry can outlast its dealer and an address can be
// used again.
uint64_t Key(const AttackDealer* d) { return d->GetId().Packed(); }
}  // namespace

void PlayFeelPresetOnStartDelayed::OnAttackStart(ICombatUnit* attacker) {
  AttackDealer* dealer = attacker ? attacker->MyAttackDealer() : nullptr;
  if (!dealer) return;
  // A restart only takes the handle over: the earlier routine still plays, and a hit stops the
  // newest. Handles of routines that have played are dropped.
  std::erase_if(pending_, [](auto& e) { return !e.second.IsRunning(); });
  // With a delay of 0.5, starts at 0 and 0.3 play at 0.5 and 0.8. A hit at 0.4 stops only the
  // second, because the map holds one handle per dealer.
  pending_[Key(dealer)] = RoutineHost(dealer, dealer)->StartRoutine(DelayedFeedback(feedbackTypeObjs, dealer, delay));
}

void PlayFeelPresetOnStartDelayed::OnAttackHit(AttackDealer* attacker, ICombatUnit*) {
  if (!attacker) return;
  auto it = pending_.find(Key(attacker));
  if (it == pending_.end()) return;
  // The handle has to go to the host that started it, so this makes the same lookup as
  // OnAttackStart.
  if (it->second.IsRunning()) RoutineHost(attacker, attacker)->StopRoutine(it->second);
  pending_.erase(it);
}

// Gives an empty handle for a null dealer, for one with nothing pending and for a routine that has
// already played.
Engine::RoutineHandle PlayFeelPresetOnStartDelayed::feedbackCoroutine(const AttackDealer* dealer) const {
  if (!dealer) return {};
  auto it = pending_.find(Key(dealer));
  return it != pending_.end() && it->second.IsRunning() ? it->second : Engine::RoutineHandle{};
}

void PlayFeelPresetOnStartDelayed::VisitFields(Engine::FieldVisitor& v) {
  PlayFeelPreset::VisitFields(v);
  v.Field("delay", delay);
  v.Field("removeOnHit", removeOnHit);
}

void PlayFeelPresetOnSetColliderDelayed::OnSetCollider(AttackDealer* attacker) {
  if (!attacker) return;
  // No handle is kept, so a hit does not cancel this one, and a second collider event during the
  // delay adds a second play.
  RoutineHost(attacker, attacker)->StartRoutine(DelayedFeedback(feedbackTypeObjs, attacker, delay));
}

void PlayFeelPresetOnSetColliderDelayed::VisitFields(Engine::FieldVisitor& v) {
  PlayFeelPreset::VisitFields(v);
  v.Field("delay", delay);
}

void PlayFeelPresetOnEnd::OnAttackEnd(ICombatUnit* attacker) {
  if (attacker) PlayFeedback(attacker->MyAttackDealer(), attacker);
}

void PlayFeelPresetOnBounce::OnBounce(AttackDealer* attacker, ICombatUnit* victim, int currentBounce) {
  // Bounces count from 0 here: a maxBouncePlayed of 2 plays on bounces 0 and 1 and stops from 2
  // on.
  if (!playOnSpecifiedBounce && currentBounce >= maxBouncePlayed) return;
  // The chosen bounce counts from 1, so a specifiedBounce of 3 matches currentBounce 2.
  if (playOnSpecifiedBounce && currentBounce + 1 != specifiedBounce) return;
  // Reached only on a bounce that plays. Without a crushEffect the critical flag is left for other
  // modules.
  if (attacker && attacker->IsCriticalDamage() && crushEffect) {
    if (victim) CombatServices::SpawnEffect(Host(victim), victim->UnitPosition(), crushEffect, false);
    // The flag is used up even when there was no victim to show the effect on.
    attacker->SetIsCriticalDamage(false);
  }
  PlayFeedback(attacker, victim);
}

void PlayFeelPresetOnBounce::VisitFields(Engine::FieldVisitor& v) {
  PlayFeelPreset::VisitFields(v);
  v.Field("playOnSpecifiedBounce", playOnSpecifiedBounce);
  v.Field("specifiedBounce", specifiedBounce);
  v.Field("maxBouncePlayed", maxBouncePlayed);
  v.Field("crushEffect", crushEffect);
}

// ---- sounds --------------------------------------------------------------------------------

void PlaySound::Play(std::string_view type, ICombatUnit* unit, const std::vector<CustomAudioClip>& clips) const {
  CombatServices::PlayAttackSound(unit, type, clips);
}

void PlaySound::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("audioClips", audioClips);
}

// The string passed on names the module that asks for the sound, as in the two modules below.
void SoundOnStart::OnAttackStart(ICombatUnit* attacker) { Play("SoundOnStart", attacker); }

void SoundOnSetCollider::OnSetCollider(AttackDealer* attacker) {
  if (attacker) Play("SoundOnSetCollider", attacker->unit());
}

void SoundOnHit::OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) {
  if (!attacker || !victim) return;
  // Armoured victims switch to the alternative clips; the sound still belongs to the attacker.
  Play("SoundOnHit", attacker->unit(), victim->HasArmouredBehaviour() ? alternativeMetaliczHitAudioClips : audioClips);
}

void SoundOnHit::VisitFields(Engine::FieldVisitor& v) {
  PlaySound::VisitFields(v);
  v.Field("alternativeMetaliczHitAudioClips", alternativeMetaliczHitAudioClips);
}

// ---- camera and daze -----------------------------------------------------------------------

void ShakeCamera::Shake(const Engine::Component* near) const {
  // The shake is purely vertical: a power of 0.5 gives (0, 0.5, 0). Power and duration are
  // settings, while the 15 is the same for all shakes made here.
  CombatServices::AddShake(near, Engine::Vector3{0, 1, 0} * power, 15, duration);
}

void ShakeCamera::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("power", power);
  v.Field("duration", duration);
}

// A null attacker is handed on as a null component.
void ShakeOnStart::OnAttackStart(ICombatUnit* attacker) { Shake(Host(attacker)); }
void ShakeOnHit::OnAttackHit(AttackDealer* attacker, ICombatUnit*) { Shake(attacker); }

void SpawnDazeEffect::SpawnDizzyEffect(ICombatUnit* victim) {
  // The victim handles its own daze; nothing is spawned from here.
  if (victim) victim->SetDizzy();
}

// Each concrete module is registered under its full name with namespace. Shared bases such as
// PlayFeelPreset and PlaySound have no entry in this list.
ENGINE_REGISTER_CLASS(EffectOnStart, "Core.Attacks.EffectOnStart");
ENGINE_REGISTER_CLASS(EffectOnSetCollider, "Core.Attacks.EffectOnSetCollider");
ENGINE_REGISTER_CLASS(EffectOnHit, "Core.Attacks.EffectOnHit");
ENGINE_REGISTER_CLASS(EffectOnImmune, "Core.Attacks.EffectOnImmune");
ENGINE_REGISTER_CLASS(EffectSpawnGeneric, "Core.Attacks.EffectSpawnGeneric");
ENGINE_REGISTER_CLASS(CrushEffectOnSetCollider, "Core.Attacks.CrushEffectOnSetCollider");
ENGINE_REGISTER_CLASS(EffectOnCritical, "Core.Attacks.EffectOnCritical");
ENGINE_REGISTER_CLASS(PlayFeelPresetOnStart, "Core.Attacks.PlayFeelPresetOnStart");
ENGINE_REGISTER_CLASS(PlayFeelPresetOnStartDelayed, "Core.Attacks.PlayFeelPresetOnStartDelayed");
ENGINE_REGISTER_CLASS(PlayFeelPresetOnSetColliderDelayed, "Core.Attacks.PlayFeelPresetOnSetColliderDelayed");
ENGINE_REGISTER_CLASS(PlayFeelPresetOnHit, "Core.Attacks.PlayFeelPresetOnHit");
ENGINE_REGISTER_CLASS(PlayFeelPresetOnEnd, "Core.Attacks.PlayFeelPresetOnEnd");
ENGINE_REGISTER_CLASS(PlayFeelPresetOnBounce, "Core.Attacks.PlayFeelPresetOnBounce");
ENGINE_REGISTER_CLASS(SoundOnStart, "Core.Attacks.SoundOnStart");
ENGINE_REGISTER_CLASS(SoundOnSetCollider, "Core.Attacks.SoundOnSetCollider");
ENGINE_REGISTER_CLASS(SoundOnHit, "Core.Attacks.SoundOnHit");
ENGINE_REGISTER_CLASS(ShakeOnStart, "Core.Attacks.ShakeOnStart");
ENGINE_REGISTER_CLASS(ShakeOnHit, "Core.Attacks.ShakeOnHit");
ENGINE_REGISTER_CLASS(DazeEffectOnHit, "Core.Attacks.DazeEffectOnHit");

}  // namespace Core::Attacks
