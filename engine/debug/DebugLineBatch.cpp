/*
 * Breaks wire shapes down into vertex pairs and keeps labels in a list of their own. Box, Arc and
 * Capsule add their edges through Line, so the vertex count stays even and each pair in order is
 * one segment. Sphere and Capsule draw their curves with Arc. Shapes pile up until Clear empties
 * both lists.
 */
#include "engine/debug/DebugLineBatch.h"

#include <algorithm>
#include <cmath>

namespace Engine {

void DebugLineBatch::Clear() {
  vertices_.clear();
  labels_.clear();
}

void DebugLineBatch::Line(Vector3 from, Vector3 to, Color color) {
  vertices_.push_back({from, {}, color});
  vertices_.push_back({to, {}, color});
}

void DebugLineBatch::Box(Vector3 center, Vector3 h, Quaternion rotation, Color color) {
  Vector3 corner[8];
  for (int i = 0; i < 8; ++i) {
    // Bits 0, 1 and 2 of the index pick the signs of x, y and z: corner 5 is (+x, -y, +z) before
    // rotation.
    Vector3 local{(i & 1) ? h.x : -h.x, (i & 2) ? h.y : -h.y, (i & 4) ? h.z : -h.z};
    corner[i] = center + rotation * local;
  }
  // Corners differing in one bit share an edge.
  for (int i = 0; i < 8; ++i)
    for (int bit = 1; bit < 8; bit <<= 1)
      if (!(i & bit)) Line(corner[i], corner[i | bit], color);
}

void DebugLineBatch::Arc(Vector3 center, Vector3 u, Vector3 v, float radius, float turns, Color color) {
  // A full circle gets 16 segments and a half circle 8; the minimum of 2 keeps the division below
  // away from zero.
  const int n = std::max(2, static_cast<int>(std::ceil(kCircleSegments * turns)));
  const float step = turns * 2.f * 3.14159265f / static_cast<float>(n);
  Vector3 prev = center + u * radius;
  for (int i = 1; i <= n; ++i) {
    float a = step * static_cast<float>(i);
    Vector3 p = center + (u * std::cos(a) + v * std::sin(a)) * radius;
    Line(prev, p, color);
    prev = p;
  }
}

void DebugLineBatch::Sphere(Vector3 center, float radius, Color color) {
  const Vector3 x{1, 0, 0}, y{0, 1, 0}, z{0, 0, 1};
  Arc(center, x, y, radius, 1, color);
  Arc(center, x, z, radius, 1, color);
  Arc(center, y, z, radius, 1, color);
}

void DebugLineBatch::Capsule(Vector3 a, Vector3 b, float radius, Color color) {
  Vector3 axis = b - a;
  // Ends that coincide give no direction to normalise.
  if (axis.sqrMagnitude() < 1e-12f) return Sphere(a, radius, color);
  axis = axis.normalized();
  // The cross product needs a helper that is not parallel to the axis, so a nearly vertical axis
  // takes x instead of y.
  Vector3 helper = std::abs(axis.y) < 0.9f ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
  Vector3 u = Vector3::Cross(axis, helper).normalized();
  Vector3 v = Vector3::Cross(axis, u);
  Arc(a, u, v, radius, 1, color);
  Arc(b, u, v, radius, 1, color);
  for (Vector3 side : {u, v, u * -1.f, v * -1.f}) Line(a + side * radius, b + side * radius, color);
  // Half circles over each end.
  Arc(b, u, axis, radius, 0.5f, color);
  Arc(b, v, axis, radius, 0.5f, color);
  Arc(a, u, axis * -1.f, radius, 0.5f, color);
  Arc(a, v, axis * -1.f, radius, 0.5f, color);
}

void DebugLineBatch::Text(Vector3 at, std::string_view text, Color color) {
  labels_.push_back({at, std::string(text), color});
}

}  // namespace Engine
