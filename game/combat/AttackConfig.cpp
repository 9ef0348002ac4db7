/*
 * Loads, saves and answers questions about one attack kept as a list of shared modules. A visitor
 * pass fills the list and, when reading, drops the cached core module; OnLoaded then removes empty
 * slots and logs an attack that cannot be used. The damage and flag queries go through
 * CoreModule(), which finds the first core module and caches it, and they fall back to fixed
 * values when there is none. Both DullAttack overloads assemble a new attack in code instead.
 */
#include "game/combat/AttackConfig.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

namespace Core {

namespace {
// Modules are written inline ({"type": ...}) but shared between a configuration and the
// run-time copies made from it, so they live in shared pointers.
void VisitModule(Engine::FieldVisitor& v, std::shared_ptr<AttackConfigModule>& m) {
  if (v.IsReading()) {
    // The visitor builds the module in a unique pointer, whose ownership then moves to the shared
    // one. If nothing was built the slot becomes null, and OnLoaded drops it.
    std::unique_ptr<AttackConfigModule> read;
    Engine::Visit(v, read);
    m = std::move(read);
    return;
  }
  if (!m) {
    if (v.IsWriting()) v.WriteNull();
    return;
  }
  if (!v.EnterObject()) return;
  std::string type = Engine::ClassRegistry::NameOf(*m);
  v.TypeName(type);
  m->VisitFields(v);
  v.ExitObject();
}
}  // namespace

void Attacks::CoreModule::VisitFields(Engine::FieldVisitor& v) {
  AttackConfigModule::VisitFields(v);
  v.Field("damage", damage);
  v.Field("damageDelay", damageDelay);
  v.Field("criticalDamageMultiplier", criticalDamageMultiplier);
  v.Field("minHitDuration", minHitDuration);
  v.Field("immuneWithAttack", immuneWithAttack);
  v.Field("grabImmuneWithAttack", grabImmuneWithAttack);
  v.Field("immuneWithGetHit", immuneWithGetHit);
  v.Field("canTriggerDizzy", canTriggerDizzy);
  v.Field("ignoreImmune", ignoreImmune);
  v.Field("ignoreDifficultyMultipler", ignoreDifficultyMultipler);
  v.Field("ignoreOnBonusLvl", ignoreOnBonusLvl);
  v.Field("minCooldown", minCooldown);
  v.Field("useGenericFeedbackOnHit", useGenericFeedbackOnHit);
  v.Field("enableSoftImmune", enableSoftImmune);
  v.Field("preventReceivingDamage", preventReceivingDamage);
  v.Field("getHitTrigger", getHitTrigger);
  v.Field("attackType", attackType);
}

void AttackConfig::VisitFields(Engine::FieldVisitor& v) {
  DataAsset::VisitFields(v);
  if (!v.EnterField("Modules")) return;
  size_t n = Modules.size();
  if (v.EnterArray(n)) {
    // Only reading resizes the list. The second bound in the loop keeps the index inside Modules
    // should EnterArray change the count on a pass that does not read.
    if (v.IsReading()) Modules.resize(n);
    for (size_t i = 0; i < n && i < Modules.size(); ++i) {
      v.EnterElement(i);
      VisitModule(v, Modules[i]);
      v.ExitElement();
    }
    v.ExitArray();
  }
  v.ExitField();
  // A cached core may belong to the list just replaced, so the next CoreModule() call has to
  // search again.
  if (v.IsReading()) coreModule.reset();
}

void AttackConfig::OnLoaded() {
  std::erase(Modules, nullptr);
  if (!CoreModule())
    Engine::Log::Error("Attack \"{}\" has no core module; it is not usable", name());
  else if (CoreModule()->getHitTrigger.empty())
    Engine::Log::Error("Attack \"{}\": its core module has no hit trigger; it is not usable", name());
}

bool AttackConfig::IsValid() const {
  auto* c = CoreModule();
  return c && !c->getHitTrigger.empty();
}

Attacks::CoreModule* AttackConfig::CoreModule() {
  // Once filled, the cache is not checked against Modules. Code that changes the list later must
  // reset coreModule, or queries keep answering from the old core.
  if (!coreModule)
    for (auto& m : Modules)
      if (auto c = std::dynamic_pointer_cast<Attacks::CoreModule>(m)) {
        coreModule = c;
        break;
      }
  return coreModule.get();
}

float AttackConfig::Damage() const { return CoreModule() ? CoreModule()->damage : 0.f; }
float AttackConfig::DamageDelay() const { return CoreModule() ? CoreModule()->damageDelay : 0.f; }
float AttackConfig::MinHitDuration() const { return CoreModule() ? CoreModule()->MinHitDuration() : 0.f; }
bool AttackConfig::CanTriggerDizzy() const { return CoreModule() && CoreModule()->canTriggerDizzy; }
bool AttackConfig::IsNormalAttackType() const {
  return CoreModule() && CoreModule()->attackType == AttackType::Normal;
}
float AttackConfig::criticalDamageMultiplier() const {
  return CoreModule() ? CoreModule()->criticalDamageMultiplier : 1.5f;
}
bool AttackConfig::ignoreDifficultyMultipler() const {
  return CoreModule() && CoreModule()->ignoreDifficultyMultipler;
}

int AttackConfig::GetHitTrigger() {
  auto* c = CoreModule();
  if (!c || c->getHitTrigger.empty()) return LastGetHitTrigger = 0;  // rejected at load already
  // The index is used unclamped, so this relies on Range leaving out its upper bound: three
  // triggers give 0, 1 or 2.
  int i = Engine::Random::Range(0, static_cast<int>(c->getHitTrigger.size()));
  LastGetHitTrigger = c->getHitTrigger[static_cast<size_t>(i)].Trigger();
  return LastGetHitTrigger;
}

HitTrigger::HitSelect AttackConfig::GetHitSelect(int t) {
  const auto& vals = HitTrigger::HitSelectValues;
  // Needs the values in ascending order, each one opening a range up to the next. Were they 10, 20
  // and 30, a trigger of 25 would give 20, 35 would give 30, and 5 would fall through to
  // DefaultHit.
  for (size_t i = 0; i < vals.size(); ++i)
    if (t >= vals[i] && (i + 1 == vals.size() || t < vals[i + 1])) return static_cast<HitTrigger::HitSelect>(vals[i]);
  return HitTrigger::HitSelect::DefaultHit;
}

std::shared_ptr<AttackConfig> AttackConfig::DullAttack(HitTrigger hitTrigger) {
  auto cfg = Engine::CreateAsset<AttackConfig>("DullAttack");
  auto core = std::make_shared<Attacks::CoreModule>();
  core->getHitTrigger.push_back(hitTrigger);
  cfg->coreModule = core;
  cfg->Modules.push_back(core);
  return cfg;
}

std::shared_ptr<AttackConfig> AttackConfig::DullAttack(const std::shared_ptr<AttackConfig>& orginal,
                                                       std::span<const std::type_index> modulesToCopy) {
  auto cfg = Engine::CreateAsset<AttackConfig>("DullAttack");
  // Without an original the result has no core module, so IsValid() is false and a dealer treats
  // it as no attack.
  if (!orginal) return cfg;
  // Through the property, so an original whose cache was never filled still lends its core.
  orginal->CoreModule();
  // The core goes into the cache only. It joins Modules just when its class is listed, so
  // TryGetModule may miss it while Damage() still works.
  cfg->coreModule = orginal->coreModule;
  for (auto& m : orginal->Modules) {
    if (!m) continue;
    std::type_index t(typeid(*m));
    for (auto& want : modulesToCopy)
      if (want == t) {
        cfg->Modules.push_back(m);
        break;
      }
  }
  return cfg;
}

}  // namespace Core
