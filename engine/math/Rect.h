/*
 * Describes an axis-aligned rectangle by its minimum corner and size, from which edges, centre and
 * hit tests are derived; the tests expect width and height not to be negative.
 */
#pragma once
#include "engine/math/Vector2.h"

namespace Engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  constexpr Rect() = default;
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}
  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 position() const { return {x, y}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
  // Minimum edges are inside and maximum edges outside, so a point on a shared border belongs to
  // one neighbour only.
  constexpr bool Contains(Vector2 p) const { return p.x >= x && p.x < xMax() && p.y >= y && p.y < yMax(); }
  // Touching is not overlapping: spans 0 to 10 and 10 to 20 give false.
  constexpr bool Overlaps(const Rect& o) const {
    return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax();
  }
  static constexpr Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }
  bool operator==(const Rect&) const = default;
};

}  // namespace Engine
