#include "game/combat/CombatFeedback.h"

#include <vector>

#include "engine/time/Time.h"
#include "game/character/BaseCharacterStats.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/ICombatUnit.h"

namespace Core {

namespace {
void Record(std::string what, ICombatUnit* victim) {
  CombatFeedback::log.push_back(
      {std::move(what), victim ? victim->UnitName() : std::string(), static_cast<int64_t>(Engine::Time::frameCount())});
  while (CombatFeedback::log.size() > CombatFeedback::LogLength) CombatFeedback::log.pop_front();
}
}  // namespace

void CombatFeedback::ActivateImmuneEffect(AttackDealer* dealer, ICombatUnit* victim) {
  // A dead unit shows no flash.
  if (auto* stats = victim ? victim->Stats() : nullptr; stats && stats->hp <= 0) return;
  Record("ImmuneEffect", victim);
  if (handler) handler->ActivateImmuneEffect(dealer, victim);
  auto cfg = dealer ? dealer->AttackConfig() : nullptr;
  std::vector<IOnImmuneHit*> hooks;
  if (cfg && cfg->TryGetModules(hooks))
    for (auto* h : hooks) h->OnImmuneHit(dealer, victim);
}

void CombatFeedback::WasHit(ICombatUnit* victim) {
  Record("WasHit", victim);
  if (handler) handler->WasHit(victim);
}

int CombatFeedback::Count(std::string_view what, std::string_view victim) {
  int n = 0;
  for (auto& c : log)
    if (c.what == what && (victim.empty() || c.victim == victim)) ++n;
  return n;
}

}  // namespace Core
