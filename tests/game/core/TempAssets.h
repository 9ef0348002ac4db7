#pragma once
// A throw-away assets folder for streaming tests: write a few files, point the world's asset
// store at it, and remove it afterwards.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>

#include "engine/assets/AssetDatabase.h"
#include "engine/scene/World.h"

namespace CoreTesting {

class TempAssets {
 public:
  TempAssets()
      : dir_(std::filesystem::temp_directory_path() /
             ("brawler-assets-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
  }
  ~TempAssets() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempAssets(const TempAssets&) = delete;
  TempAssets& operator=(const TempAssets&) = delete;

  void Write(const std::string& rel, const std::string& text) const {
    auto p = dir_ / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  /// Links every entry of the game's own assets folder in, so written files sit beside real
  /// content (removing the folder removes the links, not what they point at).
  void LinkGameAssets() const {
    for (auto& e : std::filesystem::directory_iterator(BRAWLER_SOURCE_DIR "/assets"))
      std::filesystem::create_symlink(e.path(), dir_ / e.path().filename());
  }
  void Use(Engine::World& world) const { Engine::AssetDatabase::Of(world).SetRoot(dir_); }
  const std::filesystem::path& dir() const { return dir_; }

 private:
  std::filesystem::path dir_;
};

}  // namespace CoreTesting
