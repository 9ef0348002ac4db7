#pragma once
// What the attack and hit states ask of the effects, sounds and feedback managers. Those
// managers provide one implementation in their world's service registry while they exist;
// without one nothing plays, nothing spawns and nothing is reported spawned.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/math/Vector3.h"
#include "engine/scene/Transform.h"
#include "game/character/CharacterEnums.h"
#include "game/combat/CoreModule.h"
#include "game/core/types/Pointer.h"

namespace Engine {
class Component;
class GameObject;
}  // namespace Engine

namespace Core {
class AttackConfig;
}

namespace Core::Character {

class IUnit;

/// Which sound of an attack plays (the attack-sound player keeps one per unit, type and frame).
enum class AttackSoundType { SoundOnStart = 0, SoundOnHit = 1 };

class IHitStateServices {
 public:
  virtual ~IHitStateServices() = default;
  /// The attack-sound table's start or hit clips for (audio type, attack type), played by the
  /// attack-sound player for `unit`.
  virtual void PlayAttackSound(IUnit* unit, AttackSoundType type, CharacterAudioType audio, AttackType attack) = 0;
  /// A sound module's own clips, for `unit`.
  virtual void PlayModuleSound(IUnit* unit, AttackSoundType type) = 0;
  /// The feedback manager's on-hit feedback.
  virtual void OnHitFeedback(const Core::AttackConfig& config, IUnit* attacker, IUnit* victim) = 0;
  /// A ground-bounce effect beside `unit`; true when one was spawned.
  virtual bool SpawnBounceEffect(IUnit& unit, float offsetX) = 0;
  /// An effect of `effectType` at `position`, ending once `endWhen` holds (and then its own
  /// duration later with `includeDuration`); the spawned object (owned by the effect pool, valid
  /// for this frame) or none.
  virtual Engine::GameObject* SpawnEffect(const std::string& effectType, Engine::Vector3 position, bool lookLeft,
                                          std::function<bool()> endWhen, bool startActive,
                                          bool includeDuration) = 0;
  /// The same, started active, at a point read again each frame while its target lives.
  virtual Engine::GameObject* SpawnFollowingEffect(const std::string& effectType,
                                                   const Core::Pointer<Engine::Transform, Engine::Vector3>& position,
                                                   bool lookLeft, std::function<bool()> endWhen, bool includeDuration) {
    return SpawnEffect(effectType, position.Value(), lookLeft, std::move(endWhen), true, includeDuration);
  }
  /// Pauses or resumes the particles of a spawned effect.
  virtual void SetEffectParticlesPaused(Engine::GameObject* effect, bool paused) = 0;
  /// The attack's generic effect-spawn module spawns its effect from `user` onto `affected`.
  virtual void SpawnGenericEffect(const Core::AttackConfig& config, IUnit* user, IUnit* affected) = 0;
  /// Stops every running feedback of this type.
  virtual void StopFeedback(const std::string& feedbackType) = 0;
  /// Stops the custom sound of an effect asset, fading it out over `fadeTime` seconds.
  virtual void StopEffectSound(const std::string& effectType, float fadeTime) = 0;
  /// The first arena border on the camera facing against the unit's motion takes the unit's
  /// collision (a slid victim reaching the border).
  virtual void HitArenaBorder(IUnit& unit, bool movingRight) = 0;
  /// The string-wrap effect among the unit's children, when it has one, runs again at
  /// `simSpeed` after `delay` seconds.
  virtual void RestartStringWrap(IUnit& unit, float delay, float simSpeed) = 0;
  /// The object that runs effect routines (the effect manager's); none: the unit runs them.
  virtual Engine::Component* EffectHost() const = 0;
  /// The effect manager pushes `target` away from `from` for `time` s (zero velocity: the push's
  /// default speed), immune meanwhile when `immune`.
  virtual void PushUnit(IUnit& /*from*/, IUnit& /*target*/, float /*time*/, bool /*immune*/, Engine::Vector3 /*velocity*/) {}
};

/// The calls the states make of the service: every call goes through here, is kept in a short
/// log of the world it was made in (newest last) so a headless run can tell what was asked for,
/// and is passed on to that world's service when there is one. The world is the unit's; calls
/// without a unit use the current world's.
struct HitStateServices {
  static void PlayAttackSound(IUnit* unit, AttackSoundType type, CharacterAudioType audio, AttackType attack);
  static void PlayModuleSound(IUnit* unit, AttackSoundType type);
  static void OnHitFeedback(const Core::AttackConfig& config, IUnit* attacker, IUnit* victim);
  static bool SpawnBounceEffect(IUnit& unit, float offsetX);
  static Engine::GameObject* SpawnEffect(const std::string& effectType, Engine::Vector3 position, bool lookLeft,
                                         std::function<bool()> endWhen, bool startActive, bool includeDuration);
  static Engine::GameObject* SpawnFollowingEffect(const std::string& effectType,
                                                  const Core::Pointer<Engine::Transform, Engine::Vector3>& position,
                                                  bool lookLeft, std::function<bool()> endWhen, bool includeDuration);
  static void SetEffectParticlesPaused(Engine::GameObject* effect, bool paused);
  static void SpawnGenericEffect(const Core::AttackConfig& config, IUnit* user, IUnit* affected);
  static void StopFeedback(const std::string& feedbackType);
  static void StopEffectSound(const std::string& effectType, float fadeTime);
  static void HitArenaBorder(IUnit& unit, bool movingRight);
  static void RestartStringWrap(IUnit& unit, float delay, float simSpeed);
  static Engine::Component* EffectHost();
  static void PushUnit(IUnit& from, IUnit& target, float time, bool immune, Engine::Vector3 velocity);

  /// Calls of `what` in the current world's log (all of them with an empty `unit`).
  static int Count(std::string_view what, std::string_view unit = {});
  /// Empties the current world's log.
  static void Reset();
};

/// The attack-sound table's start or hit clips of `config`'s attack type and `audioOf`'s audio
/// type, played for `player` (recorded like every call above).
void PlayAttackTableSound(IUnit* player, AttackSoundType type, const IUnit* audioOf, const Core::AttackConfig& config);

/// Effect and feedback names the hit states use.
struct HitStateEffects {
  static constexpr const char* Freeze = "Zeziz_A_30_Super_Freeze";
  static constexpr const char* Daze = "DazeEffect";
  static constexpr const char* HurricaneFeedback = "SuperZeziz_A_31_OnHit";
};

}  // namespace Core::Character
