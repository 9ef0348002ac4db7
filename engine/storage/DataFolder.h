#pragma once
// The player's data folder: where the save, the preferences and the settings live.
// Resolved once per process from `--data-dir`, else $XDG_DATA_HOME/brawler, else
// ~/.local/share/brawler. The folder is created on first use.
#include <string>

namespace Engine {

class DataFolder {
 public:
  /// Uses `dir` instead of the environment (the `--data-dir` flag). Empty restores the default.
  static void SetOverride(std::string dir);
  /// The folder path without a trailing slash, created if missing. When it cannot be
  /// created the error is logged once and the path is still returned (writes then fail).
  static std::string Path();
  /// `Path()` joined with a file name, e.g. PathOf("data.sav").
  static std::string PathOf(const std::string& fileName);
  /// The folder the environment names, without the override and without creating it.
  static std::string DefaultPath();
};

}  // namespace Engine
