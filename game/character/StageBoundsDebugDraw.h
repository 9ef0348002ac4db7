#pragma once
// How a stage's bounds and camera edges look in the debug view, shared by every provider of
// the stage bounds.
#include "engine/debug/DebugDraw.h"

namespace Core::Character {

/// Upright frames across the walkable depth at the two bounds' x and the camera edges' x.
void DrawStageBounds(Engine::DebugDraw& out, float left, float right, float cameraLeft, float cameraRight);

}  // namespace Core::Character
