#include "engine/jobs/JobSystem.h"

#include "engine/scene/World.h"

namespace Engine {

// Workers finish (and are joined) before the queue goes, so no continuation is posted into
// freed memory; continuations still queued are dropped with the world.
JobSystem::~JobSystem() { pool_.WaitIdle(); }

JobSystem& JobSystem::Of(World& world) {
  if (auto* s = world.GetSystem<JobSystem>()) return *s;
  return *world.AddSystem<JobSystem>();
}

}  // namespace Engine
