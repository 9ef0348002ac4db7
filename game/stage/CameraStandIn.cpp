/*
 * Places its own object as the camera and offers it as the camera service between Awake() and
 * OnDestroy(). SetBounds() starts a move from the current limits to new ones, Limits() gives the
 * blend for the elapsed time, and Target() fits the players' mean x into it. LateUpdate() applies
 * the target each frame, while FixPosition() ends the blend and applies it at once.
 */
#include "game/stage/CameraStandIn.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/character/Unit.h"
#include "game/stage/CharacterSpawner.h"

namespace Core::Stages {

ENGINE_REGISTER_CLASS(CameraStandIn, "Core.Stages.CameraStandIn");

void CameraStandIn::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("halfWidth", halfWidth);
}

void CameraStandIn::Awake() { world()->services().Provide<ICameraManager>(this); }
void CameraStandIn::OnDestroy() { world()->services().Withdraw<ICameraManager>(this); }

float CameraStandIn::CameraX() const { return transform()->position().x; }

float CameraStandIn::CalculateCameraPosXUnclamped() const {
  IGameManager* gm = Engine::ServiceRegistry::Find<IGameManager>(this);
  CharacterSpawner* spawner = gm ? gm->Spawner() : nullptr;
  const auto players = spawner ? spawner->Players() : std::vector<Character::Unit*>{};
  if (players.empty()) return CameraX();
  float sum = 0;
  for (auto* p : players) sum += p->transform()->position().x;
  return sum / static_cast<float>(players.size());
}

void CameraStandIn::SetBounds(float lowest, float highest, float transitTime) {
  // Must come before the other assignments: it captures where an unfinished move stands, so the
  // new one goes on from there without a jump.
  from_ = Limits();
  to_ = {lowest, highest};
  transit_ = transitTime;
  elapsed_ = 0;
  if (transitTime <= 0 && from_.x < -1e8f) FixPosition();  // the first limits place the camera
}

Engine::Vector2 CameraStandIn::Limits() const {
  // The huge starting limits are not blended from. Going from 0 and 20 to 10 and 40 over 2 s gives
  // 5 and 30 after 1 s.
  if (transit_ <= 0 || elapsed_ >= transit_ || from_.x < -1e8f) return to_;
  const float t = elapsed_ / transit_;
  return {from_.x + (to_.x - from_.x) * t, from_.y + (to_.y - from_.y) * t};
}

float CameraStandIn::Target() const {
  const Engine::Vector2 limits = Limits();
  const float lo = limits.x + halfWidth;
  // Keeps the clamp range valid when the limits are narrower than the view: limits 0 and 10 with
  // half width 7 give 7 for both ends.
  const float hi = std::max(lo, limits.y - halfWidth);
  IGameManager* gm = Engine::ServiceRegistry::Find<IGameManager>(this);
  const bool players = gm && gm->Spawner() && !gm->Spawner()->Players().empty();
  // Before anyone is in, the stage starts at its left end.
  return players ? std::clamp(CalculateCameraPosXUnclamped(), lo, hi) : lo;
}

void CameraStandIn::FixPosition() {
  elapsed_ = transit_;
  Engine::Vector3 p = transform()->position();
  p.x = Target();
  transform()->SetPosition(p);
}

void CameraStandIn::LateUpdate() {
  elapsed_ += Engine::Time::deltaTime();
  Engine::Vector3 p = transform()->position();
  float x = Target();
  // With the block on, a camera at 12 ignores a target of 9, but the right limit can still pull it
  // back. SetCamOnce() lifts the block for one frame.
  if (backwardBlock_ && !once_) x = std::max(x, std::min(p.x, Limits().y - halfWidth));
  once_ = false;
  p.x = x;
  transform()->SetPosition(p);
}

}  // namespace Core::Stages
