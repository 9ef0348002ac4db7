#pragma once
// The scene's pooled visual effects: an effect is named by its asset (the accessor of a group of
// variants) or by the asset's class; a random variant is taken from its pool, placed with its
// offset mirrored by the facing, flipped, given its sound, and handed back after its duration or
// when the caller's condition holds. Chase sections carry marked effects with the ground. The
// manager also pushes units away from each other, holds the blinking and corpse controllers,
// and serves the attack and hit states' effect and feedback calls, and combat's immune hits, in
// its world's registry.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Random.h"
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "game/character/HitStateServices.h"
#include "game/combat/CombatFeedback.h"
#include "game/combat/CombatServices.h"
#include "game/core/Singleton.h"
#include "game/core/types/Pointer.h"
#include "game/fx/BlinkingController.h"
#include "game/fx/BodiesController.h"
#include "game/fx/EffectSO.h"
#include "game/fx/ImmuneEffectPlayer.h"
#include "game/fx/StageEffectServices.h"

namespace Engine {
struct ClassInfo;
class GameObject;
class Transform;
}  // namespace Engine

namespace Core {

namespace Character {
class Unit;
}
class GrappleHandler;

/// A wait condition; an empty one means none.
using WaitUntil = std::function<bool()>;

class EffectManager : public Singleton<EffectManager>,
                      public IEffectService,
                      public Character::IHitStateServices,
                      public IBlinkingService,
                      public IBodiesService,
                      public ICombatFeedbackHandler {
 public:
  ENGINE_CLONEABLE(EffectManager)
  EffectManager();
  EffectManager(const EffectManager& o);
  ~EffectManager() override;

  /// Class to every registered asset of exactly that class, in registry order (the manager's
  /// own, so two worlds never share their tables).
  std::map<std::type_index, std::vector<std::shared_ptr<EffectSO>>> effectsSOsOLD;
  /// Accessor to its variants, in registry order.
  std::unordered_map<EffectSO*, std::vector<std::shared_ptr<EffectSO>>> effectsSOs;
  std::map<std::type_index, std::shared_ptr<EffectSO>>& TypeToAccessor() { return typeToAccessor_; }
  void SetTypeToAccessor(std::map<std::type_index, std::shared_ptr<EffectSO>> v) { typeToAccessor_ = std::move(v); }
  /// Picks the variants: seeded from the world's seed when the manager wakes, and apart from the
  /// world's stream so effects never shift the rolls of play.
  Engine::Rng random;
  /// The tables are built (until then every spawn yields nothing).
  bool IsReady() const { return ready_; }

  Engine::GameObject* SpawnEffect(Engine::Vector3 position, EffectSO* accessor, bool lookLeft, WaitUntil wait = {},
                                  bool startActive = true);
  Engine::GameObject* SpawnEffect(Engine::Vector3 position, std::type_index effectType, bool lookLeft,
                                  WaitUntil wait = {}, bool startActive = true);
  Engine::GameObject* SpawnEffect(const Pointer<Engine::Transform, Engine::Vector3>& position, EffectSO* accessor,
                                  bool lookLeft, WaitUntil wait, bool includeDuration, bool startActive);
  Engine::GameObject* SpawnEffect(const Pointer<Engine::Transform, Engine::Vector3>& position,
                                  std::type_index effectType, bool lookLeft, WaitUntil wait, bool includeDuration);
  /// By class name ("Core.DazeEffect" or "DazeEffect"); with `includeDuration` it stays its own
  /// duration after `wait` holds.
  Engine::GameObject* SpawnEffectByName(Engine::Vector3 position, const std::string& className, bool lookLeft,
                                        WaitUntil wait, bool startActive, bool includeDuration = false);
  void SpawnWithDelay(float delay, Engine::Vector3 position, std::shared_ptr<EffectSO> accessor, bool lookLeft,
                      WaitUntil wait);
  template <class T>
  Engine::GameObject* SpawnEffect(Engine::Vector3 position, bool lookLeft, WaitUntil wait = {}, bool startActive = true) {
    return SpawnEffect(position, std::type_index(typeid(T)), lookLeft, std::move(wait), startActive);
  }
  /// A random asset of exactly that class; none (logged) when there is none.
  std::shared_ptr<EffectSO> GetEffectResources(std::type_index effectType);
  const std::vector<std::shared_ptr<EffectSO>>* GetEffectsResources(std::type_index effectedType);

  /// The knock-back of `defender` away from `attacker`; the caller starts it where it likes.
  static Engine::Routine PushUnit(Engine::Ref<Engine::Component> attacker, Engine::Ref<Engine::Component> defender,
                                  float duration, bool setImmune, Engine::Vector3 velocity);
  void PushBackItself(Character::Unit* unit, Character::Unit* attacker);
  /// A player who broke free throws its former holders off; nothing without a player slot.
  static void PushBackEnemies(Character::Unit* unit, const std::vector<GrappleHandler*>& enemies);
  /// A player who lost a life pushes every enemy that can be pushed, then every held player is
  /// let go; nothing without a player slot.
  static void PushBackEnemies(Character::Unit* unit);
  void PushBackEnemiesAndBurn(Character::Unit* unit, const std::vector<Character::Unit*>* enemies);

  BlinkingController& blinkingManager() { return *blinking_; }
  BodiesController& bodiesController() { return *bodies_; }
  ImmuneEffectPlayer& ImmuneEffect() { return immuneEffect_; }

  // ---- IEffectService ---------------------------------------------------------------------
  void SpawnWithDelay(float delay, Engine::Vector3 position, const std::shared_ptr<EffectSO>& effect,
                      bool lookLeft) override;
  Engine::GameObject* SpawnEffect(Engine::Vector3 position, const std::shared_ptr<EffectSO>& effect, bool lookLeft,
                                  bool startActive) override;
  // ---- IHitStateServices ------------------------------------------------------------------
  void PlayAttackSound(Character::IUnit* unit, Character::AttackSoundType type, CharacterAudioType audio,
                       AttackType attack) override;
  void PlayModuleSound(Character::IUnit*, Character::AttackSoundType) override {}
  void OnHitFeedback(const AttackConfig& config, Character::IUnit* attacker, Character::IUnit* victim) override;
  bool SpawnBounceEffect(Character::IUnit& unit, float offsetX) override;
  Engine::GameObject* SpawnEffect(const std::string& effectType, Engine::Vector3 position, bool lookLeft,
                                  std::function<bool()> endWhen, bool startActive, bool includeDuration) override;
  Engine::GameObject* SpawnFollowingEffect(const std::string& effectType,
                                           const Pointer<Engine::Transform, Engine::Vector3>& position, bool lookLeft,
                                           std::function<bool()> endWhen, bool includeDuration) override;
  void SetEffectParticlesPaused(Engine::GameObject* effect, bool paused) override;
  void SpawnGenericEffect(const AttackConfig& config, Character::IUnit* user, Character::IUnit* affected) override;
  void StopFeedback(const std::string& feedbackType) override;
  void StopEffectSound(const std::string& effectType, float fadeTime) override;
  void HitArenaBorder(Character::IUnit&, bool) override {}
  void RestartStringWrap(Character::IUnit&, float, float) override {}
  Engine::Component* EffectHost() const override { return const_cast<EffectManager*>(this); }
  void PushUnit(Character::IUnit& from, Character::IUnit& target, float time, bool immune,
                Engine::Vector3 velocity) override;
  // ---- IBlinkingService, IBodiesService ---------------------------------------------------
  BlinkingController* StageBlinking() override { return blinking_.get(); }
  BodiesController* StageBodies() override { return bodies_.get(); }
  // ---- ICombatFeedbackHandler ------------------------------------------------------------
  void ActivateImmuneEffect(AttackDealer*, ICombatUnit* victim) override { immuneEffect_.Activate(victim); }

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  Engine::Routine Init();
  void InitEffectsSO(const std::vector<std::shared_ptr<Engine::DataAsset>>& data);
  Engine::GameObject* Spawn(Engine::Vector3 position, EffectSO* accessor, bool lookLeft, WaitUntil wait,
                            bool includeDuration, bool startActive);
  void Flip(Engine::GameObject* obj, bool lookLeft);
  Engine::Routine DelayedEffectSpawn(float delay, Engine::Vector3 position, std::shared_ptr<EffectSO> accessor,
                                     bool lookLeft, WaitUntil wait);
  static Engine::Routine TurnoffEffect(Engine::Ref<Engine::GameObject> obj, WaitUntil waitUntil, float duration,
                                       bool includeDuration);
  static Engine::Routine MoveWithGround(Engine::Ref<Engine::Transform> t);
  /// An effect class by its registered name, with or without the "Core." prefix.
  static const Engine::ClassInfo* EffectClass(const std::string& className);
  Engine::Routine Follow(Engine::Ref<Engine::GameObject> obj, Pointer<Engine::Transform, Engine::Vector3> point,
                         Engine::Vector3 offset, uint64_t gen);
  std::string StageName() const;
  bool IsSecretLevelOne() const;

  std::map<std::type_index, std::shared_ptr<EffectSO>> typeToAccessor_;
  std::unique_ptr<BlinkingController> blinking_;
  std::unique_ptr<BodiesController> bodies_;
  ImmuneEffectPlayer immuneEffect_{this};
  bool ready_ = false;
  // The effects that follow a point, each under the spawn that set it going.
  std::unordered_map<const Engine::GameObject*, uint64_t> following_;
  uint64_t followGen_ = 0;
};

}  // namespace Core
