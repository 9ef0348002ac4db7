#pragma once
// Background and foreground layers that slide against the camera to give the stage depth: a
// layer moves by the camera's travel since the stage started, scaled by its virtual distance,
// and optionally by the camera's height. A tiled layer also moves its strip of tiles ahead of
// the camera so it never ends, and can scroll by itself at one speed shared by every tiled layer.
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/character/CharacterServices.h"

namespace Engine {
class Transform;
}

namespace Core {

class Parallax : public Engine::Component {
 public:
  ENGINE_CLONEABLE(Parallax)
  /// Stage-start order of the layers' start step.
  static constexpr int StartOrder = 100;
  /// Seconds between the stage start and the layer following the camera.
  static constexpr float StartDelay = 0.3f;

  // ---- scene values --------------------------------------------------------------------------
  int startOrder = 0;
  float focalPoint = 0;
  float axisXMultiplier = 1;
  float axisYMultiplier = 1;
  /// Distance right of the camera's start where the layer sits at its placed position.
  float SectionBegin = 0;
  /// Camera left-edge x past which the layer rests at its placed position for good.
  float DisableOnCameraReachThisDistance = 1000;
  /// 10 moves with the world, 0 slides by the camera's whole travel, 20 travels with the camera.
  float virtualDistance = 10;
  bool vertical = false;
  bool horizontal = true;

  // ---- state ---------------------------------------------------------------------------------
  Engine::Ref<Engine::Transform> myCamera;
  float parallaxMultiplier = 0;
  bool started = false;
  Engine::Vector3 camStartPos{};
  Engine::Vector3 pivotStartPos{};
  Engine::Vector3 defaultPosition{};

  /// Recomputes the multiplier from the virtual distance (after editing the values).
  virtual void OnValidate();
  /// The stage-start step: takes the camera and starts following it 0.3 s later.
  void StageStart();
  /// Places the layer for the camera's position now.
  void PositionStep();

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void LateUpdate() override { PositionStep(); }

 private:
  void TryRegister();
  Engine::Routine StartAfterDelay();
  bool registered_ = false;
};

class TiledParalax : public Parallax {
 public:
  ENGINE_CLONEABLE(TiledParalax)
  /// The self-scroll speed of every tiled layer, units per second (set by set pieces; read by
  /// whatever moves with a scrolling ground).
  static inline float& speed = Character::CharacterServices::TiledParalaxSpeed;

  /// One tile's length in pixels at 100 pixels per unit.
  int pixelLenght = 0;
  int tileCount = 2;
  Engine::Vector3 UP{0, 1, 0};
  /// Lowest and highest x between which tiles are moved.
  Engine::Vector2 bounds{-10000, 10000};
  bool turnOffSpritesOnDisable = false;

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void PushAhead();
};

}  // namespace Core
