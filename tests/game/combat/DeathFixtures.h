#pragma once
// Real characters that die for real: a hero and enemies with dying handlers wired as the
// spawner wires them, a recording stand-in for the stage's death services (spawner books, game
// manager, slot cards, game over) and a player slot that counts lives and credit.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/character/IAttack.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/DyingDelegates.h"
#include "game/combat/DyingHandler.h"
#include "game/combat/IDeathFlow.h"
#include "tests/game/character/UnitFixtures.h"

namespace CharacterTesting {

/// A player slot: lives, index and the credit it was given.
class RecordingSlot : public IPlayerSlotCredit, public Core::IPlayerSlotLives, public IPointsCounter {
 public:
  int lives = 3;
  int index = 0;
  int kills = 0, hits = 0, bonusChecks = 0, rawPoints = 0;
  int Lives() const override { return lives; }
  void SetLives(int v) override { lives = v; }
  int SlotIndex() const override { return index; }
  IPointsCounter* PointsCounter() override { return this; }
  void TryAddBonusLife() override { ++bonusChecks; }
  void AddPointsRaw(int points) override { rawPoints += points; }
  const BaseCharacterPlaystyleSO* playstyle = nullptr;
  const BaseCharacterPlaystyleSO* CharacterPlaystyle() const override { return playstyle; }
  void AddPointsWithAdrenaline(const BaseCharacterStats&, float damage) override { ++(damage < 0 ? kills : hits); }
  void AddMove(const IAttackConfiguration&, float) override {}
};

/// The stage's death services: every call in order, cards and players as the test sets them.
class RecordingDeathFlow : public Provides<Core::IDeathFlow> {
 public:
  std::vector<std::string> log;
  std::vector<Core::SlotCard> cards;
  std::vector<Unit*> players, enemies;
  int playersLeft = 1;
  bool exploding = false;
  bool finalLevel = false;
  /// The section's body-free x range; (0, 0): none.
  Engine::Vector2 bodyFreeRange{0, 0};
  bool blinkingController = true;
  std::function<void()> blinkingDone;
  std::function<void(int)> onDisconnect;
  int Count(const std::string& what) const { return int(std::count(log.begin(), log.end(), what)); }

  void AddDyingEnemy(Unit*) override { log.push_back("AddDyingEnemy"); }
  void RemoveDyingEnemy(Unit*) override { log.push_back("RemoveDyingEnemy"); }
  void RemoveEnemy(Unit*) override { log.push_back("RemoveEnemy"); }
  void RemovePlayer(Unit*) override { log.push_back("RemovePlayer"); }
  void PlayersChanged() override { log.push_back("PlayersChanged"); }
  std::vector<Unit*> Players() const override { return players; }
  std::vector<Unit*> Enemies() const override { return enemies; }
  void OnEnemyDie(Core::DyingHandler&) override { log.push_back("OnEnemyDie"); }
  int PlayersLeft() const override { return playersLeft; }
  bool StartBlinking(CharacterVisual&, std::function<void()> then, float, float, float) override {
    if (!blinkingController) return false;
    log.push_back("StartBlinking");
    blinkingDone = std::move(then);
    return true;
  }
  void SetupBody(Engine::Vector3, const std::vector<Engine::SpriteRenderer*>&) override { log.push_back("SetupBody"); }
  std::vector<Core::SlotCard> Cards() const override { return cards; }
  void DisconnectFromSlot(int index) override {
    log.push_back("DisconnectFromSlot");
    if (onDisconnect) onDisconnect(index);
  }
  void BlockPause() override { log.push_back("BlockPause"); }
  void SetBlackScreen(float, float, float) override { log.push_back("SetBlackScreen"); }
  void SetSavingBlocked(bool b) override { log.push_back(b ? "SavingBlocked" : "SavingUnblocked"); }
  void DisconnectAllPlayers(bool) override { log.push_back("DisconnectAllPlayers"); }
  void GoToLose(float) override { log.push_back("GoToLose"); }
  void PlayDieSound(Unit&) override { log.push_back("DieSound"); }
  void AddDeath(const Unit&) override { log.push_back("AddDeath"); }
  bool ExplodingCorpses() const override { return exploding; }
  bool IsFinalLevel() const override { return finalLevel; }
  Engine::Vector2 RangeXLockedForBodySpawn() const override { return bodyFreeRange; }
};

/// A unit world whose characters carry real dying handlers.
struct DeathWorld : UnitWorld {
  RecordingDeathFlow& flow = Provide<RecordingDeathFlow>("GameManagerDeaths");

  /// `name` at `at` on `team` (1: a player with a player handler, else an enemy), in its roster.
  Unit* SpawnMortal(const std::string& name, Engine::Vector3 at, int team) {
    using CB = Core::DyingHandler::HandlerCallback;
    Core::DyingHandler* h = team == 1 ? static_cast<Core::DyingHandler*>(Core::DyingHandler::Create<Core::PlayerDyingHandler>(tw.world()))
                                      : Core::DyingHandler::Create<Core::EnemyDyingHandler>(tw.world());
    Unit* u = Spawn(name, at, team, 0, h);
    if (!u) return nullptr;
    if (team == 1)
      h->Bind(u, CB(&Core::DyingDelegates::OnPlayerDie), CB(&Core::DyingDelegates::OnPlayerDecomission));
    else
      h->Bind(u, CB(&Core::DyingDelegates::OnEnemyDie), CB(&Core::DyingDelegates::OnEnemyDecommision));
    game.Roster(team).Add(u);
    (team == 1 ? flow.players : flow.enemies).push_back(u);
    tw.Step(2);
    return u;
  }
  std::shared_ptr<Core::AttackConfig> Attack(const std::string& name) {
    return Engine::AssetDatabase::Of(tw.world()).Load<Core::AttackConfig>("attacks/" + name + ".json");
  }
  /// `who`'s hitbox swings `attack` for a short window.
  void Swing(Unit* who, const std::shared_ptr<Core::AttackConfig>& attack, int frames = 4) {
    auto* dealer = who->MyCombat()->MyAttackDealer();
    dealer->SetAttackConfig(attack);
    dealer->EnableAttackCollider(0.05f);
    tw.Step(frames);
  }
  static Core::DyingHandler* HandlerOf(Unit* u) { return dynamic_cast<Core::DyingHandler*>(u->MyDyingHandler()); }
};

}  // namespace CharacterTesting
