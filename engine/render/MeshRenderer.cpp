/*
 * Supplies the bounds and the draw data for the mesh held by the MeshFilter on the same object.
 * BuildDraw keeps a coloured vertex copy and hands out pointers into it and into the mesh's own
 * index array, so both must stay unchanged while the item is in use.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/scene/Transform.h"

namespace Engine {

MeshRenderer::MeshRenderer() {
  sharedMaterial_ = Material::Create("Unlit-Default");
  sharedMaterial_->renderQueue = 2000;
}

Bounds MeshRenderer::bounds() const {
  auto* f = GetComponent<MeshFilter>();
  if (!f || !f->mesh) return Bounds(transform()->position(), Vector3::zero());
  const Bounds& lb = f->mesh->bounds();
  Matrix4x4 m = transform()->localToWorldMatrix();
  Vector3 mn = lb.min(), mx = lb.max();
  Bounds b;
  bool first = true;
  for (int i = 0; i < 8; ++i) {
    // The bits of i pick the corner: 5 is binary 101, giving max x, min y, max z. All eight are
    // needed because rotation can make any of them the outermost.
    Vector3 p = m.MultiplyPoint3x4(Vector3(i & 1 ? mx.x : mn.x, i & 2 ? mx.y : mn.y, i & 4 ? mx.z : mn.z));
    if (first) b.SetMinMax(p, p), first = false;
    else b.Encapsulate(p);
  }
  return b;
}

bool MeshRenderer::BuildDraw(DrawItem& out) {
  auto* f = GetComponent<MeshFilter>();
  if (!f || !f->mesh || f->mesh->triangles.empty()) return false;
  const Mesh* mesh = f->mesh.get();
  // Edits to the mesh arrays reach the vertex copy only after RecalculateBounds has moved the
  // version.
  if (mesh != builtFrom_ || mesh->version() != builtVersion_ || !(color == builtColor_)) {
    mesh->Build(verts_);
    for (auto& v : verts_) v.color = color;
    builtFrom_ = mesh, builtVersion_ = mesh->version(), builtColor_ = color;
  }
  out.vertices = verts_.data();
  out.vertexCount = static_cast<uint32_t>(verts_.size());
  out.indices = mesh->triangles.data();
  out.indexCount = static_cast<uint32_t>(mesh->triangles.size());
  out.material = drawMaterial();
  out.texture = nullptr;
  out.model = transform()->localToWorldMatrix();
  out.transparent = IsTransparent();
  return true;
}

}  // namespace Engine
