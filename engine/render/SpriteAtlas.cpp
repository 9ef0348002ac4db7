/*
 * Reads a JSON sprite sheet and cuts its texture into named sprites. The texture is loaded before
 * the entries are read, because each rectangle is checked against its size. An entry without a
 * name or with a rectangle outside the texture is logged and skipped. The sprites made by Load
 * share the atlas's one texture object.
 */
#include "engine/render/SpriteAtlas.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"

namespace Engine {

std::shared_ptr<SpriteAtlas> SpriteAtlas::Load(const std::string& jsonPath) {
  std::ifstream in(jsonPath);
  if (!in) {
    Log::Error("SpriteAtlas: cannot open \"{}\"", jsonPath);
    return nullptr;
  }
  // With exceptions turned off, malformed JSON comes back as a discarded value, which the next
  // test catches.
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("texture") || !j["texture"].is_string()) {
    Log::Error("SpriteAtlas: \"{}\" is not a sprite sheet (needs a \"texture\" field)", jsonPath);
    return nullptr;
  }
  std::string dir;
  // "ui/icons.json" gives "ui/"; a path without a slash leaves dir empty.
  if (auto slash = jsonPath.find_last_of('/'); slash != std::string::npos) dir = jsonPath.substr(0, slash + 1);
  auto atlas = std::make_shared<SpriteAtlas>();
  atlas->name = j.value("name", jsonPath);
  std::string texName = j["texture"].get<std::string>();
  if (texName.find("..") != std::string::npos || (!texName.empty() && texName[0] == '/')) {
    Log::Error("SpriteAtlas: \"{}\": texture \"{}\" must be a file next to the sheet", jsonPath, texName);
    return nullptr;
  }
  atlas->texture_ = Texture2D::Load(dir + texName);
  if (!atlas->texture_) return nullptr;
  float ppu = j.value("pixelsPerUnit", 100.f);
  // Texture2D::Load makes a new object on each call, so the filter does not reach other atlases.
  if (j.contains("filter") && j["filter"] == "point") atlas->texture_->filterMode = FilterMode::Point;
  // A sheet without a sprite list still gives an atlas with its texture.
  if (!j.contains("sprites") || !j["sprites"].is_array()) return atlas;
  int index = 0;
  for (auto& e : j["sprites"]) {
    ++index;
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string()) {
      Log::Error("SpriteAtlas: \"{}\": sprite {} has no name", jsonPath, index - 1);
      continue;
    }
    // A missing w or h reads as 0 and is refused below. On a texture 128 pixels wide, x = 100 with
    // w = 32 ends at 132 and is refused; x = 96 ends at 128 and passes.
    Rect r(e.value("x", 0.f), e.value("y", 0.f), e.value("w", 0.f), e.value("h", 0.f));
    if (r.width <= 0 || r.height <= 0 || r.x < 0 || r.y < 0 || r.xMax() > atlas->texture_->width() ||
        r.yMax() > atlas->texture_->height()) {
      Log::Error("SpriteAtlas: \"{}\": sprite \"{}\" lies outside the texture", jsonPath,
                 e["name"].get<std::string>());
      continue;
    }
    Vector2 pivot{0.5f, 0.5f};
    if (e.contains("pivot") && e["pivot"].is_array() && e["pivot"].size() == 2)
      pivot = {e["pivot"][0].get<float>(), e["pivot"][1].get<float>()};
    auto s = Sprite::Create(atlas->texture_, r, pivot, e.value("pixelsPerUnit", ppu));
    // Create named the sprite after the texture; GetSprite needs the entry's own name.
    s->name = e["name"].get<std::string>();
    atlas->sprites_.push_back(std::move(s));
  }
  return atlas;
}

// With duplicate names the first one added wins.
std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
  for (auto& s : sprites_)
    if (s->name == name) return s;
  return nullptr;
}

}  // namespace Engine
