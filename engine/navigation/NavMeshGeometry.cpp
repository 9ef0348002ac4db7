/*
 * Flattens the colliders and carving obstacles of a world into plain arrays that a mesh build can
 * read without touching the scene. Collect first turns colliders into world-space triangles, boxes
 * going through AddBox and so through AddTriangle, and then records each carving obstacle as an
 * axis-aligned box to exclude. Corner order matters throughout, because the winding of a triangle
 * tells which way it faces.
 */
#include "engine/navigation/NavMeshGeometry.h"

#include <algorithm>
#include <cmath>

#include "engine/navigation/NavMeshBuildSettings.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/scene/World.h"

namespace Engine {

void NavMeshGeometry::AddTriangle(Vector3 a, Vector3 b, Vector3 c) {
  // Each triangle gets three vertices of its own, so base must be read before the insert. With 18
  // floats stored, base is 6 and the new indices are 6, 7 and 8.
  int base = static_cast<int>(vertices.size() / 3);
  for (Vector3 v : {a, b, c}) vertices.insert(vertices.end(), {v.x, v.y, v.z});
  // Upward faces must have (b - a) x (c - a) pointing up.
  triangles.insert(triangles.end(), {base, base + 1, base + 2});
}

void NavMeshGeometry::AddBox(Vector3 c, Vector3 r, Vector3 u, Vector3 f, Vector3 h) {
  Vector3 x = r * h.x, y = u * h.y, z = f * h.z;
  auto quad = [&](Vector3 o, Vector3 a, Vector3 b) {
    // o is the face centre; a, b span it with a x b pointing out.
    Vector3 p0 = o - a - b, p1 = o + a - b, p2 = o + a + b, p3 = o - a + b;
    AddTriangle(p0, p1, p2);
    AddTriangle(p0, p2, p3);
  };
  // The order of the two spans sets the facing: z cross x is +y, so the top looks up, while the
  // bottom swaps them to look down.
  quad(c + y, z, x);   // top
  quad(c - y, x, z);   // bottom
  quad(c + x, y, z);   // +x
  quad(c - x, z, y);   // -x
  quad(c + z, x, y);   // +z
  quad(c - z, y, x);   // -z
}

NavMeshGeometry NavMeshGeometry::Collect(World& world, const NavMeshBuildSettings& s) {
  NavMeshGeometry g;
  for (Collider* c : world.FindObjectsOfType<Collider>()) {
    if (c->isTrigger || dynamic_cast<CharacterController*>(c)) continue;
    if (!(uint32_t(s.layerMask) & (1u << c->layer()))) continue;
    ColliderShape d = c->Describe();
    Transform* t = c->transform();
    if (d.kind == ColliderShape::Kind::Mesh && d.vertices && d.triangles) {
      Matrix4x4 m = t->localToWorldMatrix();
      int n = static_cast<int>(d.vertices->size());
      const auto& tris = *d.triangles;
      for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        int a = tris[i], b = tris[i + 1], cc = tris[i + 2];
        // A triangle with an index outside the vertex array is skipped, and the rest of the mesh
        // is still used.
        if (a < 0 || b < 0 || cc < 0 || a >= n || b >= n || cc >= n) continue;
        // Floor meshes count from either side (as they do for collisions): face each up.
        Vector3 pa = m.MultiplyPoint3x4((*d.vertices)[a]);
        Vector3 pb = m.MultiplyPoint3x4((*d.vertices)[b]);
        Vector3 pc = m.MultiplyPoint3x4((*d.vertices)[cc]);
        // Swapping two corners flips the normal.
        if (Vector3::Cross(pb - pa, pc - pa).y < 0) std::swap(pb, pc);
        g.AddTriangle(pa, pb, pc);
      }
      continue;
    }
    if (d.kind == ColliderShape::Kind::Box) {
      Vector3 s3 = t->lossyScale();
      // Size takes the absolute scale and the centre offset the signed one. With size 2, centre 1
      // and scale -3, the half extent is 3 and the offset -3, so mirrored objects keep a positive
      // box on the correct side.
      Vector3 half = Vector3::Scale(d.size, Vector3(std::fabs(s3.x), std::fabs(s3.y), std::fabs(s3.z))) * 0.5f;
      Quaternion q = t->rotation();
      Vector3 centre = t->position() + q * Vector3::Scale(d.center, s3);
      g.AddBox(centre, q * Vector3::right(), q * Vector3::up(), q * Vector3::forward(), half);
      continue;
    }
    // Round shapes stand in as their bounds.
    Bounds b = c->bounds();
    // A mesh collider with no vertex or triangle array also ends up here.
    g.AddBox(b.center, Vector3::right(), Vector3::up(), Vector3::forward(), b.extents);
  }
  for (NavMeshObstacle* o : world.FindObjectsOfType<NavMeshObstacle>()) {
    if (!o->carving) continue;
    Transform* t = o->transform();
    Vector3 sc = t->lossyScale();
    Vector3 half = Vector3::Scale(o->size, Vector3(std::fabs(sc.x), std::fabs(sc.y), std::fabs(sc.z))) * 0.5f;
    Quaternion q = t->rotation();
    Vector3 centre = t->position() + q * Vector3::Scale(o->center, sc);
    // Each world extent sums the absolute parts of the three rotated half axes. A half size of (1,
    // 1, 2) turned 90 degrees about y gives (2, 1, 1); in between, the result is larger than the
    // box itself.
    Vector3 ext = Vector3(std::fabs((q * Vector3(half.x, 0, 0)).x), std::fabs((q * Vector3(half.x, 0, 0)).y),
                          std::fabs((q * Vector3(half.x, 0, 0)).z)) +
                  Vector3(std::fabs((q * Vector3(0, half.y, 0)).x), std::fabs((q * Vector3(0, half.y, 0)).y),
                          std::fabs((q * Vector3(0, half.y, 0)).z)) +
                  Vector3(std::fabs((q * Vector3(0, 0, half.z)).x), std::fabs((q * Vector3(0, 0, half.z)).y),
                          std::fabs((q * Vector3(0, 0, half.z)).z));
    g.excluded.push_back(Bounds(centre, ext * 2.f));
  }
  return g;
}

}  // namespace Engine
