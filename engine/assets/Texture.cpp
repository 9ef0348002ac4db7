/*
 * Holds an RGBA8 image in memory and decodes image files into it with stb_image. LoadImageFile and
 * FromPixels both go through SetPixels, which checks the size and raises the version.
 */
#include "engine/assets/Texture.h"

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC  // file-local copy: other modules may build their own stb parts
#define STBI_ONLY_PNG
#define STBI_FAILURE_USERMSG
#include <stb_image.h>

#include "engine/core/Log.h"
#include "engine/serialization/DataErrors.h"
#include "engine/serialization/FieldVisitor.h"

namespace Engine {

ENGINE_REGISTER_CLASS(Texture, "Engine.Texture");

bool Texture::SetPixels(int width, int height, std::vector<uint8_t> rgba) {
  // The sign tests come first because a negative int turns into a huge size_t. A 2 x 3 image needs
  // 24 bytes. On refusal the old pixels and version stay.
  if (width < 0 || height < 0 || rgba.size() != size_t(width) * size_t(height) * 4) return false;
  width_ = width;
  height_ = height;
  pixels_ = std::move(rgba);
  ++version_;
  return true;
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color(0, 0, 0, 0);
  // Rows lie one after another, four bytes a pixel: in an image 10 wide, (3, 2) starts at byte (2
  // * 10 + 3) * 4 = 92.
  const uint8_t* p = &pixels_[(size_t(y) * width_ + x) * 4];
  return Color(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f, p[3] / 255.f);
}

bool Texture::LoadImageFile(const std::string& fsPath, const std::string& displayName) {
  int w = 0, h = 0, n = 0;
  // The final 4 makes stb deliver RGBA whatever the file holds; n receives the file's own channel
  // count and is not used.
  stbi_uc* data = stbi_load(fsPath.c_str(), &w, &h, &n, 4);
  if (!data) {
    DataErrors::Report(displayName, "", fmt::format("cannot read image: {}", stbi_failure_reason()));
    return false;
  }
  std::vector<uint8_t> px(data, data + size_t(w) * size_t(h) * 4);
  stbi_image_free(data);
  return SetPixels(w, h, std::move(px));
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<uint8_t> rgba, std::string name) {
  auto t = std::make_shared<Texture>();
  t->SetName(std::move(name));
  if (!t->SetPixels(width, height, std::move(rgba))) return nullptr;
  return t;
}

void Texture::VisitFields(FieldVisitor& v) {
  DataAsset::VisitFields(v);
  v.Field("pointFilter", pointFilter);
}

}  // namespace Engine
