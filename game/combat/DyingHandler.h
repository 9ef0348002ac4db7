#pragma once
// Carries a character from its killing blow to its removal: the start of dying (sound, release
// from grabs, the dying-enemies books), what is left behind (a corpse, a blinking fade-out or the
// unit itself), the after-death step, and the die and decommission callbacks. One handler per
// spawned unit; it sits on a child object of the unit, so a unit reused from its pool starts a
// new life of its handler when it wakes again.
#include <cstdint>

#include "engine/core/Multicast.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/character/IUnit.h"
#include "game/character/Unit.h"
#include "game/combat/IDyingHandler.h"

namespace Engine {
class World;
}
namespace Core::Character {
class Unit;
}

namespace Core {

class DyingHandler : public Engine::Component, public IDyingHandler, public Character::IUnitSubordinate {
 public:
  using HandlerCallback = Engine::Callback<DyingHandler*>;

  /// Raised when dying starts, and when the after-death step runs.
  Engine::Multicast<Character::Unit*> OnUnitStartedDying;
  Engine::Multicast<Character::Unit*> OnUnitDied;

  /// Makes a handler of type `T` on an object of its own in `world`, ready to be handed to the
  /// unit's first Init; Bind then puts it under the unit.
  template <class T>
  static T* Create(Engine::World& world);
  /// Takes `unit` as its own (under its object), with the die and decommission callbacks.
  void Bind(Character::Unit* unit, HandlerCallback onCharacterDie, HandlerCallback onDecommission);

  void OnDieSubscribe(HandlerCallback callback) { onCharacterDieAction.Add(std::move(callback)); }
  void OnDieUnsubscribe(const HandlerCallback& callback) { onCharacterDieAction.Remove(callback); }
  void OnDecommissionSubscribe(HandlerCallback callback) { onDecommissionAction.Add(std::move(callback)); }
  void OnDecommissionUnsubscribe(const HandlerCallback& callback) { onDecommissionAction.Remove(callback); }

  Character::IUnit* UnitSuperior() const override;
  Character::Unit* unit() const { return unit_.Get(); }

  bool IsDying() const override { return isDying; }
  void SetIsDying(bool value) { isDying = value; }
  void StartDying(float eventDelay) override;
  void Die() override;
  void AfterDie() override;
  virtual void Decommission();
  /// Whether this unit may leave a corpse copy where it lies.
  bool CanLeaveBody() const;

  /// Counts the unit's lives on this handler: one more each time the unit wakes again.
  uint32_t Life() const { return life_; }
  bool isDecommissed = false;

 protected:
  void OnEnable() override { ++life_; }
  /// Runs the die callbacks (players: once per death).
  void CallDie();

  Engine::Multicast<DyingHandler*> onCharacterDieAction;
  Engine::Multicast<DyingHandler*> onDecommissionAction;
  Engine::Ref<Character::Unit> unit_;
  bool isDying = false;
  uint32_t life_ = 0;
  uint32_t dieReportedLife_ = 0;
};

class EnemyDyingHandler : public DyingHandler {
 public:
  ENGINE_CLONEABLE(EnemyDyingHandler)
  /// Raised when a dead enemy starts to blink out.
  Engine::Multicast<Character::Unit*> OnStartedBlinking;
  void OnStartedBlinkingSubscribe(Engine::Callback<Character::Unit*> cb) { OnStartedBlinking.Add(std::move(cb)); }
  void OnStartedBlinkingUnsubscribe(const Engine::Callback<Character::Unit*>& cb) { OnStartedBlinking.Remove(cb); }

  void StartDying(float eventDelay) override;
  void Die() override;
  void AfterDie() override;
};

class PlayerDyingHandler : public DyingHandler {
 public:
  ENGINE_CLONEABLE(PlayerDyingHandler)
  /// Game time of the unit's spawn (the handler's binding), for the play-time statistic.
  float startTime = 0;

  void AfterDie() override;
  void Decommission() override;
  /// The base after-death step and the stats reset, once per death.
  void FinishDeath();
  /// The after-death delay has run out.
  void OnAfterDieDelay() {
    afterDie_ = {};
    FinishDeath();
  }

 private:
  Engine::RoutineHandle afterDie_;
  /// Runs the after-death delay: the effect manager, which outlives the unit's children.
  Engine::Ref<Engine::Component> afterDieHost_;
  bool finishing_ = false;
};

}  // namespace Core

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

template <class T>
T* Core::DyingHandler::Create(Engine::World& world) {
  return world.CreateGameObject("DyingHandler")->AddComponent<T>();
}
