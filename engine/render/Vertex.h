#pragma once
// The one vertex layout every draw uses: position, texture coordinate, colour.
#include "engine/math/Color.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

struct Vertex {
  Vector3 position;
  Vector2 uv;
  Color color = Color::white();
};

}  // namespace Engine
