#include "engine/jobs/JobSystem.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace Engine {

// Workers finish (and are joined) before the queue goes, so no continuation is posted into
// freed memory; continuations still queued are dropped with the world.
JobSystem::~JobSystem() { pool_.WaitIdle(); }

void JobSystem::EarlyUpdate(World&) {
  // Started from these continuations: they wait for the frame after.
  auto joins = std::move(nextFrame_);
  nextFrame_.clear();
  for (auto& join : joins) {
    try {
      join();
    } catch (const std::exception& e) {
      Log::Error("Main-thread continuation failed: {}", e.what());
    }
  }
  pool_.FlushErrors();
  queue_.Drain();
}

JobSystem& JobSystem::Of(World& world) {
  if (auto* s = world.GetSystem<JobSystem>()) return *s;
  return *world.AddSystem<JobSystem>();
}

}  // namespace Engine
