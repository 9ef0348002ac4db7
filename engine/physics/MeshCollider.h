#pragma once
#include <vector>

#include "engine/physics/Collider.h"

namespace Engine {

/// A triangle mesh in local space (floors, walls, stage geometry). Meshes never move as
/// simulated bodies: on an object with a non-kinematic rigid body they act kinematic.
class MeshCollider : public Collider {
 public:
  ENGINE_CLONEABLE(MeshCollider)
  std::vector<Vector3> vertices;
  /// Three vertex indices per triangle.
  std::vector<int> triangles;
  void VisitFields(FieldVisitor& v) override;

  /// Replaces the mesh; bad indices drop their triangle with one log line.
  void SetMesh(std::vector<Vector3> verts, std::vector<int> tris);
  /// Bumped by SetMesh so the physics system knows to rebuild.
  int version() const { return version_; }

  ColliderShape Describe() const override {
    ColliderShape s;
    s.kind = ColliderShape::Kind::Mesh;
    s.vertices = &vertices;
    s.triangles = &triangles;
    return s;
  }

 private:
  int version_ = 0;
};

}  // namespace Engine
