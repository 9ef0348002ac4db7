#pragma once
// Attack modules that make an attack seen, heard and felt: pooled effects placed from the
// attacker or the victim, the critical hit's smash pop-up, feedback presets (at most once per
// kind, dealer and frame), sounds (at most once per module class, unit and frame), camera
// shakes and the victim's daze. Shared assets: nothing here keeps a user's state in the module.
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/routines/RoutineHandle.h"
#include "game/character/CharacterEnums.h"
#include "game/combat/AttackConfigModule.h"
#include "game/combat/FeedbackType.h"
#include "game/fx/CustomAudioClip.h"

namespace Core {
class EffectSO;
}

namespace Core::Attacks {

/// An effect spawned at a position derived from the user or the affected unit.
class SpawnVFX : public AttackConfigModule {
 public:
  enum class RelativeTo { User = 0, Affected = 1, World = 2, CameraCenterX = 3 };
  ENGINE_ENUM_NAMES_FRIEND(RelativeTo, {"User", 0}, {"Affected", 1}, {"World", 2}, {"CameraCenterX", 3})
  enum class EffectSpawnTime { OnAttackHit = 0, OnAttackStart = 1 };

  Core::AttackPos attackPos = Core::AttackPos::Head;
  RelativeTo relativeToY = RelativeTo::Affected;
  std::shared_ptr<EffectSO> effect;
  Engine::Vector3 offset;
  RelativeTo flipOffsetRelativeTo = RelativeTo::World;
  float delay = 0;
  bool useUserLooksLeft = false;

  bool AllowMultipleComponnents() const override { return true; }
  /// Spawns the effect from `user` onto `affected` (either may be none); false when nothing spawned.
  bool Spawn(ICombatUnit* user, ICombatUnit* affected) const;
  /// Where Spawn puts the effect; false when it would spawn nothing.
  bool SpawnPosition(ICombatUnit* user, ICombatUnit* affected, Engine::Vector3& outPosition) const;
  void VisitFields(Engine::FieldVisitor& v) override;
};

class EffectOnStart : public SpawnVFX, public IOnAttackStart {
 public:
  void OnAttackStart(ICombatUnit* attacker) override { Spawn(attacker, attacker); }
};
class EffectOnSetCollider : public SpawnVFX, public IOnSetCollider {
 public:
  void OnSetCollider(AttackDealer* attacker) override;
};
class EffectOnHit : public SpawnVFX, public IOnAttackHit {
 public:
  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override;
};
class EffectOnImmune : public SpawnVFX, public IOnImmuneHit {
 public:
  void OnImmuneHit(AttackDealer* attacker, ICombatUnit* victim) override;
};
/// An effect that no hook spawns; states look it up and spawn it themselves.
class EffectSpawnGeneric : public SpawnVFX {};
/// The crush effect of a critical window, which it then closes.
class CrushEffectOnSetCollider : public SpawnVFX, public IOnSetCollider {
 public:
  void OnSetCollider(AttackDealer* attacker) override;
};

/// The pop-up of a critical hit.
class CriticalSmashPopUp : public AttackConfigModule {
 public:
  enum class RelativeTo { User = 0, Affected = 1, World = 2 };
  ENGINE_ENUM_NAMES_FRIEND(RelativeTo, {"User", 0}, {"Affected", 1}, {"World", 2})
  enum class EffectSpawnTime { OnAttackHit = 0, OnAttackStart = 1 };

  Core::AttackPos attackPos = Core::AttackPos::Head;
  RelativeTo relativeToY = RelativeTo::Affected;
  std::shared_ptr<EffectSO> smashEffect;
  Engine::Vector3 offset;
  RelativeTo flipOffsetRelativeTo = RelativeTo::World;

