#pragma once
// Sprite atlases known to one world, by atlas name. A sprite that names an atlas nobody has
// registered yet raises `atlasRequested`; the game answers (after streaming the atlas in) by
// calling the reply, which registers the atlas and hands it to everyone who waited for it.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/SpriteAtlas.h"
#include "engine/core/Multicast.h"
#include "engine/scene/WorldSystem.h"

namespace Engine {

class World;

class SpriteAtlasRegistry final : public WorldSystem {
 public:
  using Ready = std::function<void(std::shared_ptr<SpriteAtlas>)>;
  /// The registry of `world`, added on first use.
  static SpriteAtlasRegistry& Of(World& world);

  /// Makes `atlas` known under its name (a second one of the same name replaces the first).
  void Register(std::shared_ptr<SpriteAtlas> atlas);
  void Unregister(std::string_view name);
  std::shared_ptr<SpriteAtlas> Find(std::string_view name) const;
  /// The sprite `spriteName` of a registered atlas, or none.
  std::shared_ptr<Sprite> GetSprite(std::string_view atlasName, std::string_view spriteName) const;

  /// Gives the atlas to `ready`: at once when registered, else when the game answers the
  /// request. With nobody listening, `ready` gets none at once (a warning is logged).
  void Request(const std::string& name, Ready ready);
  /// Raised once per atlas name while it is missing: (name, reply). Call the reply with the
  /// atlas, or with none when it cannot be had.
  Multicast<std::string, Ready> atlasRequested;

 private:
  std::unordered_map<std::string, std::shared_ptr<SpriteAtlas>> atlases_;
  std::unordered_map<std::string, std::vector<Ready>> waiting_;
};

}  // namespace Engine
