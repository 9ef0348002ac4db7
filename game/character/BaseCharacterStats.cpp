/*
 * Keeps a character's live stats: clones them from a template, scales them by difficulty and
 * player count, and turns blows into lost hp, points and statistics. Two health values run side by
 * side: hp is what has landed, while PredictedHp also counts blows still waiting for their delay,
 * so a kill is known when the blow is dealt. DealDamage lowers PredictedHp, credits the attacker,
 * then lowers hp at once or through a routine. When the last waiting blow has landed, PredictedHp
 * is set to hp again. A clone needs its template and owner before its values are reset.
 */
#include "game/character/BaseCharacterStats.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/routines/Routine.h"
#include "engine/routines/Waits.h"
#include "engine/scene/Component.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/CharacterServices.h"
#include "game/character/ComboAttackGlobalData.h"
#include "game/character/EnemyCharacterStats.h"
#include "game/character/PlayerCharacterStats.h"

namespace Core::Character {

BaseCharacterStats::~BaseCharacterStats() {
  // Waiting damage routines share this pointer; nulling it tells them the stats are gone.
  if (self_) *self_ = nullptr;
}

ConstantSpeedSettings BaseCharacterStats::ThrowbackFromAirHit::GetSpeedInstance(const IUnit* attacker,
                                                                               const IUnit& defender) const {
  ConstantSpeedSettings s;
  const Engine::Vector3 at = defender.UnitPosition();
  float x = throwback.x;
  // With a throwback x of 3, an attacker at x 5 hitting a defender at x 2 gives -3, away from the
  // attacker. No attacker, or one at the same x, leaves the configured sign.
  if (attacker && attacker->UnitPosition().x > at.x) x = -x;
  s.velocity = {x, throwback.y, throwback.z};
  s.startPosition = at;
  s.gravity = gravity;
  s.stopTime = duration;
  s.bounce = bounce;
  return s;
}

void BaseCharacterStats::InitClone(const BaseCharacterStats& from, IUnit* owner) {
  // The template is held by address, so it must outlive the clone.
  Original = &from;
  UnitReferenced = owner;  // first: the reset reads the services of the owner's world
  ResetValues();
}

void BaseCharacterStats::SetHP(float value, bool force, bool overlapOrignalHP) {
  // An accepted call sets hpShouldBeReduced, so later unforced calls are ignored while that flag
  // stays set.
  if (!force && hpShouldBeReduced) return;
  // With a template hp of 100, a value of 150 ends as 100, or as 150 with overlapOrignalHP; a
  // negative value becomes 0 either way.
  const float cap = overlapOrignalHP ? value : Template().hp;
  hp = value < 0 ? 0 : std::min(value, cap);
  OnChange.Invoke(this);
  hpShouldBeReduced = true;
  // While blows are waiting, PredictedHp already has them taken off and must not be overwritten.
  if (_damageCoroutines <= 0) PredictedHp = hp;
}

void BaseCharacterStats::ChangeSpeed(float value) { speed = verticalSpeed = sprintSpeed = value; }

void BaseCharacterStats::SetDefaultSpeed() {
  const auto& t = Template();
  speed = t.speed;
  verticalSpeed = t.verticalSpeed;
  sprintSpeed = t.sprintSpeed;
}

void BaseCharacterStats::Damage(float dmg) {
  // There is no floor here: hp can go below zero, so death is tested as zero or less.
  hp -= dmg;
  OnChange.Invoke(this);
}

float BaseCharacterStats::HealthFraction() const {
  const float full = Template().hp;
  return full != 0 ? hp / full : 0;
}

void BaseCharacterStats::ResetValues() {
  const auto& t = Template();
  hp = t.hp;
  speed = t.speed;
  verticalSpeed = t.verticalSpeed;
  sprintSpeed = t.sprintSpeed;
  _damageCoroutines = 0;
  PredictedHp = t.hp;
  jumpDistance = t.jumpDistance;
  jumpDuration = t.jumpDuration;
  jumpForwardDistance = t.jumpForwardDistance;
  jumpForwardDuration = t.jumpForwardDuration;
  grappleLimit = t.grappleLimit;
  grappledByEnemyLimit = t.grappledByEnemyLimit;
  grappleDefaultTime = t.grappleDefaultTime;
  grappleFallBackLimit = t.grappleFallBackLimit;
  inputCountToRelease = t.inputCountToRelease;
  useInputToRelease = t.useInputToRelease;
  isImmortal = t.isImmortal;
  inGroundYHitBoxOffset = t.inGroundYHitBoxOffset;
  inGroundTime = t.inGroundTime;
  NoPoints = t.NoPoints;
  throwbackFromAirHit = t.throwbackFromAirHit;
  // The factors are computed before OnChange is raised, so listeners see a complete set of values.
  ApplyDifficultyParameters();
  OnChange.Invoke(this);
}

void BaseCharacterStats::ApplyDifficultyParameters() {
  // Without a manager the Normal level's factors apply: a template's zero factors would make
  // every blow harmless.
  const DifficultyLevel& level = IDifficultyService::SelectedOrNormal(UnitReferenced.Get());
  DmgCharacterMultipler = level.dealDamageMultipler;
  DmgEnemyMultipler = level.receiveDamageMultiplier;
  HpReduceMultipler = level.reduceHpMultiplier;
  ApplyCoopDifficiltyParameters();
}

void BaseCharacterStats::ApplyCoopDifficiltyParameters() {
  // Without a game service there is no player count, and the factors already set stay as they are.
  if (auto* game = Engine::ServiceRegistry::Find<IGameService>(UnitReferenced.Get())) ApplyCoopDifficiltyParameters(game->PlayerCount());
}

// Returns true only when a co-op entry was added; otherwise the plain level factors are set.
// EnemyCharacterStats uses the result to choose its aggression.
bool BaseCharacterStats::ApplyCoopDifficiltyParametersBase(int playerCount) {
  const DifficultyLevel& level = IDifficultyService::SelectedOrNormal(UnitReferenced.Get());
  // Back to one player (or none): the single-player factors again, so a co-op addition never
  // outlives the players it was for.
  if (playerCount <= 1 || !IDifficultyService::Of(UnitReferenced.Get())) {
    DmgCharacterMultipler = level.dealDamageMultipler;
    DmgEnemyMultipler = level.receiveDamageMultiplier;
    HpReduceMultipler = level.reduceHpMultiplier;
    return false;
  }
  const CoopDifficultyLevel* coop = level.GetCurrentDifficulty(playerCount);
  if (!coop) {
    Engine::Log::Error("No difficulty for this player count found");
    DmgCharacterMultipler = level.dealDamageMultipler;
    DmgEnemyMultipler = level.receiveDamageMultiplier;
    HpReduceMultipler = level.reduceHpMultiplier;
    return false;
  }
  // Co-op values are added, not multiplied: a level factor of 1 with an addition of -0.95 gives
  // 0.05, which the clamp raises to 0.1. The hp reduction factor alone may reach 0.
  DmgCharacterMultipler = std::clamp(level.dealDamageMultipler + coop->DealDamageMultiplier, 0.1f, 10.f);
  DmgEnemyMultipler = std::clamp(level.receiveDamageMultiplier + coop->ReceiveDamageMultiplier, 0.1f, 10.f);
  HpReduceMultipler = std::clamp(level.reduceHpMultiplier + coop->SuperReduceHpMultiplier, 0.f, 10.f);
  return true;
}

void BaseCharacterStats::ApplyCoopDifficiltyParameters(int playerCount) { ApplyCoopDifficiltyParametersBase(playerCount); }

// Settles the damage first, as a critical or a normal blow, and then decides when it lands. With a
// unit present, the result tells whether PredictedHp is used up, which can be true before a
// delayed blow has touched hp.
bool BaseCharacterStats::DealDamage(const IAttack& attack, IAttackDealer* attacker) {
  if (isImmortal) return false;
  IUnit* victim = UnitReferenced.Get();
  if (!victim) {
    IUnit* by = attacker ? attacker->DealerUnit() : nullptr;
    Engine::Log::Error("No unit referenced! Attacked by {}, using fallback", by ? by->UnitName() : "none");
    // The fallback lands the raw damage at once, without factors, delay or credit.
    Damage(attack.Damage());
    return hp <= 0;
  }

  const IAttackConfiguration* config = attacker ? attacker->CurrentConfig() : nullptr;
  const BaseCharacterPlaystyleSO* playstyle = victim->Playstyle();
  float damage = 0;
  Branch branch = Branch::Normal;

  if (attacker && attacker->IsCriticalDamage() && config && config->IsNormalAttackType()) {
    const SetCharacter s = playstyle ? playstyle->SetCharacter : SetCharacter::NormalEnemy;
    const bool boss = victim->IsBoss();
    IUnit* held = victim->GrappledUnit();
    // Multiplied damage is for bosses and for victims holding a boss; the instant kill is for
    // normal enemies and for victims holding a non-boss. If both apply, multiplied wins. If
    // neither does, the blow goes on as a normal one.
    const bool multiplied = (s == SetCharacter::BossEnemy && boss) || (held && held->IsBoss());
    const bool instant = (s == SetCharacter::NormalEnemy && !boss) || (held && !held->IsBoss());
    if (multiplied || instant) {
      branch = Branch::Critical;
      // An instant kill takes just what the waiting blows leave: hp 100 with 60 waiting gives a
      // damage of 40 and a PredictedHp of 0.
      damage = multiplied ? attack.Damage() * config->criticalDamageMultiplier() : PredictedHp;
      PredictedHp -= damage;
      Credit(attacker, attack, damage, branch);
    }
  }
  if (branch == Branch::Normal) {
    if (attacker) attacker->SetDidLastAttackHit(true);
    float factor = 1;
    if (!(config && config->ignoreDifficultyMultipler()))
      factor = IsEnemyStats() ? DmgCharacterMultipler : DmgEnemyMultipler;
    if (auto* mods = Engine::ServiceRegistry::Find<IModifierService>(UnitReferenced.Get()); mods && mods->Modifiers().TrappedDamage && victim->InGround())
      factor *= mods->Modifiers().TrappedDamageMultiplier;
    // A base damage of 10 with a factor of 1.5 and an attacker multiplier of 2 makes 30. An attack
    // that ignores difficulty starts from a factor of 1 but can still get the trapped bonus.
    damage = attack.Damage() * factor * (attacker ? attacker->AttackDMGMultiplier() : 1.f);
    // This must come before Credit, which reads the lowered PredictedHp to cut off overkill.
    PredictedHp -= damage;
    Credit(attacker, attack, damage, branch);
  }

  // Raised when the blow is dealt, even if its damage lands later.
  if (damage > 0 && PredictedHp <= 0) LastAttackExecuted.Invoke(playstyle);

  if (attack.DamageDelay() != 0) {
    StartDelayedDamage(attack.DamageDelay(), damage);
  } else if (branch == Branch::Normal) {
    // A lethal blow lands on top of the predicted hp, so hp ends below it; kept as tuned.
    if (PredictedHp <= 0) hp = PredictedHp;
    Damage(damage);
  } else {
    Damage(damage);
  }
  return PredictedHp <= 0;
}

void BaseCharacterStats::Credit(IAttackDealer* attacker, const IAttack& attack, float damage, Branch branch) {
  IPlayerSlotCredit* slot = attacker ? attacker->MyPlayerSlot() : nullptr;
  if (!slot || !IsEnemyStats()) return;
  // Overkill earns nothing: a blow of 30 on a PredictedHp of 20 leaves -10, so 20 is credited. A
  // further blow on a victim already at zero or below comes out at 0 or less and is dropped below.
  const float credited = PredictedHp < 0 ? damage + PredictedHp : damage;
  if (credited <= 0) return;
  IGameService* game = Engine::ServiceRegistry::Find<IGameService>(UnitReferenced.Get());
  if (game && game->IsLevelCompleted()) return;
  // Bonus levels withhold credit for normal blows only, and the mode checked next withholds it for
  // critical ones only.
  if (branch == Branch::Normal && game && game->IsBonusLevel()) return;
  if (branch == Branch::Critical && CharacterServices::WhackAMoleMode) return;
  IPointsCounter* points = slot->PointsCounter();
  if (points) points->AddPointsWithAdrenaline(*this, credited);
  slot->TryAddBonusLife();
  if (auto* config = dynamic_cast<const IAttackConfiguration*>(&attack)) {
    if (points) points->AddMove(*config, credited);
    const BaseCharacterPlaystyleSO* character = slot->CharacterPlaystyle();
    if (IStatisticsService* stats = Engine::ServiceRegistry::Find<IStatisticsService>(UnitReferenced.Get())) {
      stats->AddAttack(character, attack, credited);
      if (branch == Branch::Critical) stats->AddCritical(character);
      // Blows after the lethal one were dropped above for having no credit left, so a kill is
      // counted once.
      if (PredictedHp <= 0) {
        IUnit* victim = UnitReferenced.Get();
        stats->AddKill(character, victim ? victim->Playstyle() : nullptr);
      }
    }
  }
}

namespace {
// The parameters are taken by value so that they live in the routine across its waits. The stats
// are reached through the shared pointer because they may be destroyed meanwhile.
Engine::Routine DamageCoroutine(std::shared_ptr<BaseCharacterStats*> stats, float delay, float damage,
                                Engine::Ref<IUnit> movement) {
  co_await Engine::WaitForSeconds(delay);
  // The victim waits for the ground; a victim that is gone no longer holds the blow back.
  while (IUnit* u = movement.Get()) {
    if (!u->HasMovement() || u->IsGrounded()) break;
    co_await Engine::NextFrame();
  }
  // Read after the last wait, since the destructor may have nulled it during any of them.
  BaseCharacterStats* s = *stats;
  if (!s) co_return;
  s->Damage(damage);
  s->_damageCoroutines -= 1;
  // With hp 100 and waiting blows of 30 and 20, PredictedHp is 50. The first landing leaves hp at
  // 70 and PredictedHp alone; the second brings hp to 50 and the two are aligned. The count can
  // drop below zero if a reset cleared it during the wait, hence the return to 0.
  if (s->_damageCoroutines <= 0) {
    s->_damageCoroutines = 0;
    s->PredictedHp = s->hp;
  }
}
}  // namespace

void BaseCharacterStats::StartDelayedDamage(float delay, float damage) {
  auto* game = Engine::ServiceRegistry::Find<IGameService>(UnitReferenced.Get());
  Engine::Component* host = game ? game->RoutineHost() : nullptr;
  // The unit itself hosts the routine when the game service offers no host.
  if (!host) host = dynamic_cast<Engine::Component*>(UnitReferenced.Get());
  // Created on the first delayed blow and shared by later ones, so the destructor has a single
  // pointer to null.
  if (!self_) self_ = std::make_shared<BaseCharacterStats*>(this);
  _damageCoroutines += 1;
  if (!host || !host->StartRoutine(DamageCoroutine(self_, delay, damage, UnitReferenced))) {
    // Nothing can wait for the delay: the blow lands now rather than never.
    Engine::Log::Warning("Delayed damage has no routine host; applied at once");
    _damageCoroutines -= 1;
    Damage(damage);
    if (_damageCoroutines <= 0) {
      _damageCoroutines = 0;
      PredictedHp = hp;
    }
  }
}

std::unique_ptr<BaseCharacterStats> EnemyCharacterStats::Clone(IUnit* owner) const {
  auto c = std::make_unique<EnemyCharacterStats>();
  c->Original = this;
  c->UnitReferenced = owner;  // first: the reset reads the services of the owner's world
  c->ResetValues();
  // Must follow the reset, which would put the template's speeds back over the mutator's.
  c->CheckMutator();
  return c;
}

const EnemyCharacterStats& EnemyCharacterStats::original() const {
  if (!originalStats) {
    // The result is cached on the first call, so Original has to be set before then; a missing or
    // differently typed template makes the object its own original.
    auto* o = dynamic_cast<const EnemyCharacterStats*>(Original);
    originalStats = o ? o : this;
  }
  return *originalStats;
}

void EnemyCharacterStats::ResetValues() {
  const auto& t = original();
  auto* difficulty = IDifficultyService::Of(UnitReferenced.Get());
  aggression = difficulty ? difficulty->SelectedDifficultyLevel().agression : t.aggression;
  killScore = t.killScore;
  hitScore = t.hitScore;
  bonusLvlScore = t.bonusLvlScore;
  // Runs last because it raises OnChange, by which time the enemy's own fields are filled.
  BaseCharacterStats::ResetValues();
}

void EnemyCharacterStats::CheckMutator() {
  auto* mods = Engine::ServiceRegistry::Find<IModifierService>(UnitReferenced.Get());
  if (!mods) return;
  const auto& m = mods->Modifiers();
  if (!m.FasterEnemies) return;
  // A mutator speed of zero or more replaces the speed outright; a negative one means scaling, so
  // a speed of 2 with a multiplicator of 1.5 becomes 3. The vertical speed is left alone.
  speed = mutatorSpeed >= 0 ? mutatorSpeed : m.DefaultSpeedMultiplicator * speed;
  sprintSpeed = mutatorSprintSpeed >= 0 ? mutatorSprintSpeed : m.DefaultSpeedMultiplicator * sprintSpeed;
}

void EnemyCharacterStats::ApplyCoopDifficiltyParameters(int playerCount) {
  auto* difficulty = IDifficultyService::Of(UnitReferenced.Get());
  const bool coop = ApplyCoopDifficiltyParametersBase(playerCount);
  if (!difficulty) {
    aggression = original().aggression;
    return;
  }
  const DifficultyLevel& level = difficulty->SelectedDifficultyLevel();
  if (playerCount <= 1) {
    aggression = level.agression;
    return;
  }
  const CoopDifficultyLevel* entry = coop ? level.GetCurrentDifficulty(playerCount) : nullptr;
  // A level aggression of 0.8 plus a co-op addition of 0.5 is held at 1. With no entry for this
  // player count, the template's aggression is used instead of the level's.
  aggression = entry ? std::clamp(level.agression + entry->Agression, 0.f, 1.f) : original().aggression;
}

std::unique_ptr<BaseCharacterStats> PlayerCharacterStats::Clone(IUnit* owner) const {
  auto c = std::make_unique<PlayerCharacterStats>();
  // Handed over here because the base reset does not set ComboData.
  c->ComboData = ComboData;
  c->InitClone(*this, owner);
  return c;
}

void PlayerCharacterStats::VisitFields(Engine::FieldVisitor& v) {
  BaseCharacterStats::VisitFields(v);
  v.Field("ComboData", ComboData);
}

const PlayerCharacterStats& PlayerCharacterStats::original() const {
  if (!originalStats) {
    auto* o = dynamic_cast<const PlayerCharacterStats*>(Original);
    // Falls back to this object when there is no player template, and keeps that answer for later
    // calls.
    originalStats = o ? o : this;
  }
  return *originalStats;
}

}  // namespace Core::Character
