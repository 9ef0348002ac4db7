#pragma once
// The world's loaded sound files by clip name: a record or a table names a clip by an id
// ("HitSpark", "music/Stage1_Street": the file audio/<id>.wav or .ogg under the assets folder) or
// by an asset path with its extension. Every player of the world shares one loaded clip per
// name, so "the same clip" is the same object. A name that finds no readable file logs
// "Missing audio clip: " once and yields none.
#include <map>
#include <memory>
#include <string>

#include "engine/audio/AudioClip.h"

namespace Engine {
class World;
}

namespace Core::Audio {

using AudioClipPtr = std::shared_ptr<Engine::AudioClip>;

class AudioClips {
 public:
  /// The clip named `path`; none for an empty or missing name.
  static AudioClipPtr Get(Engine::World& world, const std::string& path);
  /// The asset path a clip name stands for; empty when no file of it exists.
  static std::string FileOf(Engine::World& world, const std::string& path);
  /// The asset path a clip was loaded from; empty for clips made in code.
  static std::string PathOf(Engine::World& world, const Engine::AudioClip* clip);

  std::map<std::string, AudioClipPtr> loaded;  // a missing file is remembered as none
};

}  // namespace Core::Audio
