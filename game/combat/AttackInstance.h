#pragma once
// The record a victim keeps of the last attack it received.
#include <memory>

#include "engine/scene/Ref.h"

namespace Core {

class AttackConfig;
class AttackDealer;

class AttackInstance {
 public:
  /// Logs "No config!" when `attackConfig` is empty; such a record reports !IsValid() and is
  /// not kept by units.
  AttackInstance(std::shared_ptr<Core::AttackConfig> attackConfig, AttackDealer* attacker, AttackDealer* proxyAttackDealer);
  static std::shared_ptr<AttackInstance> AttackFromDealer(AttackDealer* dealer);

  const std::shared_ptr<Core::AttackConfig>& AttackConfig() const { return attackConfig; }
  /// None once the dealer is destroyed.
  AttackDealer* Attacker() const;
  AttackDealer* ProxyAttackDealer() const;
  bool IsValid() const { return attackConfig != nullptr; }

 private:
  std::shared_ptr<Core::AttackConfig> attackConfig;
  Engine::Ref<AttackDealer> attacker;
  Engine::Ref<AttackDealer> proxyAttackDealer;
};

}  // namespace Core
