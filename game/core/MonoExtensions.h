#pragma once
// Helpers for components.
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"

namespace MonoExtensions {

/// Keeps at most one instance per handle: stops the routine `handle` names (on `host`), then
/// starts `routine` on `host` and stores its handle. Without a host nothing starts.
inline void PlayUniqueCoroutine(Engine::Component* host, Engine::RoutineHandle& handle, Engine::Routine routine) {
  if (!host) return;
  if (handle) {
    host->StopRoutine(handle);
    handle = {};
  }
  handle = host->StartRoutine(std::move(routine));
}

}  // namespace MonoExtensions
