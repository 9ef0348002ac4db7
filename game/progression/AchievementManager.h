#pragma once
// Holds every achievement of the game and the middleman through which each unlock and each
// persistent counter passes. Unlocks that could not reach the reporting service are reported
// once it is there again, each once.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/routines/Routine.h"
#include "game/core/Singleton.h"
#include "game/progression/Achievement.h"
#include "game/progression/AchievementsAPI_Middleman.h"
#include "game/progression/Difficulty.h"

namespace Ombrak::MultipleGrab {
enum class Character;
}

/// A finished run as a platform's statistics would take it; nothing reports it today.
struct GameStatistics {
  int Mutators = 0;
  Ombrak::MultipleGrab::Character Character{};
  ::Difficulty Difficulty = ::Difficulty::VeryEasy;
  std::string Caravan;
  int Time = 0;
  bool Won = false;
};

class AchievementManager : public Core::Singleton<AchievementManager> {
 public:
  ENGINE_CLONEABLE(AchievementManager)
  AchievementManager() = default;
  AchievementManager(const AchievementManager& o);

  std::vector<std::shared_ptr<Achievement>> allAchievements;
  /// Raised after each successful unlock request.
  Engine::Multicast<> OnAchievementUnlocked;

  const std::vector<std::shared_ptr<Achievement>>& AllAchievements() const { return allAchievements; }
  AchievementsAPI_Middleman* Middleman() const { return middleman.get(); }
  /// Gives the manager another middleman (tests, a platform chosen after start-up).
  void SetMiddleman(std::unique_ptr<AchievementsAPI_Middleman> m) {
    middleman = std::move(m);
    initialized = middleman != nullptr;
  }
  bool Initialized() const { return initialized; }

  /// Creates the platform's middleman once: the phone's on the phone back-end, else the desktop's.
  void Init();
  bool TryUnlockAchievement(const std::string& name);
  bool TryGetAchievementUnlocked(const std::string& name, bool& outStatus);
  bool TryGetStat(const std::string& name, int& outValue);
  bool TryGetStat(const std::string& name, float& outValue);
  bool TrySetStat(const std::string& name, int value);
  bool TrySetStat(const std::string& name, float value);
  bool IsMiddlemanInitialized();
  bool MiddlemanAchievementsInitialized();
  /// A manager exists in the world of `near` (the current world for none) and its middleman
  /// is ready.
  static bool IsReady(const Engine::Component* near = nullptr);
  /// Writes `value` when it is greater than the stored counter; `outOldValue` is what was stored.
  bool TryReplace(int value, const std::string& name, int& outOldValue);
  bool TryReplace(float value, const std::string& name, float& outOldValue);
  void LogStats(const GameStatistics& stats) { (void)stats; }
  /// Waits until the manager is ready, then reports local unlocks the platform lacks.
  static Engine::Routine CheckBackupsAchievements(Engine::Ref<AchievementManager> manager);
  void CheckBackupsAchievementsLocal();
  /// Unlocks whose report is still owed.
  size_t PendingReports() const { return pending_.size(); }

  void VisitFields(Engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Pending {
    std::string name;
    bool eventRaised = false;
  };
  void ReportPending();

  std::unique_ptr<AchievementsAPI_Middleman> middleman;
  /// `Init` has made the middleman; a second call keeps it. (The singleton base's own flag of
  /// the same name is about its wake-up, not the middleman.)
  bool initialized = false;
  std::vector<Pending> pending_;
};
