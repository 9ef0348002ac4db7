#pragma once
// How a navigation mesh is built: which colliders count as floor and the agent it is for.
namespace Engine {

class FieldVisitor;

struct NavMeshBuildSettings {
  /// Layers whose colliders are floor geometry (triggers and controllers never are).
  int layerMask = -1;
  float agentRadius = 0.5f;
  float agentHeight = 2.f;
  /// Highest ledge the agent steps up.
  float agentClimb = 0.4f;
  /// Degrees; steeper triangles are not walkable.
  float agentSlope = 45.f;
  /// Voxel size across and up; smaller is finer and slower.
  float cellSize = 0.1666667f;
  float cellHeight = 0.1f;
  /// Islands smaller than this many cells are dropped.
  int minRegionArea = 16;

  void VisitFields(FieldVisitor& v);
};

}  // namespace Engine
