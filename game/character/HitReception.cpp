// A unit's contacts: what touched it and, for an attack, the filter every blow passes in order.
#include "game/character/HitReception.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterServices.h"
#include "game/character/CharacterVisual.h"
#include "game/character/ComboAttack.h"
#include "game/character/ComboAttackGlobalData.h"
#include "game/character/Controller.h"
#include "game/character/PlayerCharacterStats.h"
#include "game/character/Team.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/character/WeaponViews.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/Border.h"
#include "game/combat/ObjectAttackDealer.h"
#include "game/combat/CombatFeedback.h"
#include "game/combat/CombatServices.h"
#include "game/combat/GrappleHandler.h"
#include "game/combat/IDyingHandler.h"
#include "game/combat/SetCollider.h"
#include "game/combat/weapons/PickupManager.h"
#include "game/core/scenes/SceneHelpers.h"

namespace Core::Character {

ENGINE_REGISTER_CLASS(HitReception, "Core.Character.HitReception");

void HitReception::OnTriggerEnter(Engine::Collider* other) {
  auto* o = owner.Get();
  if (!o) return;
  // An attack hitbox looks only for combos with an ally; the other volumes go through the full
  // chain in OnContact.
  if (attackHitbox)
    o->HandleComboAttack(other);
  else
    o->OnContact(other);
}
void HitReception::OnTriggerExit(Engine::Collider* other) {
  // Leaving matters only for volumes that went through OnContact, as combos keep no contact to
  // end.
  if (auto* o = owner.Get(); o && !attackHitbox) o->OnContactEnd(other);
}

// Tries the possible meanings of a contact in a fixed order, and the first handler that returns
// true ends the search. A pickup therefore registers only if no combo, attack or grapple claimed
// the contact.
void UnitCombat::OnContact(Engine::Collider* other) {
  auto* u = MyUnit();
  if (!u || !other || !other->gameObject()) return;
  // A dying unit reacts to nothing, borders included.
  if (auto* dying = u->MyDyingHandler(); dying && dying->IsDying()) return;
  auto* go = other->gameObject();
  if (auto* border = go->GetComponent<Core::Border>()) {
    border->HandleCollision(this, false);
    return;
  }
  if (auto* surface = go->GetComponent<Core::Surface>()) {
    // The newest surface goes in front. Entries aren't merged: two overlapping volumes of one type
    // add two, and OnContactEnd removes one for each volume left.
    u->surfaces.push_front(surface->GetSurfaceType());
    return;
  }
  // An ally's volume: nothing.
  if (auto* sub = go->GetComponentInParent<IUnitSubordinate>(true)) {
    auto* sup = dynamic_cast<Unit*>(sub->UnitSuperior());
    // Filters only when both teams are known and equal; a superior that is not a Unit, or a
    // missing team, lets the contact through.
    if (sup && sup->MyTeam() && u->MyTeam() && sup->MyTeam()->value == u->MyTeam()->value) return;
  }
  if (HandleComboAttack(other)) return;
  if (HandleAttack(other)) return;
  if (HandleGrapple(other)) return;
  HandlePickup(other, true);
}

bool UnitCombat::HandleGrapple(Engine::Collider* other) {
  auto* u = MyUnit();
  auto* theirs = other && other->gameObject() ? other->gameObject()->GetComponent<Core::GrappleHandler>() : nullptr;
  if (!u || !theirs) return false;
  // A unit carrying a weapon of this move type can't be offered for a grapple; returning false
  // lets the contact still count as a pickup.
  if (IWeaponManagerView* w = u->MyWeaponManager(); w && w->HasWeapon(MoveType::A)) return false;
  auto* mine = dynamic_cast<Core::GrappleHandler*>(u->MyGrappleHandler());
  // An ally's volume never reaches here (allies are filtered before the tries).
  if (mine && theirs != mine && mine->CanBeGrappled(theirs)) theirs->SetEnemyToGrapple(mine);
  // True even when no grapple was offered: touching a grapple handler uses up the contact.
  return true;
}

// Unlike OnContact this has no test for dying, so surfaces and pickups are still taken off the
// lists of a dying unit.
void UnitCombat::OnContactEnd(Engine::Collider* other) {
  auto* u = MyUnit();
  if (!u || !other || !other->gameObject()) return;
  if (auto* surface = other->gameObject()->GetComponent<Core::Surface>()) {
    auto it = std::find(u->surfaces.begin(), u->surfaces.end(), surface->GetSurfaceType());
    if (it != u->surfaces.end()) u->surfaces.erase(it);
    return;
  }
  HandlePickup(other, false);
}

bool UnitCombat::HandlePickup(Engine::Collider* other, bool value) {
  auto* u = MyUnit();
  auto* pickup = other && other->gameObject() ? other->gameObject()->GetComponent<Core::IPickupOnButton>() : nullptr;
  if (!pickup) return false;
  // True registers the item on touch and false withdraws it on leaving. The method still returns
  // true when the unit has no manager.
  if (Core::PickupManager* m = u ? u->Pickups() : nullptr) m->RegisterItemStatus(pickup, value);
  return true;
}

// Joins two team mates whose attack colliders are on at the same time. This unit must be a player
// with combo data, and the pair must have a matching row; otherwise it returns false and changes
// nothing.
bool UnitCombat::HandleComboAttack(Engine::Collider* other) {
  Unit* u = MyUnit();
  auto* own = dealer_.Get();
  if (!u || !own || !own->ColliderOn() || !own->AttackConfig()) return false;
  if (auto* dying = u->MyDyingHandler(); dying && dying->IsDying()) return false;
  auto* stats = dynamic_cast<PlayerCharacterStats*>(u->MyStats());
  if (!u->IsPlayer() || !stats) return false;
  if (!other || !other->gameObject()) return false;
  // Without layer names loaded the mask's layer is the fixed hitbox layer.
  int mask = Engine::Physics::NameToLayer(u->hitboxMask);
  if (other->gameObject()->layer() != (mask >= 0 ? mask : Core::AttackDealer::HitboxLayer)) return false;
  auto* partnerCombat = other->gameObject()->GetComponentInParent<UnitCombat>(true);
  Unit* partner = partnerCombat ? partnerCombat->MyUnit() : nullptr;
  auto* theirs = partnerCombat ? partnerCombat->MyAttackDealer() : nullptr;
  if (!partner || partner == u || !theirs || !theirs->ColliderOn()) return false;
  auto* team = theirs->MyTeam();
  if (!team || !u->MyTeam() || team->value != u->MyTeam()->value) return false;
  if (!stats->ComboData) return false;
  auto [found, row] = stats->ComboData->GetCorrectCharacterComboInfo(u, partner);
  if (!found || !u->ComboAttack() || !partner->ComboAttack()) return false;
  // Both sides get the same row, each with the other as partner, so one call starts the combo for
  // the pair.
  u->ComboAttack()->OnComboSynced(row, partner);
  partner->ComboAttack()->OnComboSynced(row, u);
  return true;
}

namespace {

bool SoftImmuneNow(Unit& u, UnitCombat& self, Core::AttackConfig& cfg, const Core::Attacks::CoreModule& core) {
  // Tested in this order; the first that fails ends the test (reading the trigger draws one).
  if (!u.IsImmune() || !core.enableSoftImmune) return false;
  auto* visual = u.MyCharacterVisual();
  // The unit must be off the ground, by its visual height or by its measured distance; without a
  // visual only the distance counts.
  if (!((visual && visual->heightFactor() > 0.75f) || self.DistanceToGround() > 0.05f)) return false;
  if (Core::HitTrigger::IsHitSelect(cfg.GetHitTrigger(), Core::HitTrigger::HitSelect::GrabThrowHit)) return false;
  if (self.IsPredictedTobeGrappled() || core.ignoreImmune) return false;
  if (!u.MyStats() || u.MyStats()->hp <= 0) return false;
  // The flag belongs to the class, not to this unit, so one active super turns soft immunity off
  // for all units.
  if (BasicCharacterBehaviour::SuperAttackState::IsActive) return false;
  auto* state = u.States() ? u.States()->CurrentState(0) : nullptr;
  // No current state passes as well; only FreezeHit rules soft immunity out.
  return dynamic_cast<BasicCharacterBehaviour::FreezeHit*>(state) == nullptr;
}

}  // namespace

// True means the attack was taken up, even without effect, and ends the chain in OnContact. False
// lets the same contact go on to the grapple and pickup tries, so each early return must choose
// between the two.
bool UnitCombat::HandleAttack(Engine::Collider* other) {
  Unit* u = MyUnit();
  if (!u || !other || !other->gameObject()) return false;
  auto* dealer = other->gameObject()->GetComponent<Core::AttackDealer>();
  // 1. a live dealer that is not our own
  if (!dealer || dealer == dealer_.Get() || dealer->unit() == this || !dealer->Active()) return false;
  auto cfg = dealer->AttackConfig();
  auto* core = cfg ? cfg->CoreModule() : nullptr;
  if (!core) return false;
  // 2. same team
  if (auto* t = dealer->MyTeam(); t && u->MyTeam() && t->value == u->MyTeam()->value) return false;
  // 3. bonus levels
  if (auto* game = Engine::ServiceRegistry::Find<IGameService>(this); core->ignoreOnBonusLvl && game && game->IsBonusLevel())
    return false;
  // 4. stuck in the ground: only in-ground hitters reach it
  auto* bridge = u->Animator();
  // Only the presence of the module counts; its contents aren't read.
  Core::Attacks::InGroundHitter* inGroundHitter = nullptr;
  if (bridge && bridge->InGround && !cfg->TryGetModule(inGroundHitter)) return false;
  // 5. a player in a super takes the hit up without effect
  if (u->IsPlayer() && bridge && bridge->isSuperActive) return true;
  // 6. soft immunity, for this frame only
  float now = Engine::Time::time();
  bool soft = SoftImmuneNow(*u, *this, *cfg, *core);
  // Written for false too, which clears what an earlier attack left.
  u->SetSoftImmune(soft);
  // 7. plain immunity: pushed back, and an enemy flashes
  if (u->IsImmune() && !core->ignoreImmune && !soft) {
    if (!u->hasPlayerSlot && !(dealer->unit() && dealer->IsGrappling()))
      if (auto* visual = u->MyCharacterVisual()) visual->ActivateImmuneEffect(dealer, u);
    if (auto* m = u->MyCharacterMovement()) {
      m->PushBack(dealer->transform()->position(), cfg->Damage());
      // No hit state plays for a push back, so reception keeps it moving.
      sustainUntil_ = now + 0.5f;
    }
    return false;
  }
  // 8. re-hit cooldown of the same attack, longer for attacks with a long window
  if (cfg == u->lastRecivedAttack.first) {
    float colliderDuration = -1;
    Core::Attacks::SetCollider* setCollider = nullptr;
    if (cfg->TryGetModule(setCollider)) colliderDuration = setCollider->colliderDuration;
    // The floor is 0.2 or minCooldown, whichever is larger. With minCooldown 0, a collider
    // duration of 1.2 gives 0.6, 5 is capped at 1, and without the module -0.5 loses to 0.2.
    float cooldown = std::max({core->minCooldown, 0.2f, std::min(colliderDuration * 0.5f, 1.f)});
    if (now - u->lastRecivedAttack.second < cooldown) return false;
  }
  // 9. a player whose controller a set piece holds
  if (u->IsPlayer() && u->MyController() && u->MyController()->ControllerBlocked()) return false;
  // 10.
  if (u->hasPlayerSlot) {
    // Comes before the vetoes, so a vetoed attack is reported as well.
    Core::CombatFeedback::WasHit(this);
    if (auto* checks = Engine::ServiceRegistry::Find<Core::IAchievementCounters>(this)) checks->SetWasHit(true);
  }
  // 11. vetoes: taken up without effect
  if (!dealer->CanAttack(u)) return true;
  // 12. damage, unless resistant or blocking
  bool lethal = false;
  auto* state = u->States() ? u->States()->CurrentState(0) : nullptr;
  bool blocking = dynamic_cast<BasicCharacterBehaviour::BlockState*>(state) != nullptr;
  // Resistance and blocking stop only the damage: lethal stays false, and the record and reaction
  // below still follow.
  if (!u->IsDamageResistant() && !blocking && u->MyStats()) lethal = u->MyStats()->DealDamage(*cfg, dealer);
  // 13. record
  if (auto* au = dynamic_cast<UnitCombat*>(dealer->unit()); au && au->MyUnit() && au->MyUnit()->Animator())
    au->MyUnit()->Animator()->SetLastAttackWasSuccesful(true);
  // Must come before SetHit, since a state entered because of the hit may read the received
  // attack, as InGroundState does.
  ReceiveAttack(Core::AttackInstance::AttackFromDealer(dealer));
  // 14. reaction: a hit animation, or only the on-hit hooks for a soft-immune survivor
  bool runHooks = soft && !lethal;
  if (!runHooks) {
    if (bridge) bridge->SetHit(cfg.get(), cfg->MinHitDuration(), true, false);
    // When this is false the hooks aren't run here after SetHit, which leaves them to a state such
    // as InGroundState, which runs them on entry.
    runHooks = HitModulesOnReception;
  }
  if (runHooks) {
    std::vector<Core::IOnAttackHit*> hooks;
    if (cfg->TryGetModules(hooks))
      for (auto* h : hooks) h->OnAttackHit(dealer, this);
  }
  // 15.
  u->SaveLastAttack(cfg);
  // An object that deals attacks is triggered only by a hit that went through, not by an immune,
  // cooled-down or vetoed contact.
  if (auto* object = dealer->gameObject()->GetComponent<Core::ObjectAttackDealer>()) object->Triggered();
  return true;
}

}  // namespace Core::Character
