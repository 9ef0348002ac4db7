#pragma once
// A stage prop that reacts to players, enemies and hits (crates, barrels, food plates, throwable
// scenery, switches). Its activators on the same object decide when it reacts, its actions what
// happens; the prop itself carries its motion when knocked, thrown or dropped, its floor test, its
// reaction to the arena borders, its destruction effect and its blinking before it goes.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/loading/AssetHandle.h"
#include "engine/loading/AssetReference.h"
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/combat/ConstantSpeedInstance.h"
#include "game/combat/weapons/IItem.h"
#include "game/core/scenes/SceneEvent.h"
#include "game/fx/IBlinkable.h"
#include "game/fx/CustomAudioClip.h"

namespace Engine {
class Collider;
class Material;
class SpriteRenderer;
}  // namespace Engine
namespace Core::Character {
class Unit;
}

namespace Core {

class AttackDealer;
class Border;
class EffectSO;
class GrappleHandler;
class InteractiveAction;
class InteractiveActivators;
class Obstacle;

class InteractiveObject : public Engine::Component, public IItem, public IBlinkable {
 public:
  ENGINE_CLONEABLE(InteractiveObject)
  InteractiveObject() = default;
  /// Copies the fields, never the listeners of the original's events.
  InteractiveObject(const InteractiveObject& o);

  static constexpr float GroundY = 0.08f;
  /// How long a border waits for its prop to leave the picture before it gives up.
  static constexpr float BorderTimeout = 5;

  // ---- scene values --------------------------------------------------------------------------
  int floorCollisionsLayer = 8;
  float floorRaycastMinDistance = 0;
  Engine::Vector3 floorRaycastOffset{0, 0.2f, 0};
  Engine::Vector3 relativeEffectPos{0, 1, 0};
  std::shared_ptr<EffectSO> effect;
  Engine::AssetReference addressableEffect;
  CustomAudioClip SFX;
  bool borderCollisionRiseEvent = false;
  /// Raised with the border when the prop left the picture past it.
  SceneEventOf<AttackDealer> onBorderCollision;
  std::vector<Engine::Ref<Engine::SpriteRenderer>> visual;
  float blinkingDuration = 1;
  float timeToStartBlinking = 0;
  Engine::Ref<Engine::Collider> objCollider;
  bool canBeThrown = false;
  float gMultiplicator = 2;

  // ---- state ---------------------------------------------------------------------------------
  bool hasSpeed = false;
  ConstantSpeedInstance speedInstance;
  Engine::Vector3 collisionVector{};
  bool HardDestroy = false;
  bool gravityDrop = false;
  std::vector<InteractiveAction*> actions() const;
  std::vector<InteractiveActivators*> activators() const;
  Obstacle* obstacle() const;
  GrappleHandler* grappleHandler() const;
  Engine::Collider* ObjCollider() const;

  // ---- IItem ---------------------------------------------------------------------------------
  void SetEffectStrenght(float value) override;
  void SetEffectFrequency(float value) override;
  ItemEvent& onPickUp() override { return onPickUp_; }
  ItemEvent& onDrop() override { return onDrop_; }
  ItemEvent& onDestroy() override { return onDestroy_; }
  void SubscribeToItemManagerOnEneble() override;
  // IBlinkable: what blinks and for how long.
  std::vector<Engine::SpriteRenderer*> GetVisuals() override;
  float GetDuration() override { return blinkingDuration; }
  Engine::Component* BlinkableOwner() override { return this; }

  void Activated(Character::Unit* unit);
  void Activated() { Activated(static_cast<Character::Unit*>(nullptr)); }
  void Destroyed(AttackDealer* dealer);
  void Destroyed() { Destroyed(static_cast<AttackDealer*>(nullptr)); }
  void Deactive();
  /// Plays the turn-off sound, blinks the visuals, then runs `turningOff`.
  void BeforeTurningOff(std::function<void()> turningOff);
  void StartConstantSpeed(const ConstantSpeedInstance& speed, float duration);
  void StartDropSpeed();
  bool IsGrounded(Engine::Vector3& outPoint);
  void ResetAll(bool hard);
  void ResetMe() { borderCollisionRiseEvent = savedBorderRise_; }
  void ResetCollider();
  void SetBorderCollisionRiseEvent(bool v) { borderCollisionRiseEvent = v; }
  /// The prop is held in someone's grab.
  bool IsGrabbed() const;
  bool BorderRoutineRunning() const { return borderRoutine_.IsRunning(); }

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Update() override;
  void OnTriggerEnter(Engine::Collider* other) override { OnTriggerHandler(other); }
  void OnCollisionEnter(const Engine::Collision& c) override;
  /// The reaction to a collider entering the prop's trigger; subclasses can replace it.
  virtual void OnTriggerHandler(Engine::Collider* other);

 private:
  Engine::Routine StopSpeed(float duration);
  Engine::Routine WaitOffScreen(Engine::Ref<Border> border);
  void FinishDestroy(bool mirrored);
  Engine::Ref<Obstacle> obstacle_;
  Engine::Ref<GrappleHandler> grappleHandler_;
  Engine::Ref<Engine::SpriteRenderer> matRenderer_;
  ItemEvent onPickUp_, onDrop_, onDestroy_;
  bool savedBorderRise_ = false;
  Engine::RoutineHandle borderRoutine_;
  Engine::AssetHandle<EffectSO> effect_;
  bool effectRequested_ = false;
  /// Destroyed in this life; cleared when the prop is reset or comes back.
  bool destroyed_ = false;
};

}  // namespace Core
