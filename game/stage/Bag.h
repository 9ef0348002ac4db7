#pragma once
// A body bag that drops into the scene, slides along the ground and lets the enemy inside out,
// lying on the floor, before it blinks away. Its animator's events call the fall and the
// release; when an event never comes the bag goes on by itself after a time limit, so the bags
// event that waits for it never holds the stage for good.
#include <memory>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/EnumNames.h"
#include "game/fx/IBlinkable.h"

namespace Engine {
class Animator;
class ParticleSystem;
class SpriteRenderer;
}  // namespace Engine
namespace Core::Character {
class CharacterSO;
}

namespace Core {

enum class BagState { Idle = 0, Falling = 1, Walk = 2, Spawn = 3 };
ENGINE_ENUM_NAMES(BagState, {"Idle", 0}, {"Falling", 1}, {"Walk", 2}, {"Spawn", 3})

class Bag : public Engine::Component, public IBlinkable {
 public:
  ENGINE_CLONEABLE(Bag)
  /// Height below which a falling bag has landed.
  static constexpr float GroundY = -0.6f;
  /// Distance to the slide's end at which the release starts.
  static constexpr float ArriveDistance = 0.5f;
  /// Blinking of the emptied bag: frequencies and the wait before it starts.
  static constexpr float BlinkStartFrequency = 6, BlinkEndFrequency = 12, BlinkDelay = 2.5f;
  /// Longest wait for the animator's fall and release events before the bag goes on by itself.
  static constexpr float EventTimeout = 1.5f;

  // ---- scene values --------------------------------------------------------------------------
  Engine::Ref<Engine::Animator> animator;
  std::vector<Engine::Ref<Engine::SpriteRenderer>> visuals;
  float fallingSpeed = 9;
  float walkingSpeed = 4;
  /// The slide: its direction and its length.
  Engine::Vector3 walkingDir{2, 0, -4};
  /// Seconds the bags event waits before starting this bag.
  float delay = 0;
  Engine::Vector3 characterSpawnOffset{0, 0, 0.05f};
  std::shared_ptr<Character::CharacterSO> characterInBag;
  bool spawnBounceEffect = false;
  Engine::Ref<Engine::ParticleSystem> dustUnderBags;

  // ---- state ---------------------------------------------------------------------------------
  BagState currentState = BagState::Idle;
  Engine::Vector3 targetPos{};
  bool AnimationFinished = false;
  bool reachedTheGround = false;

  float Delay() const { return delay; }
  void StartBag();
  void StartFall();
  void StartSpawnCharacter();

  std::vector<Engine::SpriteRenderer*> GetVisuals() override;
  float GetDuration() override { return 1; }
  Engine::Component* BlinkableOwner() override { return this; }

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  void Land();
  /// Game time at which the awaited animator event counts as missed; negative while none is awaited.
  float eventDeadline_ = -1;
  bool started_ = false;
};

}  // namespace Core
