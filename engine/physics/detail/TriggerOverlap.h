#pragma once
// Whether a trigger touches another collider, settled by cheap geometry when the answer is
// clear (deep inside, or well apart) so the backend's exact narrow phase only runs near the
// boundary. Private to the physics module.
#include <btBulletDynamicsCommon.h>

#include <cstdint>

namespace Engine::detail {

struct ColliderEntry;

enum class OverlapVerdict { Unsure, Touching, Apart };

/// What the verdict needs of one collider, worked out at its first pair of a step: a step's
/// pairs all see the same poses and shapes (the backend moves nothing during its dispatch).
struct OverlapFacts {
  enum class Form : uint8_t { Other, Box, UprightCapsule };
  // What most pairs read first, on one cache line; a turned box's axes after.
  uint64_t step = 0;  // the step these were worked out in; 0: never
  Form form = Form::Other;
  bool square = false;   // box: turned about the world axes by quarter turns only
  bool aligned = false;  // box: its axes are exactly the world axes, in some order and sign
  Form shapeForm = Form::Other;  // what the shape could be, kept from its build (see NoteShape)
  btVector3 worldHalf;   // aligned box: its half extent along each world axis
  btVector3 half;        // box shape: half extents with margin, kept from its build
  btVector3 origin;      // box, capsule: the object's place in the world
  btScalar ownReach[3];  // box: its reach along each of its own axes
  btVector3 axes[3];     // box: its axes in the world
};

/// Keeps what the verdict reads of the entry's shape and its description, so a step reads
/// neither; called whenever they are made.
void NoteShape(ColliderEntry& e);

/// For own-object boxes and upright controller capsules; Unsure for anything else. `step`
/// numbers the dispatch asking; `threshold` is the contact breaking threshold of the pair's
/// manifold (what the backend keeps points within).
OverlapVerdict ClearOverlap(ColliderEntry& a, ColliderEntry& b, uint64_t step, btScalar threshold);

}  // namespace Engine::detail
