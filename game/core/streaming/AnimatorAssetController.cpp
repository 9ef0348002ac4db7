/*
 * Requests a controller from the animator manager on enable and installs it when the callback
 * fires, at once if the load has already finished, otherwise later. Whether the object stands
 * outside the view is decided at request time, and that answer picks plain loading or loading
 * followed by a teleport. The registered flag records that an answer was taken, so a second one
 * arriving before a release is reported rather than silently installed.
 */
#include "game/core/streaming/AnimatorAssetController.h"

#include "engine/scene/World.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Unit.h"
#include "game/core/streaming/AnimatorManager.h"
#include "game/core/streaming/ITeleportable.h"

namespace Core {

ENGINE_REGISTER_CLASS(AnimatorAssetController, "Core.AnimatorAssetController");

namespace {
// False without a camera service or a view; callers then treat the object as in view and leave it
// where it is.
bool View(const Engine::Component& near, AnimatorAssetController::ViewStrip& strip) {
  auto* camera = near.world()->services().Get<IStageCameraView>();
  return camera && camera->GetViewStrip(strip);
}
/// The object's unit teleports; an object without one stays.
void TeleportUnit(Engine::GameObject* go, Engine::Vector3 p) {
  if (auto* target = go ? go->GetComponent<ITeleportable>() : nullptr) target->TeleportNow(p);
}
}  // namespace

void AnimatorAssetController::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("character", character);
  v.Field("animatorControllerReference", animatorControllerReference);
  v.Field("animator", animator);
  v.Field("releaseOnDestroyOnly", releaseOnDestroyOnly);
}

Engine::AssetReference AnimatorAssetController::Reference() const {
  if (character && !character->UsedAnimator.empty()) return Engine::AssetReference(character->UsedAnimator);
  if (animatorControllerReference.RuntimeKeyIsValid()) return animatorControllerReference;
  return {};
}

void AnimatorAssetController::OnEnable() {
  // The unit is consulted only when neither the set character nor the own reference gives an
  // address, so editor values win.
  if (Reference().address.empty()) {
    if (auto* unit = GetComponent<Character::Unit>(); unit && unit->GetCharacterSO()) character = unit->GetCharacterSO();
  }
  if (Reference().address.empty()) {
    Engine::Log::WarningOn(this, "AnimatorAssetController without reference!");
    return;
  }
  if (!animator.Get()) animator = Engine::Ref<Engine::Animator>(GetComponent<Engine::Animator>());
  if (!animator.Get()) {
    Engine::Log::WarningOn(this, "AnimatorAssetController without animator!");
    return;
  }
  auto* manager = AnimatorManager::Instance();
  if (!manager) return;
  Engine::Ref<AnimatorAssetController> self(this);
  // Sampled before the load, because the camera or the character may have moved by the time the
  // controller arrives.
  const bool outside = MentToSpawnOutsideOfView();
  manager->LoadAnimator(Reference(), [self, outside](std::shared_ptr<AnimatorControllerAsset> c) {
    // The component may be gone when the load finishes, hence the reference check instead of a
    // captured pointer.
    if (auto* me = self.Get()) outside ? me->LoadAndTeleport(std::move(c)) : me->Load(std::move(c));
  });
}

void AnimatorAssetController::OnDisable() {
  if (!releaseOnDestroyOnly) Release();
}

bool AnimatorAssetController::MentToSpawnOutsideOfView() const {
  ViewStrip strip;
  if (!View(*this, strip)) return false;
  const float x = transform()->position().x;
  return x < strip.left || x > strip.right;
}

void AnimatorAssetController::Load(std::shared_ptr<AnimatorControllerAsset> controller) {
  Engine::Animator* a = animator.Get();
  if (!a) return;
  if (registered) {
    Engine::Log::ErrorOn(this, "Second load of animation! Something is wrong! {}", gameObject()->name());
    // A controller already in place is kept; if the earlier answer left the animator empty, the
    // new one is still installed.
    if (a->runtimeAnimatorController()) return;
  }
  registered = true;
  a->SetController(controller ? controller->Controller() : nullptr);
}

void AnimatorAssetController::LoadAndTeleport(std::shared_ptr<AnimatorControllerAsset> controller) {
  Load(std::move(controller));
  TeleportOutsideOfView();
}

void AnimatorAssetController::TeleportOutsideOfView() {
  ViewStrip strip;
  if (!View(*this, strip)) return;
  const Engine::Vector3 p = transform()->position();
  // With a strip from 10 to 30 and the camera at 20, x = 12 moves to 9 and x = 28 moves to 31. An
  // x of 9 or less, 31 or more, or exactly 20 stays put.
  if (strip.cameraX > p.x && p.x > strip.left - 1)
    TeleportUnit(gameObject(), Engine::Vector3(strip.left - 1, p.y, p.z));
  else if (strip.cameraX < p.x && p.x < strip.right + 1)
    TeleportUnit(gameObject(), Engine::Vector3(strip.right + 1, p.y, p.z));
}

void AnimatorAssetController::Release() {
  // Only the flag is cleared; the handle stays with the manager, which decides when the controller
  // is unloaded.
  if (registered && AnimatorManager::HasInstance()) registered = false;
}

}  // namespace Core
