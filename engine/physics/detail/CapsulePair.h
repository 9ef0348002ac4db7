#pragma once
// Two capsules, the pair most of a controller's tests meet (units against units), answered in
// closed form instead of through the backend's algorithms. Private to the physics module.
#include <btBulletCollisionCommon.h>

namespace Engine::detail {

/// The backend's own capsule distance (its convex algorithm's shortcut for two capsules), with
/// the same arithmetic: the distance between the surfaces and, when it is not above
/// `threshold`, the normal on `b` (pointing from `b` towards `a`) and the point on `b`'s surface.
btScalar CapsuleDistance(const btCapsuleShape& a, const btTransform& poseA, const btCapsuleShape& b,
                         const btTransform& poseB, btScalar threshold, btVector3& normalOnB, btVector3& pointOnB);

/// What the backend's contact test reports for two capsules: whether they are within the
/// threshold the backend gives their manifold, with its normal on `b`, point on `b` and distance.
/// The same answer as running its convex algorithm, bit for bit.
bool CapsuleContact(const btCollisionObject& a, const btCollisionObject& b, btScalar threshold, btVector3& normalOnB,
                    btVector3& pointOnB, btScalar& distance);

}  // namespace Engine::detail
