#pragma once
// The stage camera until the camera manager is built: it follows the players' mean x within its
// limits (moving to new limits over their transit time), never back left while the backward
// block is on, and tells the stage what it sees at the players' depth.
#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"
#include "game/stage/StageServices.h"

namespace Core::Stages {

class CameraStandIn : public Engine::Component, public ICameraManager {
 public:
  ENGINE_CLONEABLE(CameraStandIn)
  /// Half the width the camera sees at the players' depth (scene value).
  float halfWidth = 7;

  float CameraX() const override;
  float CalculateCameraPosXUnclamped() const override;
  void SetMaxSpeedLimit(bool max) override { (void)max; }
  float LeftVisibleX() const override { return CameraX() - halfWidth; }
  float RightVisibleX() const override { return CameraX() + halfWidth; }
  Engine::Vector2 Bounds() const override { return to_; }
  void SetBounds(float lowest, float highest, float transitTime) override;
  void SetCamOnce() override { once_ = true; }
  void FixPosition() override;
  void SetBackwardBlock(bool block) override { backwardBlock_ = block; }

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void OnDestroy() override;
  void LateUpdate() override;

 private:
  Engine::Vector2 Limits() const;
  float Target() const;
  Engine::Vector2 from_{-1e9f, 1e9f}, to_{-1e9f, 1e9f};
  float transit_ = 0, elapsed_ = 0;
  bool once_ = false;
  bool backwardBlock_ = false;
};

}  // namespace Core::Stages
