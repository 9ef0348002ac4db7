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

/// A straight move of an upright capsule without turning, `from` to `to`, against an upright
/// capsule standing still at `poseB`, answered as the backend's cast reports it: the first
/// fraction where the surfaces meet, the normal there (from `b` towards the mover) and the point
/// on `b`. The backend stops its cast once the surfaces are within `kCastStop` of each other, so
/// a start that close reports fraction 0; a start moving away, or along the surface, is no hit.
struct CapsuleCast {
  enum class Answer { Miss, Hit, Unsure };  // Unsure: ask the backend (cores crossing at the start)
  Answer answer = Answer::Miss;
  btScalar fraction = 1;
  btVector3 normal{0, 0, 0}, point{0, 0, 0};
};
inline constexpr btScalar kCastStop = btScalar(0.001);
CapsuleCast CastUprightCapsule(const btCapsuleShape& a, const btVector3& from, const btVector3& to,
                               const btCapsuleShape& b, const btTransform& poseB);

/// Whether `shape` at `pose` is a capsule standing upright, unturned (what the cast above takes).
bool IsUprightCapsule(const btCollisionShape* shape, const btTransform& pose);

}  // namespace Engine::detail
