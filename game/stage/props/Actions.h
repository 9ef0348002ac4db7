/*
 * Declares prop actions that plug into InteractiveAction by overriding one form of Use. The event
 * and animation actions take the parameterless form, while the stats and critical-strike actions
 * take the acting unit. Activation calls both forms in turn, so an action answers through the one
 * it overrides. Work that outlasts the call is declared as a routine: Raise for the event, Animate
 * for the frames.
 */
#pragma once
// The small actions of interactive props: a scene event after a delay, healing and points, a
// critical-strike power-up, a sprite animation such as a case opening.
#include <memory>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "game/combat/weapons/IHealingAction.h"
#include "game/core/scenes/SceneEvent.h"
#include "game/stage/props/InteractiveBehaviour.h"

namespace Core {

class EventAction : public InteractiveAction {
 public:
  ENGINE_CLONEABLE(EventAction)
  float timeDelay = 0;
  SceneEvent use;
  void Use() override;
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  Engine::Routine Raise();
};

class StatsModificationAction : public InteractiveAction, public IHealingAction {
 public:
  ENGINE_CLONEABLE(StatsModificationAction)
  /// Percent of each hero's original hp.
  float ZezizHP = 0, VuzeDadHP = 0, VavaHP = 0, LiuVedadeHP = 0;
  int points = 0;
  // Reports ZezizHP alone; the other three percentages do not enter into this figure.
  float FoodHpPercent() const override { return ZezizHP; }
  void Use(Character::Unit* unit) override;
  using InteractiveAction::Use;
  void VisitFields(Engine::FieldVisitor& v) override;
};

// In C++ an override of one Use hides the base's other overloads, so the using declaration brings
// them back for callers that hold this type.
class AddCritPowerUp : public InteractiveAction {
 public:
  ENGINE_CLONEABLE(AddCritPowerUp)
  void Use(Character::Unit* unit) override;
  using InteractiveAction::Use;
};

class ItemAnimation : public InteractiveAction {
 public:
  ENGINE_CLONEABLE(ItemAnimation)
  ItemAnimation() = default;
  ItemAnimation(const ItemAnimation& o);

  Engine::Ref<Engine::SpriteRenderer> spriteRenderer;
  float time = 0.1f;
  bool timeIsTotal = false, loop = false, resetRotation = false;
  std::vector<std::shared_ptr<Engine::Sprite>> animationFrames;
  std::shared_ptr<Engine::Sprite> initialFrame;
  SceneEvent OnLastFrame;

  int frame = 0;
  Engine::RoutineHandle running;
  // Cast to int to match frame. With 5 frames the last valid index is 4; with none the count is 0
  // and no index is valid.
  int count() const { return static_cast<int>(animationFrames.size()); }

  void Use() override;
  using InteractiveAction::Use;
  void Reset(bool hard) override;
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  Engine::Routine Animate();
  bool started_ = false;
};

}  // namespace Core
