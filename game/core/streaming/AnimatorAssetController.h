#pragma once
// Gives the object's animator its streamed controller each time the object is enabled. A
// character that was meant to appear outside the view is put back just outside it when its
// controller arrives late, so it does not pop up inside the picture.
#include <functional>
#include <memory>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/loading/AssetReference.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/CharacterSO.h"
#include "game/core/streaming/AnimatorControllerAsset.h"

namespace Core {

class AnimatorAssetController : public Engine::Component {
 public:
  /// The visible strip of the stage camera: its left and right edges and the camera's own x.
  struct ViewStrip {
    float left = 0, right = 0, cameraX = 0;
  };

  /// Editor-set, or taken from the object's unit when the object is enabled.
  std::shared_ptr<Character::CharacterSO> character;
  Engine::AssetReference animatorControllerReference;
  Engine::Ref<Engine::Animator> animator;
  bool releaseOnDestroyOnly = false;
  bool registered = false;

  /// The character's UsedAnimator when it has one, else the own reference when valid, else none.
  Engine::AssetReference Reference() const;
  bool MentToSpawnOutsideOfView() const;
  void Load(std::shared_ptr<AnimatorControllerAsset> controller);
  void LoadAndTeleport(std::shared_ptr<AnimatorControllerAsset> controller);
  void TeleportOutsideOfView();
  void Release();

  void OnEnable() override;
  void OnDisable() override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

/// The stage camera's visible strip; provided by the camera controller while it exists.
class IStageCameraView {
 public:
  virtual ~IStageCameraView() = default;
  /// False when the camera has no view to give.
  virtual bool GetViewStrip(AnimatorAssetController::ViewStrip& out) const = 0;
};

}  // namespace Core
