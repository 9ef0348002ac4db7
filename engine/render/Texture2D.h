#pragma once
// CPU-side RGBA8 image the renderer uploads on first use and again after Apply().
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"

namespace Engine {

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Clamp, Repeat };

class Texture2D {
 public:
  /// A `width` x `height` texture filled with `fill`.
  Texture2D(int width, int height, Color fill = Color::clear());

  /// Loads a PNG (or any format stb_image reads). Logs and returns none on failure.
  static std::shared_ptr<Texture2D> Load(const std::string& path);
  /// A 1x1 white texture shared by draws that have none.
  static const std::shared_ptr<Texture2D>& White();

  int width() const { return width_; }
  int height() const { return height_; }
  /// Row 0 is the top row of the image.
  std::vector<uint8_t>& pixels() { return pixels_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  void SetPixel(int x, int y, Color c);
  Color GetPixel(int x, int y) const;
  /// Replaces the pixels (size must be width*height*4) and marks the texture changed.
  void SetPixels(const uint8_t* rgba, int width, int height);
  /// Marks the pixels changed so the GPU copy is refreshed.
  void Apply() { ++version_; }

  uint64_t id() const { return id_; }
  uint32_t version() const { return version_; }

  std::string name;
  FilterMode filterMode = FilterMode::Bilinear;
  TextureWrapMode wrapMode = TextureWrapMode::Clamp;

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  uint64_t id_;
  uint32_t version_ = 1;
};

}  // namespace Engine
