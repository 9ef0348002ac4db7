#pragma once
// One attack as data: an ordered list of modules, the first core module holding the numbers.
// Shared by every unit that uses the attack; only the core-module cache and the last drawn hit
// trigger change at run time.
#include <memory>
#include <span>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "game/character/IAttack.h"
#include "game/combat/AttackConfigModule.h"
#include "game/combat/CoreModule.h"
#include "game/combat/HitTrigger.h"

namespace Core {

class AttackConfig : public Engine::DataAsset, public Character::IAttackConfiguration {
 public:
  using AttackConfigModule = Core::AttackConfigModule;
  using HitTrigger = Core::HitTrigger;
  using BoundsInteraction = Core::BoundsInteraction;

  std::vector<std::shared_ptr<AttackConfigModule>> Modules;
  std::shared_ptr<Attacks::CoreModule> coreModule;

  /// The first core module of Modules, cached on first use; none for invalid data.
  Attacks::CoreModule* CoreModule();
  const Attacks::CoreModule* CoreModule() const { return const_cast<AttackConfig*>(this)->CoreModule(); }

  float Damage() const override;
  float DamageDelay() const override;
  float MinHitDuration() const;
  bool CanTriggerDizzy() const;
  /// Draws one of the core module's triggers at random and remembers it; 0 without any.
  int GetHitTrigger();
  int LastGetHitTrigger = 0;

  /// False when the data has no core module or no hit trigger (logged once at load).
  bool IsValid() const;

  template <class T>
  bool TryGetModule(T*& module) const {
    module = nullptr;
    for (auto& m : Modules)
      if (auto* t = dynamic_cast<T*>(m.get())) {
        module = t;
        return true;
      }
    return false;
  }
  /// Every module that is a T, in array order (a module listed twice comes twice).
  template <class T>
  bool TryGetModules(std::vector<T*>& modules) const {
    modules.clear();
    for (auto& m : Modules)
      if (auto* t = dynamic_cast<T*>(m.get())) modules.push_back(t);
    return !modules.empty();
  }

  static HitTrigger::HitSelect GetHitSelect(int hitTrigger);
  /// A run-time attack that only plays `hitTrigger`: a default core module, nothing else.
  static std::shared_ptr<AttackConfig> DullAttack(HitTrigger hitTrigger);
  /// A run-time attack sharing `orginal`'s core module and those of its modules whose exact
  /// class is listed.
  static std::shared_ptr<AttackConfig> DullAttack(const std::shared_ptr<AttackConfig>& orginal,
                                                  std::span<const std::type_index> modulesToCopy);

  // damage intake's view
  bool IsNormalAttackType() const override;
  float criticalDamageMultiplier() const override;
  bool ignoreDifficultyMultipler() const override;
  std::string ConfigName() const override { return name(); }

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnLoaded() override;
};

}  // namespace Core
