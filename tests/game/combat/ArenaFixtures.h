#pragma once
// Real fighters for the module tests: Vava and a zombie of the game's templates on a floor, the
// combat services recorded, a way to swing the hero's hitbox with an attack, and borders.
#include <memory>
#include <optional>
#include <string>

#include "engine/behaviour/BehaviorTree.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/serialization/Json.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterSO.h"
#include "game/character/CharacterTemplate.h"
#include "game/character/Controller.h"
#include "game/character/CharacterAnimationState.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/Border.h"
#include "game/core/Singleton.h"
#include "tests/game/character/UnitFixtures.h"
#include "game/combat/GrappleHandler.h"
#include "tests/game/combat/CombatDoubles.h"

namespace CombatTesting {

using CharacterTesting::Unit;
using Core::Character::UnitCombat;

/// A bare fight brings no managers scene: what a blow does is the modules' doing, not that of
/// the game's managers arriving mid-swing.
class NoManagersScene : public CharacterTesting::Provides<Core::IAdditiveSceneLoader> {
 public:
  void LoadAdditive(const std::string&) override {}
};

struct Arena {
  CharacterTesting::UnitWorld w;
  RecordingCombatServices& services = w.Provide<RecordingCombatServices>("CombatServices");
  NoManagersScene& noManagers = w.Provide<NoManagersScene>("NoManagersScene");
  Unit* hero = nullptr;
  Unit* enemy = nullptr;
  UnitCombat* heroCombat = nullptr;
  UnitCombat* enemyCombat = nullptr;

  /// With `level` the fight is played on that difficulty; without, on whatever the world has.
  explicit Arena(float enemyX = 0.8f, uint64_t seed = 42, std::optional<::Difficulty> level = std::nullopt) {
    if (level) w.PlayOn(*level);
    Engine::Random::InitState(seed);
    hero = w.Spawn("Vava", {0, 0, 2}, 1, 0);
    enemy = w.Spawn("Zombie", {enemyX, 0, 2}, 2, 2);
    // The modules are under test, not the zombie's mind: its tree stays off (its wake-up draws
    // from the seeded random source the hits use too).
    if (auto* tree = enemy ? enemy->GetComponent<Engine::BT::BehaviorTree>() : nullptr) tree->SetEnabled(false);
    w.SettleSpawn(enemy);  // a spawning unit is immune
    heroCombat = hero->GetComponent<UnitCombat>();
    enemyCombat = enemy->GetComponent<UnitCombat>();
  }
  std::shared_ptr<Core::AttackConfig> Load(const std::string& name) {
    return Engine::AssetDatabase::Of(w.tw.world()).Load<Core::AttackConfig>("attacks/" + name + ".json");
  }
  /// A run-time attack: `damage`, one trigger, then `modules` in order.
  template <class... M>
  static std::shared_ptr<Core::AttackConfig> Attack(float damage, std::shared_ptr<M>... modules) {
    auto cfg = Core::AttackConfig::DullAttack({});
    cfg->CoreModule()->damage = damage;
    cfg->CoreModule()->minHitDuration = 0.3f;
    (cfg->Modules.push_back(modules), ...);
    return cfg;
  }
  /// Opens `who`'s hitbox with `attack` for a short window.
  void Swing(UnitCombat* who, const std::shared_ptr<Core::AttackConfig>& attack, int frames = 4) {
    who->MyAttackDealer()->SetAttackConfig(attack);
    who->MyAttackDealer()->EnableAttackCollider(0.05f);
    w.tw.Step(frames);
  }
  /// A border at x: a tall trigger across the floor, `width` across; `lookingRight` for the left
  /// edge; `under` the camera it rides on, none for a border on its own.
  Core::Border* MakeBorder(float x, bool lookingRight, std::shared_ptr<Core::AttackConfig> attack, float width = 0.4f,
                           Engine::Transform* under = nullptr) {
    auto* go = w.tw.Create(lookingRight ? "LeftBorder" : "RightBorder", under);
    go->transform()->SetPosition({x, 0, 2});
    auto* box = go->AddComponent<Engine::BoxCollider>();
    box->center = {0, 1.5f, 0};
    box->size = {width, 3, 10};
    box->SetTrigger(true);
    auto* b = go->AddComponent<Core::Border>();
    b->lookingRight = lookingRight;
    b->SetAttackConfig(std::move(attack));
    return b;
  }
  float EnemyX() const { return enemy->transform()->position().x; }
  /// A boss made from the zombie's data at `at` on `team`, past its spawn clip, no mind picking
  /// its moves.
  Unit* ZombieBoss(Engine::Vector3 at, int team) {
    auto t = w.Template("Zombie");
    auto zombieData = t->character;
    auto bossData = std::make_shared<Core::Character::CharacterSO>(*zombieData);
    auto style = std::make_shared<Core::Character::BossCharacterPlaystyleSO>();
    Engine::Serialization::CopyFields(*zombieData->playstyle, *style);
    bossData->playstyle = style;
    t->character = bossData;
    Unit* boss = t->Instantiate(w.tw.world(), at, team);
    t->character = zombieData;
    if (!boss) return nullptr;
    w.tw.Step(40);
    w.SettleSpawn(boss);
    boss->MyController()->SetEnabled(false);
    return boss;
  }

  /// The animator enters `who`'s attack state with `attack` (start hooks run) ...
  void Begin(Unit* who, const std::shared_ptr<Core::AttackConfig>& attack) {
    attackRecord.AttackConfig = attack;
    attackRecord.OnStateEnter(who, 0);
  }
  /// ... the clip's event opens its hitbox (set-collider hooks a frame later) ...
  void ClipEvent(Unit* who, int frames = 4) {
    who->GetComponent<UnitCombat>()->SetAttackCollider();
    w.tw.Step(frames);
  }
  /// ... and it leaves the attack for idle (end hooks run).
  void End(Unit* who) { idleRecord.OnStateEnter(who, 0); }

  Core::Character::RunningAnimOptimize attackRecord{"Attack"};
  Core::Character::RunningAnimOptimize idleRecord{"Idle"};
};

/// The grab handler `who`'s template gives it.
inline Core::GrappleHandler* Hands(Unit* who) { return who->GetComponentInChildren<Core::GrappleHandler>(true); }

template <class T, class... A>
std::shared_ptr<T> Module(A&&... a) {
  auto m = std::make_shared<T>(std::forward<A>(a)...);
  return m;
}

}  // namespace CombatTesting
