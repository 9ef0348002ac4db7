#pragma once
// Whether a trigger touches another collider, settled by cheap geometry when the answer is
// clear (deep inside, or well apart) so the backend's exact narrow phase only runs near the
// boundary. Private to the physics module.
#include <btBulletDynamicsCommon.h>

namespace Engine::detail {

struct ColliderEntry;

enum class OverlapVerdict { Unsure, Touching, Apart };

/// For own-object boxes and upright controller capsules; Unsure for anything else.
OverlapVerdict ClearOverlap(const ColliderEntry& a, const ColliderEntry& b);

}  // namespace Engine::detail
