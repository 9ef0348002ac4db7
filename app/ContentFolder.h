#pragma once
// Where the game's content (the assets/ folder with its build list) is found.
#include <filesystem>
#include <string>

struct ContentFolder {
  std::filesystem::path root;  // empty when none was found
  std::string error;           // one line saying where it looked, when none was found

  /// `asked`: the --assets folder (only that one is tried when given). Else the nearest
  /// assets/ beside the executable or above it, else `sourceAssets` (the build's own source).
  static ContentFolder Find(const std::filesystem::path& asked, const std::filesystem::path& executable,
                            const std::filesystem::path& sourceAssets);
  /// The build list inside a content folder.
  static std::filesystem::path BuildList(const std::filesystem::path& root) { return root / "scenes" / "build.json"; }
};
