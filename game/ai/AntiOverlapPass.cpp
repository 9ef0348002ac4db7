#include "game/ai/AntiOverlapPass.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "engine/core/Log.h"
#include "engine/jobs/JobSystem.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/ai/ICharacterRoster.h"
#include "game/character/Unit.h"

namespace Core::AI {

namespace {
struct PassResult {
  std::vector<Engine::Vector3> push;
  std::string failure;
};
}  // namespace

void StartAntiOverlapPass(const Engine::Component& near, AntiOverlapGuard& guard, bool withPlayers,
                          PushFunction pushes, MovablePredicate movable) {
  if (guard.calculating) return;
  guard.calculating = true;
  const float now = Engine::Time::time();
  const float deltaTime = std::clamp(now - guard.lastInvokeTime, 0.f, 0.1f);
  guard.lastInvokeTime = now;

  std::vector<Engine::Ref<Core::Character::Unit>> enemies;
  std::vector<Engine::Vector3> pos, posP;
  if (auto* roster = Engine::ServiceRegistry::Find<ICharacterRoster>(&near)) {
    for (Core::Character::Unit* u : roster->Enemies()) {
      if (!u) continue;
      enemies.emplace_back(u);
      pos.push_back(u->transform()->position());
    }
    if (withPlayers)
      for (Core::Character::Unit* p : roster->Players())
        if (p) posP.push_back(p->transform()->position());
  }
  if (enemies.empty()) {
    // Nothing to push: the pass is over at once.
    guard.calculating = false;
    return;
  }

  AntiOverlapGuard* g = &guard;
  Engine::JobSystem::Of(*near.world())
      .RunForNextFrame(
          [pos = std::move(pos), posP = std::move(posP), deltaTime, pushes = std::move(pushes)]() {
            PassResult r;
            try {
              r.push = pushes(pos, posP, deltaTime);
            } catch (const std::exception& e) {
              r.failure = e.what();
            } catch (...) {
              r.failure = "unknown error";
            }
            return r;
          },
          // The job system runs this on the main thread at the start of the next frame, so the
          // pushes land on the same frame in every run; it dies with the world, and so does the guard.
          [g, enemies = std::move(enemies), movable](PassResult r) {
            // Cleared however the apply step ends, a throw included: a guard left set would
            // stop every later pass of its kind.
            struct Clear {
              AntiOverlapGuard* g;
              ~Clear() { g->calculating = false; }
            } clear{g};
            if (!r.failure.empty() || r.push.size() != enemies.size()) {
              Engine::Log::Warning("Anti-overlap pass failed: {}; nobody moved",
                                   r.failure.empty() ? "wrong result size" : r.failure);
            } else {
              for (size_t j = 0; j < enemies.size(); ++j) {
                Core::Character::Unit* u = enemies[j].Get();
                if (!u || !movable(*u)) continue;
                if (auto* cc = u->MyCharacterController()) cc->Move(r.push[j]);
              }
            }
          });
}

}  // namespace Core::AI
