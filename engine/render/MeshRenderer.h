#pragma once
// A mesh on an object (MeshFilter) and the renderer that draws it with its material.
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace Engine {

class MeshFilter : public Component {
 public:
  ENGINE_CLONEABLE(MeshFilter)
  void VisitFields(FieldVisitor& v) override;
  std::shared_ptr<Mesh> mesh;

 protected:
  std::string shape_;  // built-in shape name when read from data
  bool WantsFrameCallbacks() const override { return false; }
};

class MeshRenderer : public Renderer {
 public:
  ENGINE_CLONEABLE(MeshRenderer)
  void VisitFields(FieldVisitor& v) override;
  MeshRenderer();
  MeshRenderer(const MeshRenderer& o) : Renderer(o) {}
  /// Vertex colour of the whole mesh, multiplied with the material colour.
  Color color = Color::white();
  Bounds bounds() const override;
  bool BuildDraw(DrawItem& out) override;

 private:
  std::vector<Vertex> verts_;
  const Mesh* builtFrom_ = nullptr;
  uint32_t builtVersion_ = 0;
  Color builtColor_;
};

}  // namespace Engine
