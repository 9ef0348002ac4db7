/*
 * Holds RGBA8 pixels in memory, filled with a colour, decoded through stb_image or written by
 * callers. Each constructed texture takes its id from an atomic counter, so textures made on
 * different threads get different ids. The version number tells users of the pixels that they
 * changed; SetPixels raises it itself, while SetPixel leaves that to a later Apply().
 */
#include "engine/render/Texture2D.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "engine/core/Log.h"

namespace Engine {
namespace {
std::atomic<uint64_t> nextTextureId{1};
// Clamps first, then rounds to nearest: 0.5 gives 128, and 1.7 gives 255.
uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); }
}  // namespace

// Sizes below 1 become 1, so the pixel buffer is not empty and GetPixel has something to clamp to.
Texture2D::Texture2D(int width, int height, Color fill)
    : width_(std::max(width, 1)), height_(std::max(height, 1)), id_(nextTextureId++) {
  pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
  const uint8_t px[4] = {ToByte(fill.r), ToByte(fill.g), ToByte(fill.b), ToByte(fill.a)};
  for (size_t i = 0; i < pixels_.size(); i += 4) std::memcpy(&pixels_[i], px, 4);
}

std::shared_ptr<Texture2D> Texture2D::Load(const std::string& path) {
  int w = 0, h = 0, n = 0;
  // The final 4 makes stb_image deliver RGBA whatever the file holds; n receives the file's own
  // channel count.
  stbi_uc* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) {
    Log::Error("Texture: cannot load \"{}\" ({})", path, stbi_failure_reason() ? stbi_failure_reason() : "?");
    return nullptr;
  }
  auto t = std::make_shared<Texture2D>(w, h);
  std::memcpy(t->pixels_.data(), data, t->pixels_.size());
  stbi_image_free(data);
  auto slash = path.find_last_of('/');
  t->name = slash == std::string::npos ? path : path.substr(slash + 1);
  return t;
}

// One object for all callers, so changing its pixels or filter changes it for everyone using it.
const std::shared_ptr<Texture2D>& Texture2D::White() {
  static const auto white = [] {
    auto t = std::make_shared<Texture2D>(1, 1, Color::white());
    t->name = "white";
    return t;
  }();
  return white;
}

// Coordinates outside the image are ignored here, whereas GetPixel clamps them to the nearest
// edge.
void Texture2D::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // Four bytes per pixel, row by row: with width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 4 =
  // 36.
  uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  p[0] = ToByte(c.r), p[1] = ToByte(c.g), p[2] = ToByte(c.b), p[3] = ToByte(c.a);
}

Color Texture2D::GetPixel(int x, int y) const {
  x = std::clamp(x, 0, width_ - 1);
  y = std::clamp(y, 0, height_ - 1);
  const uint8_t* p = &pixels_[(static_cast<size_t>(y) * width_ + x) * 4];
  return {p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f};
}

void Texture2D::SetPixels(const uint8_t* rgba, int width, int height) {
  if (width != width_ || height != height_) {
    width_ = std::max(width, 1);
    height_ = std::max(height, 1);
    pixels_.resize(static_cast<size_t>(width_) * height_ * 4);
  }
  std::memcpy(pixels_.data(), rgba, pixels_.size());
  Apply();
}

}  // namespace Engine
