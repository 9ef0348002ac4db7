#pragma once
// A CPU-side image: RGBA8 pixels, rows from the top of the image down, as PNG stores them.
// Loaded from a .png under assets/; the renderer uploads it and may drop nothing here.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/math/Color.h"

namespace Engine {

class Texture : public DataAsset {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  /// width * height * 4 bytes.
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  /// Nearest-neighbour sampling for pixel art (the default); false blends.
  bool pointFilter = true;
  /// Bumped on every change of the pixels, so an uploaded copy knows it is stale.
  uint32_t version() const { return version_; }

  /// Replaces the pixels; `rgba` must hold width * height * 4 bytes.
  bool SetPixels(int width, int height, std::vector<uint8_t> rgba);
  /// Pixel at (x, y), y from the top; clear black outside.
  Color GetPixel(int x, int y) const;
  /// Decodes a PNG (or any image stb reads) from the file system; false and a log line on failure.
  [[nodiscard]] bool LoadImageFile(const std::string& fsPath, const std::string& displayName);

  [[nodiscard]] static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<uint8_t> rgba, std::string name = {});

  void VisitFields(FieldVisitor& v) override;

 private:
  int width_ = 0;
  int height_ = 0;
  uint32_t version_ = 0;
  std::vector<uint8_t> pixels_;
};

}  // namespace Engine
