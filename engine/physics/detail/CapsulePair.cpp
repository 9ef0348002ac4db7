#include "engine/physics/detail/CapsulePair.h"

namespace Engine::detail {

namespace {

// The closest points of two segments given by their centres' offset, directions and half
// lengths; the backend's steps and rounding, in its order.
void SegmentsClosestPoints(btVector3& ptsVector, btVector3& offsetA, btVector3& offsetB, const btVector3& translation,
                           const btVector3& dirA, btScalar hlenA, const btVector3& dirB, btScalar hlenB) {
  const btScalar dirA_dot_dirB = btDot(dirA, dirB);
  const btScalar dirA_dot_trans = btDot(dirA, translation);
  const btScalar dirB_dot_trans = btDot(dirB, translation);
  const btScalar denom = 1.0f - dirA_dot_dirB * dirA_dot_dirB;
  btScalar tA, tB;
  auto clampA = [&] {
    if (tA < -hlenA)
      tA = -hlenA;
    else if (tA > hlenA)
      tA = hlenA;
  };
  if (denom == 0.0f) {
    tA = 0.0f;
  } else {
    tA = (dirA_dot_trans - dirB_dot_trans * dirA_dot_dirB) / denom;
    clampA();
  }
  tB = tA * dirA_dot_dirB - dirB_dot_trans;
  if (tB < -hlenB) {
    tB = -hlenB;
    tA = tB * dirA_dot_dirB + dirA_dot_trans;
    clampA();
  } else if (tB > hlenB) {
    tB = hlenB;
    tA = tB * dirA_dot_dirB + dirA_dot_trans;
    clampA();
  }
  offsetA = dirA * tA;
  offsetB = dirB * tB;
  ptsVector = translation - offsetA + offsetB;
}

}  // namespace

btScalar CapsuleDistance(const btCapsuleShape& a, const btTransform& poseA, const btCapsuleShape& b,
                         const btTransform& poseB, btScalar threshold, btVector3& normalOnB, btVector3& pointOnB) {
  const btScalar radiusA = a.getRadius(), radiusB = b.getRadius();
  const btVector3 directionA = poseA.getBasis().getColumn(a.getUpAxis());
  const btVector3 directionB = poseB.getBasis().getColumn(b.getUpAxis());
  const btVector3 translation = poseB.getOrigin() - poseA.getOrigin();
  btVector3 ptsVector, offsetA, offsetB;
  SegmentsClosestPoints(ptsVector, offsetA, offsetB, translation, directionA, a.getHalfHeight(), directionB,
                        b.getHalfHeight());
  const btScalar distance = ptsVector.length() - radiusA - radiusB;
  if (distance > threshold) return distance;
  const btScalar lenSqr = ptsVector.length2();
  if (lenSqr <= SIMD_EPSILON * SIMD_EPSILON) {
    // The cores meet: any direction across the first one.
    btVector3 q;
    btPlaneSpace1(directionA, normalOnB, q);
  } else {
    normalOnB = ptsVector * -btRecipSqrt(lenSqr);
  }
  pointOnB = poseB.getOrigin() + offsetB + normalOnB * radiusB;
  return distance;
}

bool CapsuleContact(const btCollisionObject& a, const btCollisionObject& b, btScalar threshold, btVector3& normalOnB,
                    btVector3& pointOnB, btScalar& distance) {
  distance = CapsuleDistance(*static_cast<const btCapsuleShape*>(a.getCollisionShape()), a.getWorldTransform(),
                             *static_cast<const btCapsuleShape*>(b.getCollisionShape()), b.getWorldTransform(), threshold,
                             normalOnB, pointOnB);
  return distance < threshold;
}

}  // namespace Engine::detail
