#pragma once
// Shared set-up for scene tests and benchmarks: a headless world whose asset store reads the
// repository's assets/ and whose build list is the small test scene tree under assets/tests/.
#include <filesystem>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/loading/SceneManager.h"
#include "engine/testing/TestAssetClasses.h"
#include "engine/testing/TestWorld.h"

namespace Engine::Testing {

class SceneTestWorld : public TestWorld {
 public:
  /// `assetsRoot`: the repository's assets folder (tests pass BRAWLER_SOURCE_DIR "/assets").
  explicit SceneTestWorld(const std::filesystem::path& assetsRoot,
                          const std::string& buildList = "tests/scenes/build.json");
  AssetDatabase& assets() { return AssetDatabase::Of(world()); }
  SceneManager& scenes() { return SceneManager::Of(world()); }
};

/// Writes a scene of `count` objects (each with a recorder, every tenth a template instance)
/// under `dir`; returns its path relative to `dir`.
std::string WriteLargeScene(const std::filesystem::path& dir, int count);

}  // namespace Engine::Testing
