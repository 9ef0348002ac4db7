/*
 * Records one received attack: its configuration, who dealt it and an optional proxy dealer. The
 * configuration is shared, so it stays readable after the dealer changes attack, while the dealers
 * are held by reference and may vanish.
 */
#include "game/combat/AttackInstance.h"

#include "engine/core/Log.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"

namespace Core {

AttackInstance::AttackInstance(std::shared_ptr<Core::AttackConfig> attackConfig_, AttackDealer* attacker_,
                               AttackDealer* proxyAttackDealer_)
    : attackConfig(std::move(attackConfig_)), attacker(attacker_), proxyAttackDealer(proxyAttackDealer_) {
  if (!attackConfig)
    Engine::Log::Error("No config! {}", attacker_ && attacker_->gameObject() ? attacker_->gameObject()->name() : "");
}

std::shared_ptr<AttackInstance> AttackInstance::AttackFromDealer(AttackDealer* dealer) {
  // Takes the dealer's attack as it stands now; without a dealer the record is invalid and logged.
  return std::make_shared<AttackInstance>(dealer ? dealer->AttackConfig() : nullptr, dealer, nullptr);
}

AttackDealer* AttackInstance::Attacker() const { return attacker.Get(); }
AttackDealer* AttackInstance::ProxyAttackDealer() const { return proxyAttackDealer.Get(); }

}  // namespace Core
