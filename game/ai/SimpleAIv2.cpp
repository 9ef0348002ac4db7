/*
 * Builds a brawler's action list whose conditions read live facts from info through small shared
 * lambdas. Aggression is read once in Init, so a later change has no effect until Init runs again.
 */
#include "game/ai/SimpleAIv2.h"

#include <cmath>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Random.h"
#include "game/ai/SimpleAIController.h"

namespace Core {

ENGINE_REGISTER_CLASS(SimpleAIv2, "Core.SimpleAIv2");

void SimpleAIv2::Init(SimpleAIController* controller) {
  // Has to run first, because info is read right after it.
  AIv2::Init(controller);
  actions.clear();
  const float a = info->Agression;
  InfoGatgerer* f = info.get();
  auto dx = [f] { return std::fabs(f->DistanceToTarget.x); };
  auto dz = [f] { return std::fabs(f->DistanceToTarget.z); };
  // Aggression 2 gives a reach of 2 along x; the depth limit stays 1.
  auto inReach = [=] { return dz() < 1 && dx() < 0.1f * a + 1.8f; };
  auto stop = [this] { MoveDir(Engine::Vector2::zero()); };
  auto sqr = [f] { return f->DistanceToTarget.sqrMagnitude(); };

  // The attack (third) is made first so the follow-up can look at when it last started.
  auto attack = std::make_unique<AIAction>(
      [=] { return inReach() && f->AlliesNearbyTarget < Engine::Random::Range(1, 4); },
      [this, f] {
        // Draws again instead of reusing the condition's draw. With no ally near the target both
        // draws pass.
        if (f->AlliesNearbyTarget < Engine::Random::Range(1, 4)) AttackA();
      },
      [this] { return AttackStarted(); }, stop, 5 - 0.3f * a);
  // Stays valid after the move into the list, since moving a unique_ptr leaves the action at its
  // address.
  AIAction* attackAction = attack.get();

  actions.push_back(std::make_unique<AIAction>(
      [this] { return !LooksAtTarget() && !IsMoving() && !TriesMoving(); }, [this] { Rotate(); },
      [this] { return LooksAtTarget(); }, stop, 0.4f - 0.05f * a));
  actions.push_back(std::make_unique<AIAction>(
      [=, this] { return inReach() && ActionHappened(attackAction, 1.2f); },
      [this] {
        if (Engine::Random::Value() < 0.4f) AttackA();
      },
      [this, f] { return f->TookDamageRecently || AttackStarted(); }, stop, 7 - 0.5f * a));
  actions.push_back(std::move(attack));
  // The limit is a squared distance: aggression 2 gives 5, about 2.24 units.
  actions.push_back(std::make_unique<AIAction>(
      [=] { return sqr() > 0.5f * a + 4 && f->AlliesNearbyTarget < 2; }, [this] { MoveToTarget(); },
      [=] { return sqr() < 0.5f * a + 4; },
      [this] {
        if (aIController) aIController->ResetGoTo();
      },
      0.5f));
  // The x offset grows with crowding: 1 with no ally near the target, 2 with two.
  actions.push_back(std::make_unique<AIAction>(
      [=] { return dx() > 4 || dx() < 2 || dz() > 0.8f; },
      [this, f] { KeepOffset({0.5f * f->AlliesNearbyTarget + 1, 0}, {1, 0.8f}); }, [] { return false; }, stop,
      0.2f));
}

}  // namespace Core
