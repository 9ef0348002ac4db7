#pragma once
// Command-line flags of the brawler executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Options {
  bool headless = false;
  long long frames = -1;  // -1: run until quit
  std::optional<uint64_t> seed;
  std::string dataDir;
  std::string assetsDir;
  std::string scene;
  std::string platform = "desktop";
  std::string screenshot;
  std::string inputScript;
  long long screenshotFrame = -1;
  bool debugDraw = false;
  bool help = false;
  /// Print the local game service's reports and exit.
  bool achievements = false;
};

/// Parses argv; on a bad or unknown flag returns none and fills `error`.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
/// The usage line and one line per flag.
std::string UsageText();
