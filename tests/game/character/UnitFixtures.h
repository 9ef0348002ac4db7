#pragma once
// Real characters on a real floor: the game's character templates built into a headless world
// with the services installed, for unit, movement and stage tests and the unit benchmark.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/physics/CharacterController.h"
#include "engine/testing/PhysicsScenes.h"
#include "game/character/AnimatorController.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterTemplate.h"
#include "game/character/CharacterVisual.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/character/WeaponViews.h"
#include "game/combat/IDyingHandler.h"
#include "game/progression/DifficultyManager.h"
#include "tests/game/character/CharacterFixtures.h"

namespace CharacterTesting {

/// The name of the state `u`'s animator plays on layer 0; empty without one.
inline std::string StateOf(Unit* u) {
  auto* r = u->Animator()->States().CurrentRecord(0);
  return r ? r->stateName : std::string();
}

/// Records every parameter write in order ("name" per call is not kept, the hash is).
class RecordingParameters : public IAnimatorParameters {
 public:
  struct Write {
    char kind;  // 'f', 'i', 'b', 't' (set trigger), 'r' (reset trigger)
    int hash;
    float value;
  };
  std::vector<Write> writes;
  void SetFloat(int h, float v) override { writes.push_back({'f', h, v}); }
  void SetInteger(int h, int v) override { writes.push_back({'i', h, float(v)}); }
  void SetBool(int h, bool v) override { writes.push_back({'b', h, v ? 1.f : 0.f}); }
  void SetTrigger(int h) override { writes.push_back({'t', h, 1}); }
  void ResetTrigger(int h) override { writes.push_back({'r', h, 0}); }
  int Count(char kind, const char* name) const {
    int n = 0;
    for (auto& w : writes)
      if (w.kind == kind && w.hash == Engine::StringToHash(name)) ++n;
    return n;
  }
};

/// A weapon manager beside the unit: armed or not, and what it was asked.
class FakeWeapons : public Engine::Component, public IWeaponManagerView {
 public:
  bool armed = false;
  MoveType inUse = MoveType::Null;
  std::vector<std::string> log;
  std::function<void(Engine::GameObject*)> projectiles;
  std::shared_ptr<Core::AttackConfig> used;
  bool HasWeapon(MoveType) const override { return armed; }
  bool CanUseWeapon(MoveType) const override { return armed; }
  void UnequipWeapon(MoveType) override { log.push_back("unequip"); }
  void UnequipGrabbedWeapon(MoveType) override { log.push_back("letgo"); }
  MoveType weaponInUse() const override { return inUse; }
  void SetWeaponInUse(MoveType m) override { inUse = m; }
  void AddProjectileEvent(std::function<void(Engine::GameObject*)> f) override { projectiles = std::move(f); }
  std::shared_ptr<Core::AttackConfig> UsedAttackConfig(MoveType) const override { return used; }
  int uses = 0;
  bool UseWeapon() override {
    if (inUse == MoveType::Null) return false;
    ++uses;
    return true;
  }
};

/// The pick-up manager: what lies under every unit.
class FakePickups : public Provides<IPickupService> {
 public:
  enum class Item { None, Weapon, Food, Coin } under = Item::None;
  FakeWeapons* weapons = nullptr;
  int taken = 0;
  std::vector<bool> sounds;
  bool IsOnPickup(const IUnit&) const override { return under != Item::None; }
  bool IsFoodUnder(const IUnit&) const override { return under == Item::Food; }
  void EquipSteppedOnItem(IUnit&) override {
    ++taken;
    if (under == Item::Weapon && weapons) weapons->armed = true;
    under = Item::None;
  }
  void PlayPickUpSound(bool isFood) override { sounds.push_back(isFood); }
};

/// A dying handler that records what it is asked ("StartDying", "AfterDie", "Die") and says
/// the unit is dying once dying started.
class RecordingDyingHandler : public Engine::Component, public Core::IDyingHandler {
 public:
  std::vector<std::string> log;
  bool dying = false;
  bool IsDying() const override { return dying; }
  void StartDying(float) override {
    dying = true;
    log.push_back("StartDying");
  }
  void AfterDie() override { log.push_back("AfterDie"); }
  void Die() override { log.push_back("Die"); }
};

/// A stage-like world: services, a floor on layer 8 with its top at y = 0, and real characters.
struct UnitWorld : CharacterWorld {
  Engine::GameObject* floor;
  UnitWorld() {
    Engine::AssetDatabase::SetDefaultRoot(BRAWLER_SOURCE_DIR "/assets");
    Engine::AssetDatabase::Of(tw.world()).SetRoot(BRAWLER_SOURCE_DIR "/assets");
    floor = Engine::Testing::MakeFloor(tw.world(), {0, 0, 0}, {200, 40});
  }
  std::shared_ptr<Core::Character::CharacterTemplate> Template(const std::string& name) {
    return Engine::AssetDatabase::Of(tw.world())
        .Load<Core::Character::CharacterTemplate>("characters/templates/" + name + ".template.json");
  }
  /// A character from its template, standing at `at` on `team`, past its first frames.
  Unit* Spawn(const std::string& name, Engine::Vector3 at = {}, int team = 1, int settle = 2,
              Core::IDyingHandler* dying = nullptr) {
    auto t = Template(name);
    Unit* u = t ? t->Instantiate(tw.world(), at, team, {}, dying) : nullptr;
    // A hero with criticals on starts with a critical hitbox; tests of plain blows start without.
    if (auto* combat = u ? u->GetComponent<Core::Character::UnitCombat>() : nullptr; combat && combat->MyAttackDealer())
      combat->MyAttackDealer()->SetIsCriticalDamage(false);
    if (settle > 0) tw.Step(settle);
    return u;
  }
  /// Plays on `level` through the game's difficulty manager and its authored levels: the one a
  /// loaded Managers scene brought, or one made here. Units spawned afterwards take its factors,
  /// so a blow's numbers do not hang on what ran before in the process.
  DifficultyManager& PlayOn(::Difficulty level) {
    auto* manager = dynamic_cast<DifficultyManager*>(tw.world().services().Get<IDifficultyService>());
    if (!manager) {
      Engine::GameObject* go = tw.Create("DifficultyManager");
      go->SetActive(false);
      manager = go->AddComponent<DifficultyManager>();
      manager->difficultyLevels =
          Engine::AssetDatabase::Of(tw.world()).Load<DifficultyLevelSO>("progression/difficulty/DifficultyLevels.json");
      go->SetActive(true);
    }
    manager->SetDifficultyLvl(static_cast<int>(level));
    return *manager;
  }
  /// Steps until `u` is past its spawn and the immunity it keeps.
  void SettleSpawn(Unit* u) {
    for (int i = 0; i < 120 && u->Animator(); ++i) {
      auto* r = u->Animator()->States().CurrentRecord(0);
      if (!r || r->stateName.find("Spawn") == std::string::npos) break;
      tw.Step();
    }
    while (u->IsImmune()) tw.Step();  // the spawn's last tenth of a second
  }
};

}  // namespace CharacterTesting
