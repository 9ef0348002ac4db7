#pragma once
// The game's own name and version, shown in logs and window titles.
namespace Core {
inline constexpr const char* kGameTitle = "Brawler";
inline constexpr const char* kGameVersion = "0.1.0";
}  // namespace Core
