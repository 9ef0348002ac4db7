#pragma once
// Drawing a collider into a debug view, for the physics view and for game views that show a
// collider of their own (an open hitbox).
#include "engine/debug/DebugDraw.h"

namespace Engine {

class Collider;

/// Outlines `collider` where physics places it (a box turned with its object, a controller's
/// capsule upright, a mesh as its triangles) in `color`. The collider must be on an object.
void DrawCollider(const Collider& collider, DebugDraw& out, Color color);

}  // namespace Engine
