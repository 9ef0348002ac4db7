/*
 * Passes immune hits and hits taken on to the handler found through the victim's registry. Each
 * call is recorded before the handler is looked up, so Count tells what was asked for even when
 * nobody plays it. The attack's own immune-hit modules run with or without a handler.
 */
#include "game/combat/CombatFeedback.h"

#include <vector>

#include "engine/scene/ServiceRegistry.h"
#include "game/character/BaseCharacterStats.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/ICombatUnit.h"
#include "game/core/CallLog.h"

namespace Core {

namespace {
using Log = CallLog<CombatFeedback>;  // "ImmuneEffect", "WasHit" about the victim's name
void Record(Engine::ServiceRegistry* r, std::string what, ICombatUnit* victim) {
  Log::Record(r, std::move(what), victim ? victim->UnitName() : std::string());
}
}  // namespace

void CombatFeedback::ActivateImmuneEffect(AttackDealer* dealer, ICombatUnit* victim) {
  // A dead unit shows no flash.
  if (auto* stats = victim ? victim->Stats() : nullptr; stats && stats->hp <= 0) return;
  auto* r = Engine::ServiceRegistry::Of(victim);
  // Reached only by a victim that isn't known to be dead, so a dead unit leaves no record either.
  // A null victim passes the check above and is recorded under an empty name.
  Record(r, "ImmuneEffect", victim);
  // The attack's own immune-hit modules first, then the sound and flash.
  auto cfg = dealer ? dealer->AttackConfig() : nullptr;
  std::vector<IOnImmuneHit*> hooks;
  if (cfg && cfg->TryGetModules(hooks))
    for (auto* h : hooks) h->OnImmuneHit(dealer, victim);
  if (auto* handler = Engine::ServiceRegistry::Find<ICombatFeedbackHandler>(victim)) handler->ActivateImmuneEffect(dealer, victim);
}

void CombatFeedback::WasHit(ICombatUnit* victim) {
  auto* r = Engine::ServiceRegistry::Of(victim);
  Record(r, "WasHit", victim);
  if (auto* handler = Engine::ServiceRegistry::Find<ICombatFeedbackHandler>(victim)) handler->WasHit(victim);
}

int CombatFeedback::Count(std::string_view what, std::string_view victim) { return Log::Count(what, victim); }

void CombatFeedback::Reset() { Log::Reset(); }

}  // namespace Core
