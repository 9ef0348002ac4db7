#pragma once
// The scenes of the build in order, from assets/scenes/build.json:
//   {"scenes": ["scenes/Boot.json", "scenes/Boot2.json", "scenes/Managers.json", ...]}
// The index is the build index; a scene's name is its file name without extension.
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AssetDatabase;

class BuildList {
 public:
  /// Reads the list; a missing or bad list gives an empty one and an error line.
  [[nodiscard]] bool Load(AssetDatabase& db, const std::string& path = "scenes/build.json");
  void Set(std::vector<std::string> paths);

  int count() const { return static_cast<int>(paths_.size()); }
  /// -1 when no scene of the build has this name (or path).
  int IndexOf(std::string_view nameOrPath) const;
  /// Empty when out of range.
  const std::string& PathOf(int index) const;
  std::string NameOf(int index) const;
  const std::vector<std::string>& paths() const { return paths_; }

  static std::string NameFromPath(std::string_view path);

 private:
  std::vector<std::string> paths_;
};

}  // namespace Engine
