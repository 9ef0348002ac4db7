/*
 * Implements the unit interface without a real character: queries answer from public fields that a
 * test sets, and commands mostly just log their arguments. The two sides are not linked, so a
 * logged hit does not turn on `showsHit` and a logged motion does not move the object; the test
 * sets such state itself. Two calls do have an effect that can be read back: a received attack
 * becomes the current record, and a controller move shifts the transform. The builders supply the
 * fighter with its hitbox and an attack to give its dealer.
 */
#pragma once
// Shared builders for combat tests and benchmarks: a stand-in fighter that records the motions
// handed to it, and a hitbox object with its trigger box on the hitbox layer.
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/testing/TestWorld.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/ConstantSpeedInstance.h"
#include "game/combat/ICombatUnit.h"

namespace CombatTesting {

class FakeFighter : public Engine::Component, public Core::ICombatUnit {
 public:
  std::string UnitName() const override { return gameObject()->name(); }
  Engine::Vector3 UnitPosition() const override { return transform()->position(); }
  Engine::Component* UnitComponent() override { return this; }
  float VisualDirectionX() const override { return facing; }
  bool ShowsHit() const override { return showsHit; }
  bool Grabbed() const override { return grabbed; }
  bool IsSoftImmune() const override { return softImmune; }
  bool InAttackState() const override { return inAttack; }
  bool InStandUpState() const override { return standingUp; }
  float DistanceToGround() const override { return groundDistance; }
  Engine::Vector3 VelocityVector() const override { return velocity; }
  void StartConstantSpeed(const Core::ConstantSpeedInstance& m, bool now) override {
    // Both lists grow together, so entry i of `startedImmediately` belongs to entry i of
    // `motions`.
    motions.push_back(m);
    startedImmediately.push_back(now);
  }
  // Keeps the last value only, unlike the logged calls.
  void SetCurrentBoundsInteraction(Core::BoundsInteraction b) override { bounds = b; }
  void BreakFreeOfGrab() override { ++grabBreaks; }
  // With the controller off it returns false and leaves the position alone. Otherwise the whole
  // step is applied with no collision test: from x 1, a step of 0.5 ends at 1.5 even inside a
  // wall.
  bool MoveController(Engine::Vector3 d) override {
    if (!controllerOn) return false;
    transform()->SetPosition(transform()->position() + d);
    return true;
  }
  // Null until the first attack is received. The pointer is borrowed, and the next received attack
  // may free the record behind it.
  const Core::AttackInstance* EnemyAttackInstance() const override { return received.get(); }
  Core::AttackDealer* MyAttackDealer() const override { return dealer; }
  // Only logs the time; `softImmune` stays as the test set it.
  void SetImmune(float time) override { immuneCalls.push_back(time); }
  void SustainMotion(bool) override { ++sustains; }
  bool LastAttackLanded() const override { return landed; }
  void ReceiveAttack(std::shared_ptr<Core::AttackInstance> record) override { received = std::move(record); }
  void SetHit(const Core::AttackConfig* c, float minHitResetTime, bool sync, bool soft) override {
    // The config is kept as a bare pointer, so the test must hold its own shared pointer for as
    // long as it reads `config` from the log.
    hits.push_back({c, minHitResetTime, sync, soft});
  }
  struct HitCall {
    const Core::AttackConfig* config;
    float minHitResetTime;
    bool sync, soft;
  };

  float facing = 1;
  bool showsHit = false, grabbed = false, softImmune = false, inAttack = false, standingUp = false;
  bool controllerOn = true;
  float groundDistance = 0;
  Engine::Vector3 velocity;
  std::vector<Core::ConstantSpeedInstance> motions;
  std::vector<bool> startedImmediately;
  Core::BoundsInteraction bounds = Core::BoundsInteraction::none;
  int grabBreaks = 0;
  std::shared_ptr<Core::AttackInstance> received;
  // Filled in by `MakeFighter`; a fighter added to an object by hand has none until the test sets
  // it.
  Core::AttackDealer* dealer = nullptr;
  std::vector<float> immuneCalls;
  int sustains = 0;
  bool landed = false;
  std::vector<HitCall> hits;
};

/// A fighter at `pos` with its hitbox child: a trigger box on the hitbox layer.
inline FakeFighter* MakeFighter(Engine::Testing::TestWorld& tw, const std::string& name, Engine::Vector3 pos) {
  auto* go = tw.Create(name);
  go->transform()->SetPosition(pos);
  auto* f = go->AddComponent<FakeFighter>();
  // The hitbox is a child object, so it follows the fighter when `MoveController` or a test moves
  // it.
  auto* hit = tw.Create(name + "Hitbox", go->transform());
  hit->SetLayer(Core::AttackDealer::HitboxLayer);
  auto* box = hit->AddComponent<Engine::BoxCollider>();
  // A trigger reports overlaps without pushing bodies apart, so fighters can stand within each
  // other's reach.
  box->SetTrigger(true);
  f->dealer = hit->AddComponent<Core::AttackDealer>();
  // The dealer is told which collider is its own, and the fighter which dealer; without these
  // links `MyAttackDealer` would return null and the dealer would lack its box.
  f->dealer->AttackCollider = box;
  return f;
}

/// A valid run-time attack with one trigger and the given damage.
inline std::shared_ptr<Core::AttackConfig> MakeAttack(float damage = 10,
                                                      Core::HitTrigger t = {Core::HitTrigger::HitSelect::DefaultHit,
                                                                            Core::HitTrigger::HitVariant::Variant1}) {
  auto cfg = Core::AttackConfig::DullAttack(t);
  // The trigger goes in through the factory and the damage is written afterwards: `MakeAttack(3)`
  // gives damage 3 with the default hit, variant 1.
  cfg->CoreModule()->damage = damage;
  return cfg;
}

}  // namespace CombatTesting
