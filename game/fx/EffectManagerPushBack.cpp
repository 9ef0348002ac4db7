// The effect manager's push-backs: units thrown away from a player who breaks free of a grab, or
// who lost a life with lives left.
#include "game/fx/EffectManager.h"

#include "engine/physics/CharacterController.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/character/AnimatorController.h"
#include "game/character/BasicCharacterBehaviour.h"
#include "game/character/CharacterVisual.h"
#include "game/character/HitStateServices.h"
#include "game/combat/GrappleHandler.h"
#include "game/character/IGrappleView.h"
#include "game/character/Team.h"
#include "game/character/Unit.h"
#include "game/combat/IDeathFlow.h"

namespace Core {

using Character::Unit;
using B = Character::BasicCharacterBehaviour;

namespace {
// The pushed unit turns to face the one it is pushed from.
void FaceAndFall(Unit& from, Unit& pushed) {
  if (auto* v = pushed.MyCharacterVisual()) {
    if (from.UnitPosition().x > pushed.UnitPosition().x)
      v->FlipRight();
    else
      v->FilpLeft();
  }
  if (auto* a = pushed.Animator()) a->SetHitFall(true);
}
}  // namespace

void EffectManager::PushBackEnemies(Unit* unit, const std::vector<GrappleHandler*>& enemies) {
  if (!unit || !unit->hasPlayerSlot) return;
  unit->SetImmune(0.1f);
  unit->StopGrapple(false);
  for (GrappleHandler* h : enemies) {
    Unit* holder = h ? h->unit() : nullptr;
    if (!holder) continue;
    FaceAndFall(*unit, *holder);
    Character::HitStateServices::PushUnit(*unit, *holder, 2, true, {18, 12, 0});
  }
}

void EffectManager::PushBackEnemies(Unit* unit) {
  if (!unit || !unit->hasPlayerSlot) return;
  unit->SetImmune(0.1f);
  IDeathFlow* flow = Engine::ServiceRegistry::Find<IDeathFlow>(unit);
  if (Character::Team* team = unit->MyTeam()) {
    for (Character::IUnit* e : team->GetEnemies()) {
      auto* enemy = dynamic_cast<Unit*>(e);
      if (!enemy) continue;
      if (auto* cc = enemy->MyCharacterController(); cc && !cc->IsEnabled()) continue;
      if (enemy->InGround() || B::SuperAttackState::IsActive) continue;
      auto* state = enemy->States() ? enemy->States()->CurrentState(0) : nullptr;
      if (dynamic_cast<B::FreezeHit*>(state) || dynamic_cast<B::FreezeHitState*>(state)) continue;
      if (auto* g = enemy->MyGrappleHandler(); g && g->IsGrappled()) continue;
      FaceAndFall(*unit, *enemy);
      Character::HitStateServices::PushUnit(*unit, *enemy, 2, false, {0, 0, 0});
    }
  }
  // Every player with a struggle prompt lets go and is let go.
  if (flow)
    for (Unit* p : flow->Players()) {
      auto* g = GrappleHandlerOf(p);
      if (!g || !g->isPlayer || !g->wiggleArrows) continue;
      g->StopGrapple(false);
      g->BreakFromGrapple();
    }
}

}  // namespace Core
