#pragma once
// Where a sprite's quad lies in its object's space, and the plain textures draws fall back to.
#include <array>
#include <memory>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"
#include "engine/math/Bounds.h"

namespace Engine {

/// Corners in local units: bottom-left, bottom-right, top-right, top-left (pivot at the origin).
std::array<Vector2, 4> SpriteCorners(const Sprite& s);
/// Texture coordinates of the same corners (v = 0 at the texture's top row).
std::array<Vector2, 4> SpriteUVs(const Sprite& s);
Bounds SpriteLocalBounds(const Sprite& s);
/// A 1x1 white texture shared by draws that have none.
const std::shared_ptr<Texture>& WhiteTexture();

}  // namespace Engine
