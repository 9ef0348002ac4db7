#pragma once
// One draw handed to the render device. Pointers are valid for the duration of the call only.
#include <cstdint>
#include <memory>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/render/Vertex.h"

namespace Engine {

class Material;
class Texture;

enum class StencilMode { None, WriteMask, InsideMask, OutsideMask };

struct DrawItem {
  const Vertex* vertices = nullptr;
  uint32_t vertexCount = 0;
  const uint32_t* indices = nullptr;
  uint32_t indexCount = 0;
  const Material* material = nullptr;  // none: the built-in unlit program
  std::shared_ptr<Texture> texture;  // "_MainTex" of this draw (sprite or glyph texture)
  Matrix4x4 model;
  bool transparent = true;
  bool depthTest = true;
  /// Indices pair up into line segments instead of making triangles (debug outlines).
  bool lines = false;
  StencilMode stencil = StencilMode::None;
};

}  // namespace Engine
