/*
 * Dresses the loading canvas's animated element from a randomly picked data entry when the set is
 * enabled. The entry supplies the sprite, optionally an animator controller loaded from a path in
 * its data, and optionally a spin that is handed to the rotation controller.
 */
#include "game/core/scenes/LoadingScreenAnimatedObjects.h"

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/Image.h"
#include "game/core/scenes/LoadingScreenObjectsRotationController.h"

namespace Core {

ENGINE_REGISTER_CLASS(LoadingScreenAnimatedObjectSo, "Core.LoadingScreenAnimatedObjectSo");
ENGINE_REGISTER_CLASS(LoadingScreenAnimatedObjectsSet, "Core.LoadingScreenAnimatedObjectsSet");

void LoadingScreenAnimatedObjectSo::VisitFields(Engine::FieldVisitor& v) {
  DataAsset::VisitFields(v);
  std::string path = animatorPath_;
  v.Field("animator", path);
  // Loads the controller only when reading brings in a different path, so reading the same data
  // again keeps the current one. An emptied path clears it.
  if (v.IsReading() && path != animatorPath_) {
    animatorPath_ = path;
    animator = path.empty() ? nullptr : Engine::AnimationAssets::LoadControllerAsset(path);
  }
  v.Field("baseSprite", baseSprite);
  v.Field("shouldAnimate", shouldAnimate);
  v.Field("shouldRotate", shouldRotate);
}

void LoadingScreenAnimatedObjectsSet::OnEnable() {
  Engine::GameObject* element = animatedElementObject.Get();
  if (!element) return;
  if (animatedObjects.empty()) {
    Engine::Log::Error("{}: no animated objects to choose from", gameObject()->name());
    return;
  }
  // With three entries the index must be 0, 1 or 2, so Range has to leave out its upper bound.
  const auto& entry = animatedObjects[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(animatedObjects.size())))];
  if (!entry) {
    Engine::Log::Error("{}: an animated object entry is missing", gameObject()->name());
    return;
  }
  // The image may sit on an inactive child, while the animator is looked up on the element itself.
  if (auto* image = element->GetComponentInChildren<Engine::Image>(true)) image->sprite = entry->baseSprite;
  if (auto* animator = element->GetComponent<Engine::Animator>(); animator && entry->shouldAnimate)
    animator->SetController(entry->animator);
  if (entry->shouldRotate) {
    auto* controller = rotationController.Get();
    if (!controller) controller = gameObject()->GetComponent<LoadingScreenObjectsRotationController>();
    // StartRotation does nothing while the controller's own object is inactive in the hierarchy.
    if (controller) controller->StartRotation();
  }
}

void LoadingScreenAnimatedObjectsSet::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("animatedObjects", animatedObjects);
  v.Field("rotationController", rotationController);
  v.Field("animatedElementObject", animatedElementObject);
}

}  // namespace Core
