#pragma once
// The loading canvas's animated element: each time the canvas shows, one entry of a set picks
// the element's picture, its animation and whether it spins.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/Sprite.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Core {

class LoadingScreenObjectsRotationController;

class LoadingScreenAnimatedObjectSo : public Engine::DataAsset {
 public:
  /// Read from the controller file named in the data.
  Engine::AnimatorControllerPtr animator;
  std::shared_ptr<Engine::Sprite> baseSprite;
  bool shouldAnimate = false;
  bool shouldRotate = false;
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  std::string animatorPath_;
};

class LoadingScreenAnimatedObjectsSet : public Engine::Component {
 public:
  std::vector<std::shared_ptr<LoadingScreenAnimatedObjectSo>> animatedObjects;
  /// None: the controller on this object.
  Engine::Ref<LoadingScreenObjectsRotationController> rotationController;
  Engine::Ref<Engine::GameObject> animatedElementObject;

  void OnEnable() override;
  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(LoadingScreenAnimatedObjectsSet)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace Core
