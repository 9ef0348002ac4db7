/*
 * Turns a streamed asset's file path into an animator controller on demand and keeps the result
 * for later calls.
 */
#include "game/core/streaming/AnimatorControllerAsset.h"

#include "engine/animation/AnimationAssets.h"
#include "engine/serialization/FieldVisitor.h"

namespace Core {

ENGINE_REGISTER_CLASS(AnimatorControllerAsset, "Core.AnimatorControllerAsset");

Engine::AnimatorControllerPtr AnimatorControllerAsset::Controller() {
  // An empty result is not remembered, so the next call tries again.
  if (!loaded_ && !controller.empty()) loaded_ = Engine::AnimationAssets::LoadControllerAsset(controller);
  return loaded_;
}

void AnimatorControllerAsset::VisitFields(Engine::FieldVisitor& v) { v.Field("controller", controller); }

}  // namespace Core