  bool AllowMultipleComponnents() const override { return true; }
  bool Spawn(ICombatUnit* user, ICombatUnit* affected) const;
  void VisitFields(Engine::FieldVisitor& v) override;
};

/// On a critical hit of a normal attack: the pop-up, feedback, and the critical flag cleared
/// 0.1 s later.
class EffectOnCritical : public CriticalSmashPopUp, public IOnAttackHit {
 public:
  std::vector<FeedbackTypeObj> feedbackTypeObjs;
  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override;
  void PlayFeedback(AttackDealer* attacker, ICombatUnit* victim) const;
  void VisitFields(Engine::FieldVisitor& v) override;
};

/// Feedback presets for the dealer (and its player's gamepad).
class PlayFeelPreset : public AttackConfigModule {
 public:
  std::vector<FeedbackTypeObj> feedbackTypeObjs;
  void PlayFeedback(AttackDealer* attacker, ICombatUnit* victim) const;
  void VisitFields(Engine::FieldVisitor& v) override;
};

class PlayFeelPresetOnStart : public PlayFeelPreset, public IOnAttackStart {
 public:
  void OnAttackStart(ICombatUnit* attacker) override;
};
/// Plays `delay` s after the start unless the attack lands first. The pending routine is the
/// attacker's, so two users never cancel each other's.
class PlayFeelPresetOnStartDelayed : public PlayFeelPreset, public IOnAttackStart, public IOnAttackHit {
 public:
  float delay = 0;
  bool removeOnHit = false;
  void OnAttackStart(ICombatUnit* attacker) override;
  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override;
  /// The pending routine of `dealer`'s start, if any.
  Engine::RoutineHandle feedbackCoroutine(const AttackDealer* dealer) const;
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  mutable std::unordered_map<uint64_t, Engine::RoutineHandle> pending_;
};
class PlayFeelPresetOnSetColliderDelayed : public PlayFeelPreset, public IOnSetCollider {
 public:
  float delay = 0;
  void OnSetCollider(AttackDealer* attacker) override;
  void VisitFields(Engine::FieldVisitor& v) override;
};
class PlayFeelPresetOnHit : public PlayFeelPreset, public IOnAttackHit {
 public:
  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override { PlayFeedback(attacker, victim); }
};
class PlayFeelPresetOnEnd : public PlayFeelPreset, public IOnAttackEnd {
 public:
  void OnAttackEnd(ICombatUnit* attacker) override;
};
class PlayFeelPresetOnBounce : public PlayFeelPreset, public IOnBounce {
 public:
  bool playOnSpecifiedBounce = false;
  int specifiedBounce = 0;
  int maxBouncePlayed = 1;
  std::shared_ptr<EffectSO> crushEffect;
  void OnBounce(AttackDealer* attacker, ICombatUnit* victim, int currentBounce) override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

/// Clips played for a unit through the attack-sound player, once per module class and frame.
class PlaySound : public AttackConfigModule {
 public:
  std::vector<CustomAudioClip> audioClips;
  /// `type` names the calling module class.
  void Play(std::string_view type, ICombatUnit* unit) const { Play(type, unit, audioClips); }
  void Play(std::string_view type, ICombatUnit* unit, const std::vector<CustomAudioClip>& clips) const;
  void VisitFields(Engine::FieldVisitor& v) override;
};
class SoundOnStart : public PlaySound, public IOnAttackStart {
 public:
  void OnAttackStart(ICombatUnit* attacker) override;
};
class SoundOnSetCollider : public PlaySound, public IOnSetCollider {
 public:
  void OnSetCollider(AttackDealer* attacker) override;
};
/// Armoured victims answer with the metal clips.
class SoundOnHit : public PlaySound, public IOnAttackHit {
 public:
  std::vector<CustomAudioClip> alternativeMetaliczHitAudioClips;
  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

class ShakeCamera : public AttackConfigModule {
 public:
  float power = 0;
  float duration = 0;
  /// The camera shakes upwards by `power`, at 15 per second, for `duration` s.
  void Shake(const Engine::Component* near) const;
  void VisitFields(Engine::FieldVisitor& v) override;
};
class ShakeOnStart : public ShakeCamera, public IOnAttackStart {
 public:
  void OnAttackStart(ICombatUnit* attacker) override;
};
class ShakeOnHit : public ShakeCamera, public IOnAttackHit {
 public:
  void OnAttackHit(AttackDealer* attacker, ICombatUnit* victim) override;
};

class SpawnDazeEffect : public AttackConfigModule {
 public:
  /// The victim's dizzy flag.
  static void SpawnDizzyEffect(ICombatUnit* victim);
};
class DazeEffectOnHit : public SpawnDazeEffect, public IOnDizzyAttackHit {
 public:
  void OnDizzyAttackHit(ICombatUnit* victim) override { SpawnDizzyEffect(victim); }
};

}  // namespace Core::Attacks
