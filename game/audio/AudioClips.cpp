/*
 * Resolves clip names to files and keeps the loaded clips in one AudioClips state object per
 * world. Get looks in that store first; on a miss it has FileOf choose a file, loads it and stores
 * the outcome, even a null one. PathOf searches the same store backwards, from clip to key.
 */
#include "game/audio/AudioClips.h"

#include <filesystem>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"

namespace Core::Audio {

// The key is the text as asked, so "HitSpark" and "audio/HitSpark.wav" make two entries and two
// clip objects, which compare as different.
AudioClipPtr AudioClips::Get(Engine::World& world, const std::string& path) {
  if (path.empty()) return nullptr;
  auto& store = world.services().State<AudioClips>();
  auto it = store.loaded.find(path);
  if (it != store.loaded.end()) return it->second;
  AudioClipPtr clip;
  const std::string rel = FileOf(world, path);
  if (!rel.empty()) clip = Engine::AudioClip::Load(Engine::AssetDatabase::Of(world).FilePath(rel).string());
  if (!clip) Engine::Log::Error("Missing audio clip: {}", path);
  // A null clip is stored too; later requests then end at the lookup above, without disk access or
  // a second log line.
  return store.loaded.emplace(path, std::move(clip)).first->second;
}

std::string AudioClips::FileOf(Engine::World& world, const std::string& path) {
  if (path.empty()) return {};
  auto& db = Engine::AssetDatabase::Of(world);
  // Text after a last dot counts as an extension: "music/Stage1_Street" is tried as .wav and then
  // .ogg, while "v1.5" is taken as a complete asset path.
  const bool named = std::filesystem::path(path).extension().empty();
  for (const std::string& rel : named ? std::vector<std::string>{"audio/" + path + ".wav", "audio/" + path + ".ogg"}
                                      : std::vector<std::string>{path}) {
    const std::filesystem::path file = db.FilePath(rel, false);
    // The error_code overload reports a file system failure as false instead of throwing.
    std::error_code ec;
    if (!file.empty() && std::filesystem::is_regular_file(file, ec)) return rel;
  }
  return {};
}

// The answer is the stored key, in the form Get was asked with.
std::string AudioClips::PathOf(Engine::World& world, const Engine::AudioClip* clip) {
  if (!clip) return {};
  for (auto& [path, c] : world.services().State<AudioClips>().loaded)
    if (c.get() == clip) return path;
  return {};
}

}  // namespace Core::Audio
