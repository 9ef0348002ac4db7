#pragma once
// An action-list AI: an ordered list of actions, each with a start test, a body, an end test
// and an end step; the first action whose start test holds runs until its end test holds.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "game/ai/IAIController.h"
#include "game/character/MoveType.h"

namespace Core::Character {
class Unit;
}

namespace Core {

class SimpleAIController;

class AIv2 : public IAIController {
 public:
  class AIAction {
   public:
    using Test = std::function<bool()>;
    using Step = std::function<void()>;
    /// `duration` is both the cool-down before the action may start again and the longest it
    /// runs: the stored start test also needs `duration` passed since the last start, and the
    /// stored end test also holds once it has passed.
    AIAction(Test shouldDo, Step doStep, Test endCondition, Step endAction, float duration,
             std::string name = "no name");
    AIAction(const AIAction&) = delete;
    AIAction& operator=(const AIAction&) = delete;
    Test ShouldDo;
    Step Do;
    Test EndCondition;
    Step EndAction;
    std::string Name;
    float lastInvokeTime = -1111;
    float duration;
    /// `Name`, two blanks and the object's default text.
    std::string ToString() const;
  };

  /// Facts the actions decide on, refreshed in turns with every other gatherer of the world.
  class InfoGatgerer {
   public:
    explicit InfoGatgerer(Core::Character::Unit* unit);
    Engine::Transform* Target() const { return target_.Get(); }
    Engine::Vector3 DistanceToTarget{1e7f, 1e7f, 1e7f};
    int AlliesNearbyTarget = 0;
    bool TookDamageRecently = false;
    float LastActionTime = 0;
    float Agression = 0;
    std::pair<float, float> currentSection{0, 0};

    /// The staggered refresh, called every frame.
    void Gather();
    /// Time of the last refresh of any gatherer of the world (the class-wide clock).
    static float& lastTrigTime(const Engine::Component* near);

   private:
    Engine::Ref<Core::Character::Unit> unit_;
    Engine::Ref<Engine::Transform> target_;
    float lastCheckHP = 0;
    float lastCheckHPTimer = -1;
    bool waitForOtherGatherersBeforeNextTirgger = false;
  };

  /// Keeps the controller and its unit, makes the gatherer and the idle action.
  virtual void Init(SimpleAIController* controller);
  void Evaluate() override;
  void Decide() override {}

  // ---- what actions use --------------------------------------------------------------
  bool AttackStarted() const;
  bool IsMoving() const;
  bool TriesMoving() const;
  bool LooksAtTarget() const;
  bool ActionHappened(const AIAction* action, float seconds) const;
  float TimeSinceHappened(const AIAction* action) const;
  void AttackA();
  void AttackB();
  void Attack(Core::Character::MoveType moveType);
  void Block();
  void Taunt();
  void Jump();
  void MoveDir(Engine::Vector2 direction);
  void Rotate();
  void KeepOffset(Engine::Vector2 offset, Engine::Vector2 errorMargin);
  void MoveToTarget();
  bool IsInNearTarget(float x, float z) const;
  bool IsInX(float min, float max) const;
  float DistanceToBounds() const;

  SimpleAIController* aIController = nullptr;
  Engine::Ref<Core::Character::Unit> unit;
  std::unique_ptr<InfoGatgerer> info;
  std::vector<std::unique_ptr<AIAction>> actions;
  AIAction* currenAction = nullptr;
  std::unique_ptr<AIAction> nullAction;

 private:
  void StartAction(AIAction* action);
  float ClampToSection(float x) const;
};

}  // namespace Core
