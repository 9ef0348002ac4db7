#include "game/character/UnitCombat.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/time/Time.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterServices.h"
#include "game/character/CharacterVisual.h"
#include "game/character/CharacterTemplate.h"
#include "game/character/Controller.h"
#include "game/character/Team.h"
#include "game/character/Unit.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/ConstantSpeedInstance.h"

namespace Core::Character {

ENGINE_REGISTER_CLASS(UnitCombat, "Core.Character.UnitCombat");
ENGINE_REGISTER_CLASS(HitReception, "Core.Character.HitReception");
ENGINE_REGISTER_MESSAGE(UnitCombat, SetAttackCollider);
ENGINE_REGISTER_MESSAGE(UnitCombat, DisableAttackCollider);

void UnitCombat::DisableAttackCollider() {
  if (auto* d = dealer_.Get()) d->DisableAttackCollider();
}

void UnitCombat::SetAttackCollider() {
  if (auto* d = dealer_.Get()) d->OnSetCollider();
}

Unit* UnitCombat::MyUnit() const { return unit_.Get(); }

void UnitCombat::Awake() {
  unit_ = GetComponent<Unit>();
  dealer_ = nullptr;  // a copy finds its own parts
  for (auto* box : gameObject()->GetComponentsInChildren<Engine::BoxCollider>(true)) {
    auto* go = box->gameObject();
    if (go->layer() == CharacterTemplate::AttackHitboxLayer && !dealer_) {
      auto* d = go->GetComponent<Core::AttackDealer>();
      if (!d) {
        d = go->AddComponent<Core::AttackDealer>();
        d->AttackCollider = box;
      }
      d->SetUnitCache(this);
      dealer_ = d;
    } else if (go->layer() == CharacterTemplate::BodyHitboxLayer) {
      auto* r = go->GetComponent<HitReception>();
      if (!r) r = go->AddComponent<HitReception>();
      r->owner = this;
    }
  }
}

std::string UnitCombat::UnitName() const { return gameObject()->name(); }
Engine::Vector3 UnitCombat::UnitPosition() const { return transform()->position(); }
float UnitCombat::VisualDirectionX() const {
  auto* u = MyUnit();
  auto* m = u ? u->MyCharacterMovement() : nullptr;
  return m ? m->currentVisualDirection.x : 1.f;
}
bool UnitCombat::ShowsHit() const {
  auto* u = MyUnit();
  return u && u->Animator() && u->Animator()->IsHit;
}
bool UnitCombat::IsSoftImmune() const {
  auto* u = MyUnit();
  return u && u->SoftImmune();
}
float UnitCombat::DistanceToGround() const {
  auto* u = MyUnit();
  auto* m = u ? u->MyCharacterMovement() : nullptr;
  return m ? m->DistanceToGround : 0.f;
}
Engine::Vector3 UnitCombat::VelocityVector() const {
  auto* u = MyUnit();
  auto* m = u ? u->MyCharacterMovement() : nullptr;
  return m ? m->Velocity : Engine::Vector3{};
}
void UnitCombat::StartConstantSpeed(const Core::ConstantSpeedInstance& motion, bool startImmediately) {
  auto* u = MyUnit();
  auto* m = u ? u->MyCharacterMovement() : nullptr;
  if (!m) return;
  // The movement runs its own motion record; carry the numbers across.
  ConstantSpeedInstance push;
  push.active = true;
  push.velocity = motion.velocity;
  push.position = UnitPosition();
  push.gravity = motion.Gravity;
  push.stopTime = motion.stopTime;
  push.bounceSpeedMultiplier = motion.bounceSpeedMultiplier;
  push.maxExternalSpeed = motion.maxExternalSpeed;
  push.minBounceVelocity = motion.bounceMinimalVelocity;
  push.maxBounces = motion.maxBounceCount;
  push.instantStopOnGround = motion.stopOnGroundInstant;
  push.onFinish = motion.onFinished;
  m->StartConstantSpeed(push, startImmediately);
  if (HitModulesOnReception) sustainUntil_ = Engine::Time::time() + std::max(motion.stopTime, 0.5f);
}

void UnitCombat::Update() {
  // Holds the knock-back on while no hit state does it.
  auto* u = MyUnit();
  auto* m = u ? u->MyCharacterMovement() : nullptr;
  if (m && Engine::Time::time() < sustainUntil_ && m->HasActiveConstantSpeedBehaviour()) {
    m->SustainConstantSpeed();
    m->UpdateMove(false);  // once per frame: a state that moves the unit later is not doubled
  }
}
bool UnitCombat::MoveController(Engine::Vector3 delta) {
  auto* u = MyUnit();
  auto* cc = u ? u->MyCharacterController() : nullptr;
  if (!cc || !cc->IsActiveAndEnabled()) return false;
  cc->Move(delta);
  return true;
}
const Core::AttackInstance* UnitCombat::EnemyAttackInstance() const {
  return ShowsHit() ? enemyAttackInstance.get() : nullptr;
}
Team* UnitCombat::UnitTeam() const {
  auto* u = MyUnit();
  return u ? u->MyTeam() : nullptr;
}
bool UnitCombat::IsPlayer() const {
  auto* u = MyUnit();
  return u && u->IsPlayer();
}
BaseCharacterStats* UnitCombat::Stats() const {
  auto* u = MyUnit();
  return u ? u->MyStats() : nullptr;
}

void UnitCombat::OnContact(Engine::Collider* other) {
  auto* u = MyUnit();
  if (!u || !other || u->IsDead) return;
  // An ally's volume: nothing.
  if (auto* sub = other->gameObject()->GetComponentInParent<IUnitSubordinate>(true)) {
    auto* sup = dynamic_cast<Unit*>(sub->UnitSuperior());
    if (sup && sup->MyTeam() && u->MyTeam() && sup->MyTeam()->value == u->MyTeam()->value) return;
  }
  HandleAttack(other);
}

bool UnitCombat::HandleAttack(Engine::Collider* other) {
  Unit* u = MyUnit();
  auto* dealer = other->gameObject()->GetComponent<Core::AttackDealer>();
  // 1. a live dealer that is not our own
  if (!dealer || dealer == dealer_.Get() || dealer->unit() == this || !dealer->Active()) return false;
  auto cfg = dealer->AttackConfig();
  if (!cfg) return false;
  auto* core = cfg->CoreModule();
  // 2. same team
  if (auto* t = dealer->MyTeam(); t && u->MyTeam() && t->value == u->MyTeam()->value) return false;
  // 3. bonus levels
  if (core->ignoreOnBonusLvl && CharacterServices::game && CharacterServices::game->IsBonusLevel()) return false;
  // 4. stuck in the ground: only in-ground hitters reach it (none of those yet)
  auto* bridge = u->Animator();
  if (bridge && bridge->InGround) return false;
  // 5. a player in a super takes the hit up without effect
  if (u->IsPlayer() && bridge && bridge->isSuperActive) return true;
  // 6. soft immunity, tested in order, stopping at the first that fails
  float now = Engine::Time::time();
  bool immune = u->IsImmune();
  auto* visual = u->MyCharacterVisual();
  bool soft = immune && core->enableSoftImmune &&
              ((visual && visual->heightFactor() > 0.75f) || DistanceToGround() > 0.05f) &&
              !Core::HitTrigger::IsHitSelect(cfg->GetHitTrigger(), Core::HitTrigger::HitSelect::GrabThrowHit) &&
              !core->ignoreImmune && u->MyStats() && u->MyStats()->hp > 0;
  u->SetSoftImmune(soft);
  // 7. plain immunity pushes the unit back
  if (immune && !core->ignoreImmune && !soft) {
    if (auto* m = u->MyCharacterMovement()) {
      m->PushBack(dealer->transform()->position(), cfg->Damage());
      // No hit state plays for a push back, so reception keeps it moving.
      sustainUntil_ = now + 0.5f;
    }
    return false;
  }
  // 8. re-hit cooldown of the same attack
  if (cfg == lastRecivedConfig) {
    float colliderDuration = -1;  // no set-collider module in this attack's list yet
    float cooldown = std::max({core->minCooldown, 0.2f, std::min(colliderDuration * 0.5f, 1.f)});
    if (now - lastRecivedTime < cooldown) return false;
  }
  // 9. a player whose controller a set piece holds
  if (u->IsPlayer() && u->MyController() && u->MyController()->ControllerBlocked()) return false;
  // 11. vetoes
  if (!dealer->CanAttack(u)) return true;
  // 12. damage, unless resistant or blocking
  bool lethal = false;
  auto* state = u->States() ? u->States()->CurrentState(0) : nullptr;
  bool blocking = dynamic_cast<BasicCharacterBehaviour::BlockState*>(state) != nullptr;
  if (!u->IsDamageResistant() && !blocking && u->MyStats()) lethal = u->MyStats()->DealDamage(*cfg, dealer);
  // 13. record
  if (auto* au = dynamic_cast<UnitCombat*>(dealer->unit()); au && au->MyUnit() && au->MyUnit()->Animator())
    au->MyUnit()->Animator()->SetLastAttackWasSuccesful(true);
  auto rec = Core::AttackInstance::AttackFromDealer(dealer);
  if (rec->IsValid()) enemyAttackInstance = rec;
  // 14. reaction
  bool runHooks = !(lethal || !soft);
  if (!runHooks) {
    if (bridge) bridge->SetHit(cfg.get(), cfg->MinHitDuration(), true, false);
    runHooks = HitModulesOnReception;
  }
  if (runHooks) {
    std::vector<Core::IOnAttackHit*> hooks;
    if (cfg->TryGetModules(hooks))
      for (auto* h : hooks) h->OnAttackHit(dealer, this);
  }
  // 15.
  u->SaveLastAttack(cfg.get());
  lastRecivedConfig = cfg;
  lastRecivedTime = now;
  return true;
}

void HitReception::OnTriggerEnter(Engine::Collider* other) {
  if (auto* o = owner.Get()) o->OnContact(other);
}

}  // namespace Core::Character
