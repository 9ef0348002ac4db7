#pragma once
// The facts one behaviour-tree unit decides on: its target and the vector to it, allies nearer
// the target on its side, living allies, the camera view's x range, its base aggression,
// recent damage and named timed flags (its own and shared by every AI unit of the world).
// Full updates are staggered: in each frame at most one gatherer of the world does one.
#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/math/Vector3.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"

namespace Engine {
class Component;
}
namespace Core::Character {
class Unit;
}

namespace Core::AI {

class AIInfoGatherer {
 public:
  /// Recent hp losses in a ring of `recordLenght` entries.
  struct DamageRecorder {
    static constexpr int recordLenght = 10;
    /// (amount, game time); an entry never written is (0, 0): a window reaching back to time 0
    /// counts it as a zero-amount instance.
    std::array<std::pair<float, float>, recordLenght> record = Unwritten();
    int currentIndexPointer = 0;
    float lastHp = -1;
    void RegisterDamage(float currentHp);
    float DamageOverTime(float time) const;
    int DamageInstancesOverTime(float time) const;
    static std::array<std::pair<float, float>, recordLenght> Unwritten();
  };

  /// The class-wide state, kept per world.
  struct Shared {
    int64_t lastTrigFrame = 0;
    std::unordered_map<int32_t, float> globalFlags;
  };
  static Shared& SharedState(const Engine::Component* near);

  /// `unit` must have enemy stats; its base aggression is read now.
  explicit AIInfoGatherer(Core::Character::Unit* unit);

  bool waitForOtherGatherersBeforeNextTirgger = false;
  Engine::Ref<Core::Character::Unit> unit;
  DamageRecorder damageRecorder;
  int AlliesNearbyTarget = 0;
  int TotalAllies = 0;
  Engine::Ref<Engine::Transform> Target;
  Engine::Ref<Core::Character::Unit> Enemy;
  Engine::Vector3 DistanceToTarget{1e7f, 1e7f, 1e7f};
  float Agression = 0;
  std::pair<float, float> currentSection{0, 0};
  /// The stage floor's depth (z) range at the last full update; the position test keeps 0.5
  /// inside it (the stage's own band, -10 to 0 unless the stage says otherwise).
  std::pair<float, float> depthBand{-10, 0};
  std::unordered_map<int32_t, float> localFlags;

  /// The number of players in the game (the cooldowns scale by it).
  int TotalEnemies() const;

  void GatherInfo(Engine::Vector3 myPosition);
  void FindTarget(Engine::Vector3 myPosition);
  /// Whether `pos` is a place inside the view that can be stood on; `clampedPos` the nearest such.
  bool IsPositionWithinCurrentSection(Engine::Vector3 pos, Engine::Vector3& clampedPos) const;

  void SetFlag(std::string_view flag, float time);
  void SetFlag(int32_t key, float time);
  bool GetFlag(std::string_view flag) const;
  bool GetFlag(int32_t key) const;
  void ResetFlag(std::string_view flag);
  void ResetFlag(int32_t key);
  static void SetGlobalFlag(std::string_view flag, float time, const Engine::Component* near = nullptr);
  static void SetGlobalFlag(int32_t key, float time, const Engine::Component* near = nullptr);
  static bool GetGlobalFlag(std::string_view flag, const Engine::Component* near = nullptr);
  static bool GetGlobalFlag(int32_t key, const Engine::Component* near = nullptr);
  static void ResetGlobalFlag(std::string_view flag, const Engine::Component* near = nullptr);
  static void ResetGlobalFlag(int32_t key, const Engine::Component* near = nullptr);

  float RecentDamage(float time) const { return damageRecorder.DamageOverTime(time); }
  float RecentDamageInstances(float time) const {
    return static_cast<float>(damageRecorder.DamageInstancesOverTime(time));
  }

 private:
  void FullUpdate(Engine::Vector3 myPosition);
};

}  // namespace Core::AI
