#pragma once
// What the attack modules ask of subsystems that live elsewhere: the effect manager, the feedback
// presets, the attack-sound player, the camera shake, the achievement counters and the bowling
// game's throw. Each provider registers its interface in its world's service registry; without
// one nothing plays. Every call goes through `CombatServices`, which keeps the once-per-frame
// rules of feedback (per dealer and type) and attack sounds (per unit and module class), logs
// each call in the world's short log, and passes it on.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector3.h"
#include "game/combat/FeedbackType.h"
#include "game/fx/CustomAudioClip.h"

namespace Engine {
class Component;
class GameObject;
class Gamepad;
}  // namespace Engine

namespace Core {

class AttackDealer;
class EffectSO;
class ICombatUnit;

class IEffectService {
 public:
  virtual ~IEffectService() = default;
  /// Spawns `effect` at `position` after `delay` s, mirrored when `lookLeft`.
  virtual void SpawnWithDelay(float delay, Engine::Vector3 position, const std::shared_ptr<EffectSO>& effect,
                              bool lookLeft) = 0;
  /// Spawns `effect` now; the object (the pool's) or none.
  virtual Engine::GameObject* SpawnEffect(Engine::Vector3 position, const std::shared_ptr<EffectSO>& effect,
                                          bool lookLeft, bool startActive) = 0;
};

class IFeelService {
 public:
  virtual ~IFeelService() = default;
  /// Plays the preset of (type, variant), and its vibration on `gamepad` when one is given.
  virtual void PlayPreset(FeedbackType type, FeedbackTypeVariant variant, AttackDealer* dealer,
                          Engine::Gamepad* gamepad) = 0;
};

/// The feedback manager's once-per-frame registry of (dealer, type); without one combat keeps its own.
class IFeedbackRegistry {
 public:
  virtual ~IFeedbackRegistry() = default;
  virtual bool Register(FeedbackType type, AttackDealer* dealer) = 0;
};

class IAttackSoundPlayer {
 public:
  virtual ~IAttackSoundPlayer() = default;
  /// Plays `clips` as sound effects for `unit` (its audio volume applied).
  virtual void PlayClips(ICombatUnit* unit, const std::vector<CustomAudioClip>& clips) = 0;
};

/// The attack-sound player's once-per-frame registry of (unit, sound kind); without one combat
/// keeps its own.
class IAttackSoundRegistry {
 public:
  virtual ~IAttackSoundRegistry() = default;
  /// True when `unit` had not yet played `type` this frame, and records it.
  virtual bool Register(const Engine::Component* unit, std::string_view type) = 0;
};

class ICameraShake {
 public:
  virtual ~ICameraShake() = default;
  virtual void AddShake(Engine::Vector3 power, float frequency, float shakeTime) = 0;
};

class IAchievementCounters {
 public:
  virtual ~IAchievementCounters() = default;
  virtual void IncrementSuper() = 0;
  virtual void IncrementCharged() = 0;
  /// An enemy died of a player's attack, once per enemy; `isBuried`: it died in the ground.
  virtual void RecordKill(bool isBuried) { (void)isBuried; }
  /// A unit bound to a player slot took an attack.
  virtual void SetWasHit(bool value) { (void)value; }
};

/// The stage's obstacle manager as a super uses it: every obstacle takes the damage at once.
class IObstacleDamage {
 public:
  virtual ~IObstacleDamage() = default;
  virtual void DealDamageToAllObstaclesInstant(float damage, const Engine::Component* from) = 0;
};

/// The bowling bonus game's current throw, used by throws on a bonus level.
class IBowlingThrow {
 public:
  virtual ~IBowlingThrow() = default;
  virtual Engine::Vector3 throwVelocity() const = 0;
};

struct CombatServices {
  static void SpawnWithDelay(const Engine::Component* near, float delay, Engine::Vector3 position,
                             const std::shared_ptr<EffectSO>& effect, bool lookLeft);
  static Engine::GameObject* SpawnEffect(const Engine::Component* near, Engine::Vector3 position,
                                         const std::shared_ptr<EffectSO>& effect, bool lookLeft);
  /// The feedback registry: false when `type` already played for `dealer` in this frame;
  /// `DisableTheRest` blocks every other type for the rest of the frame.
  static bool Register(FeedbackType type, AttackDealer* dealer);
  /// Plays (type, variant) unless the registry refuses it for `dealer`.
  static void PlayFeedback(FeedbackType type, FeedbackTypeVariant variant, AttackDealer* dealer,
                           Engine::Gamepad* gamepad);
  /// Plays `clips` for `unit`, at most once per (unit, `type`) and frame; nothing for no clips.
  static void PlayAttackSound(ICombatUnit* unit, std::string_view type, const std::vector<CustomAudioClip>& clips);
  static void AddShake(const Engine::Component* near, Engine::Vector3 power, float frequency, float shakeTime);
  static void IncrementSuper(const Engine::Component* near);
  /// Every obstacle of the stage takes `damage` from `from` at once; nothing without a manager.
  static void DealDamageToAllObstaclesInstant(const Engine::Component* from, float damage);
  static void IncrementCharged(const Engine::Component* near);
  /// The bowling game's throw, or `fallback` without one.
  static Engine::Vector3 BowlingThrowVelocity(const Engine::Component* near, Engine::Vector3 fallback);

  /// Calls of `what` in the current world's log (about anyone with an empty `who`).
  static int Count(std::string_view what, std::string_view who = {});
  static void Reset();
};

}  // namespace Core
