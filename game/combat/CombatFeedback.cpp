#include "game/combat/CombatFeedback.h"

#include <vector>

#include "engine/scene/ServiceRegistry.h"
#include "engine/time/Time.h"
#include "game/character/BaseCharacterStats.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/ICombatUnit.h"

namespace Core {

namespace {
Engine::ServiceRegistry* RegistryOf(const ICombatUnit* victim) {
  return Engine::ServiceRegistry::Of(dynamic_cast<const Engine::Component*>(victim));
}
ICombatFeedbackHandler* HandlerOf(Engine::ServiceRegistry* r) {
  return r ? r->Get<ICombatFeedbackHandler>() : nullptr;
}
void Record(Engine::ServiceRegistry* r, std::string what, ICombatUnit* victim) {
  if (!r) return;
  auto& log = r->State<CombatFeedback::Log>().calls;
  log.push_back(
      {std::move(what), victim ? victim->UnitName() : std::string(), static_cast<int64_t>(Engine::Time::frameCount())});
  while (log.size() > CombatFeedback::LogLength) log.pop_front();
}
}  // namespace

void CombatFeedback::ActivateImmuneEffect(AttackDealer* dealer, ICombatUnit* victim) {
  // A dead unit shows no flash.
  if (auto* stats = victim ? victim->Stats() : nullptr; stats && stats->hp <= 0) return;
  auto* r = RegistryOf(victim);
  Record(r, "ImmuneEffect", victim);
  if (auto* handler = HandlerOf(r)) handler->ActivateImmuneEffect(dealer, victim);
  auto cfg = dealer ? dealer->AttackConfig() : nullptr;
  std::vector<IOnImmuneHit*> hooks;
  if (cfg && cfg->TryGetModules(hooks))
    for (auto* h : hooks) h->OnImmuneHit(dealer, victim);
}

void CombatFeedback::WasHit(ICombatUnit* victim) {
  auto* r = RegistryOf(victim);
  Record(r, "WasHit", victim);
  if (auto* handler = HandlerOf(r)) handler->WasHit(victim);
}

int CombatFeedback::Count(std::string_view what, std::string_view victim) {
  auto* r = RegistryOf(nullptr);
  if (!r) return 0;
  int n = 0;
  for (auto& c : r->State<Log>().calls)
    if (c.what == what && (victim.empty() || c.victim == victim)) ++n;
  return n;
}

void CombatFeedback::Reset() {
  if (auto* r = RegistryOf(nullptr)) r->State<Log>().calls.clear();
}

}  // namespace Core
