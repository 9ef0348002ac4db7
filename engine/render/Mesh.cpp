/*
 * Builds triangle meshes, either as ready-made shapes or from caller data, and turns them into
 * draw vertices. Each factory fills the public arrays and ends with RecalculateBounds, which also
 * moves the version that users of the mesh compare to notice edits. Build reads the arrays as they
 * stand at the time of the call.
 */
#include "engine/render/Mesh.h"

#include "engine/core/Log.h"

namespace Engine {

std::shared_ptr<Mesh> Mesh::Quad() {
  auto m = std::make_shared<Mesh>();
  m->vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
  // v runs downward: the top edge at y 0.5 has v 0 and the bottom edge has v 1.
  m->uv = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  m->normals.assign(4, Vector3::back());
  m->triangles = {0, 1, 2, 0, 2, 3};
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::Box() {
  auto m = std::make_shared<Mesh>();
  const Vector3 n[6] = {Vector3::right(), Vector3::left(), Vector3::up(), Vector3::down(), Vector3::forward(), Vector3::back()};
  // Each face gets four vertices of its own, 24 in all, because a corner shared by three faces
  // would need three normals.
  for (const Vector3& f : n) {
    // Two axes spanning the face.
    Vector3 u = std::fabs(f.y) > 0.5f ? Vector3::right() : Vector3::up();
    // With v as f cross u, u cross v gives f again, so the corners below run round the outward
    // normal in the same sense on every face.
    Vector3 v = Vector3::Cross(f, u);
    // Taken before the pushes, so it is the index of this face's first corner: 0, 4, 8 and so on.
    uint32_t base = static_cast<uint32_t>(m->vertices.size());
    Vector3 c = f * 0.5f;
    m->vertices.push_back(c - u * 0.5f - v * 0.5f);
    m->vertices.push_back(c + u * 0.5f - v * 0.5f);
    m->vertices.push_back(c + u * 0.5f + v * 0.5f);
    m->vertices.push_back(c - u * 0.5f + v * 0.5f);
    m->uv.insert(m->uv.end(), {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    m->normals.insert(m->normals.end(), 4, f);
    m->triangles.insert(m->triangles.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  }
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::Plane() {
  auto m = std::make_shared<Mesh>();
  m->vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
  m->uv = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
  m->normals.assign(4, Vector3::up());
  m->triangles = {0, 2, 1, 0, 3, 2};
  m->RecalculateBounds();
  return m;
}

std::shared_ptr<Mesh> Mesh::FromVertices(std::vector<Vector3> vertices, std::vector<uint32_t> triangles,
                                         std::vector<Vector2> uv, std::vector<Vector3> normals) {
  auto m = std::make_shared<Mesh>();
  m->vertices = std::move(vertices);
  // Rounds down to full triangles so that i + 2 stays inside the list: 7 indices give 6, and the
  // last one is dropped.
  size_t whole = triangles.size() - triangles.size() % 3;
  for (size_t i = 0; i < whole; i += 3) {
    if (triangles[i] >= m->vertices.size() || triangles[i + 1] >= m->vertices.size() ||
        triangles[i + 2] >= m->vertices.size()) {
      Log::Error("Mesh: triangle {} refers to a vertex that does not exist; dropped", i / 3);
      continue;
    }
    m->triangles.insert(m->triangles.end(), {triangles[i], triangles[i + 1], triangles[i + 2]});
  }
  if (whole != triangles.size()) Log::Error("Mesh: triangle list is not a multiple of three; tail dropped");
  m->uv = std::move(uv);
  m->normals = std::move(normals);
  m->RecalculateBounds();
  return m;
}

void Mesh::RecalculateBounds() {
  // Moves before the empty check, so emptying a mesh also counts as a change.
  ++version_;
  if (vertices.empty()) {
    bounds_ = {};
    return;
  }
  // Starting from a real vertex keeps the origin out of the box when the mesh lies away from it.
  Vector3 mn = vertices[0], mx = vertices[0];
  for (auto& v : vertices) mn = Vector3::Min(mn, v), mx = Vector3::Max(mx, v);
  bounds_.SetMinMax(mn, mx);
}

// Only vertices sets the output size: a short uv list is padded with zeros and extra entries are
// ignored. Normals are not part of the draw vertex.
void Mesh::Build(std::vector<Vertex>& out) const {
  out.resize(vertices.size());
  for (size_t i = 0; i < vertices.size(); ++i)
    out[i] = {vertices[i], i < uv.size() ? uv[i] : Vector2{}, Color::white()};
}

}  // namespace Engine
