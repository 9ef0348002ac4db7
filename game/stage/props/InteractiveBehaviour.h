#pragma once
// The companions of an interactive prop: activators decide when it reacts (a button press, a
// walk-in, enough damage), actions what happens when it is activated or destroyed. Both switch
// each other on and off around a use, and both go back to their authored switches on reset.
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/FieldVisitor.h"

namespace Engine {
class Animator;
class Collider;
struct Collision;
}  // namespace Engine
namespace Core::Character {
class Unit;
}

namespace Core {

class AttackDealer;
class InteractiveObject;

class InteractiveBehaviour : public Engine::Component {
 public:
  /// Changes another behaviour's `Active` before or after a use.
  struct BehaviourSwitch {
    Engine::Ref<InteractiveBehaviour> target;
    bool switchBefore = false, valueBefore = false, switchAfter = false, valueAfter = false;
    void Switch(bool after) const;
    void VisitFields(Engine::FieldVisitor& v);
  };
  struct SimpleBehaviourSwitch {
    Engine::Ref<InteractiveBehaviour> target;
    bool value = false;
    void Switch() const;
    void VisitFields(Engine::FieldVisitor& v);
  };

  bool Active() const { return active_; }
  void SetActive(bool v) { active_ = v; }

  /// Back to the switches the behaviour woke with; `hard` also refills what a use spent.
  virtual void Reset(bool hard);

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void OnDisable() override { Reset(true); }
  bool WantsFrameCallbacks() const override { return false; }
  /// The prop on the same object.
  InteractiveObject* Obj() const;

 private:
  bool active_ = true;
  bool savedActive_ = true;
  Engine::Ref<InteractiveObject> obj_;
};

class InteractiveActivators : public InteractiveBehaviour {
 public:
  Engine::Ref<Engine::Animator> animator;
  std::string animatorStartTriggerName = "Start";
  std::vector<BehaviourSwitch> switchBehavioursOnUse;

  /// A collider entered the prop's trigger; `dealer` is its hitbox (active or not), if any.
  virtual void OnTrigger(Engine::Collider* other, AttackDealer* dealer) { (void)other, (void)dealer; }
  virtual void OnCollision(const Engine::Collision& collision) { (void)collision; }
  void UseBefore();
  void UseAfter();

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  /// Players need `useOnPlayer`, any other unit `useOnEnemy`.
  static bool Allowed(const Character::Unit& unit, bool useOnPlayer, bool useOnEnemy);
};

class InteractiveAction : public InteractiveBehaviour {
 public:
  bool useOnActivate = false;
  bool requireUserOnActivate = false;
  bool useOnDestroy = false;
  bool requireUserOnDestroy = false;

  /// The prop was activated (by `unit`, when one is given).
  virtual void Activated(Character::Unit* unit);
  /// The prop was destroyed (by `dealer`, when one is given).
  virtual void Destroyed(AttackDealer* dealer);
  void Activated() { Activated(static_cast<Character::Unit*>(nullptr)); }
  void Destroyed() { Destroyed(static_cast<AttackDealer*>(nullptr)); }
  virtual void Use() {}
  virtual void Use(Character::Unit* unit) { (void)unit; }
  virtual void Use(AttackDealer* dealer) { (void)dealer; }

  void Reset(bool hard) override;
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;

 private:
  bool saved_[4] = {};
};

}  // namespace Core
