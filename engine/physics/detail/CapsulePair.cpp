#include "engine/physics/detail/CapsulePair.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

bool Unturned(const btMatrix3x3& m) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      if (m[r][c] != btScalar(r == c ? 1 : 0)) return false;
  return true;
}

// Cores this close at the start are left to the backend: its cast then falls back on its
// penetration solver, whose normal no closed form gives.
constexpr btScalar kCoresApart = btScalar(0.01);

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

bool IsUprightCapsule(const btCollisionShape* shape, const btTransform& pose) {
  return shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE && static_cast<const btCapsuleShape*>(shape)->getUpAxis() == 1 &&
         Unturned(pose.getBasis());
}

CapsuleCast CastUprightCapsule(const btCapsuleShape& a, const btVector3& from, const btVector3& to,
                               const btCapsuleShape& b, const btTransform& poseB) {
  CapsuleCast out;
  const btVector3 d = to - from;
  // No motion: the backend's cast reports nothing.
  if (d.length2() == 0) return out;
  // Where the backend's cast starts: the closest points at the start.
  const btTransform start(btMatrix3x3::getIdentity(), from);
  btVector3 n0, p0;
  const btScalar gap0 = CapsuleDistance(a, start, b, poseB, BT_LARGE_FLOAT, n0, p0);
  const btScalar radii = a.getRadius() + b.getRadius();
  if (!std::isfinite(gap0) || !(gap0 + radii >= kCoresApart)) {
    out.answer = CapsuleCast::Answer::Unsure;
    return out;
  }
  // Moving away from the start's normal, or along it, never meets (the distance of two convex
  // shapes is convex along a straight move).
  if ((-d).dot(n0) <= SIMD_EPSILON) return out;
  if (gap0 <= kCastStop) {
    out.answer = CapsuleCast::Answer::Hit;
    out.fraction = 0;
    out.normal = n0;
    out.point = p0;
    return out;
  }
  // The relative motion of a point against a capsule standing at the origin with the cores'
  // summed half heights and the radii's sum: the earliest entry through the side or an end.
  const btVector3& centreB = poseB.getOrigin();
  const double px = double(from.x()) - double(centreB.x()), py = double(from.y()) - double(centreB.y()),
               pz = double(from.z()) - double(centreB.z());
  const double dx = d.x(), dy = d.y(), dz = d.z();
  const double span = double(a.getHalfHeight()) + double(b.getHalfHeight());
  const double r2 = double(radii) * double(radii);
  double t = std::numeric_limits<double>::infinity();
  // The entry of a move starting outside a sphere or cylinder of radius r: c > 0 outside,
  // b < 0 closing; the smaller root in the form that keeps its digits.
  auto entry = [](double a2, double b2, double c2) {
    const double disc = b2 * b2 - a2 * c2;
    if (!(c2 > 0) || !(b2 < 0) || disc < 0) return std::numeric_limits<double>::infinity();
    return c2 / (std::sqrt(disc) - b2);
  };
  const double flat = dx * dx + dz * dz;
  if (flat > 0) {
    const double side = entry(flat, px * dx + pz * dz, px * px + pz * pz - r2);
    if (std::fabs(py + side * dy) <= span) t = side;
  }
  for (const double end : {span, -span}) {
    const double qy = py - end;
    t = std::min(t, entry(flat + dy * dy, px * dx + qy * dy + pz * dz, px * px + qy * qy + pz * pz - r2));
  }
  if (!(t <= 1)) return out;
  out.answer = CapsuleCast::Answer::Hit;
  out.fraction = btScalar(t);
  const btTransform at(btMatrix3x3::getIdentity(), from + d * out.fraction);
  CapsuleDistance(a, at, b, poseB, BT_LARGE_FLOAT, out.normal, out.point);
  return out;
}

}  // namespace Engine::detail
