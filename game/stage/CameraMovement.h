#pragma once
// The stage camera: follows the players along x between its limits, keeps each of them a margin
// inside the picture, moves at a limited speed, can shake and can be locked by set pieces and
// combo grabs. The visible width is what the engine camera sees at the players' depth.
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/math/Vector3.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/EnumNames.h"
#include "game/combat/CombatServices.h"
#include "game/combat/ICameraLock.h"
#include "game/core/Singleton.h"
#include "game/stage/StageServices.h"

namespace Engine {
class Camera;
class Collider;
class Transform;
}  // namespace Engine

namespace Core {

enum class CameraMode { FollowFirst = 0, FollowLast = 1, MedianPoint = 2 };
ENGINE_ENUM_NAMES(CameraMode, {"FollowFirst", 0}, {"FollowLast", 1}, {"MedianPoint", 2})

class CameraMovement : public Singleton<CameraMovement>, public ICameraManager, public ICameraLock, public ICameraShake {
 public:
  ENGINE_CLONEABLE(CameraMovement)
  static constexpr float DefaultMaxTravelSpeed = 5.22f;

  // ---- scene values --------------------------------------------------------------------------
  CameraMode cameraMode = CameraMode::MedianPoint;
  /// Follow offset as a fraction of the visible width.
  float Offset = 0;
  float maxTravelSpeed = DefaultMaxTravelSpeed;
  /// Distance in front of the camera of the plane the players walk in: the visible width is
  /// measured there.
  float followDepth = 13;
  bool LockCamera_ = false;
  bool blockBackward = false;
  Engine::Ref<Engine::Camera> myCamera;
  /// The screen-edge colliders under the camera: index 0 right, index 1 left.
  std::vector<Engine::Ref<Engine::Collider>> boundColliders;

  // ---- state ---------------------------------------------------------------------------------
  float offset = 0;
  float padding = 0;
  float defaultMaxX = std::numeric_limits<float>::quiet_NaN();
  float defaultMinX = std::numeric_limits<float>::quiet_NaN();
  bool allowShaking = true;
  Engine::Vector3 currentShakeOffset{};
  float cameraRawYPositionConstant = 0;
  Engine::Vector3 cameraRawPosition{};
  float maxMaxTravelSpeed = 100;
  float screenLenght = 17.066668f;
  std::vector<Engine::Ref<Engine::Transform>> Players;
  Engine::Ref<Engine::Transform> EnemyToThrow;
  bool SetCamOnce_ = false;
  Engine::Multicast<bool> OnCameraCollidersChanged;
  Engine::Multicast<Engine::Camera*> OnCameraReset;

  float minX() const { return minX_; }
  float maxX() const { return maxX_; }
  void SetMinX(float v) { minX_ = v; }
  void SetMaxX(float v) { maxX_ = v; }

  /// The visible width the engine camera gives at `followDepth` (its aspect and field of view).
  float VisibleWidth() const;
  float GetLeftXPos() const;
  float GetRightXPos() const;
  /// (left x, right x) of the camera itself.
  Engine::Vector2 GetCurrentView() const;
  void SetBounds(float minX, float maxX, float transitTime) override;
  void SetCenter(float centerX, float maxDistance, float transitTime);
  void ResetBounds(float transitTime);
  void ResetLock();
  Engine::Vector3 CalculateCameraPosition();
  float CalculateCameraPosXUnclamped() const override;
  void FixPosition() override;
  void AddShake(Engine::Vector3 power, float frequency, float ShakeTime) override;
  void SetMaxTravelSpeedToDefault() { maxTravelSpeed = DefaultMaxTravelSpeed; }
  void SetMaxTravelSpeedToMax() { maxTravelSpeed = maxMaxTravelSpeed; }
  void SetCameraCollidersEnabled(bool value);
  Engine::Collider* RightBoundCollider() const;
  Engine::Collider* LeftBoundCollider() const;
  bool CameraCollidersEnabled() const { return collidersEnabled_; }
  void ResetOnLevelChange();

  // ---- ICameraManager ------------------------------------------------------------------------
  float CameraX() const override;
  void SetMaxSpeedLimit(bool max) override { max ? SetMaxTravelSpeedToMax() : SetMaxTravelSpeedToDefault(); }
  float LeftVisibleX() const override { return GetLeftXPos(); }
  float RightVisibleX() const override { return GetRightXPos(); }
  Engine::Vector2 Bounds() const override { return {minX_, maxX_}; }
  void SetCamOnce() override { SetCamOnce_ = true; }
  void SetBackwardBlock(bool block) override { blockBackward = block; }
  void SetEdgeColliders(bool on) override { SetCameraCollidersEnabled(on); }
  bool EdgesBlockPlayers() const override { return collidersEnabled_; }
  float EdgeX(bool right) const override;

  // ---- ICameraLock ---------------------------------------------------------------------------
  void SetLockCamera(bool locked) override { LockCamera_ = locked; }
  bool LockCamera() const override { return LockCamera_; }

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  Engine::Camera* Cam() const;
  void TryRegister();
  Engine::Transform* Moved() const;
  void Step();
  bool Span(float& outLo, float& outHi) const;
  Engine::Routine Shake(Engine::Vector3 power, float frequency, float shakeTime);
  float minX_ = -30, maxX_ = 30;
  bool collidersEnabled_ = true;
  bool registered_ = false;
};

}  // namespace Core
