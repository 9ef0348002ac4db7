#pragma once
// Shared by the fuzz targets: a quiet log (bad input is logged on every run) and a scratch
// folder in memory for the targets that read their input from a file.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/Log.h"

namespace FuzzSupport {

inline void QuietLog() { Engine::Log::SetEcho(false); }

/// Drops what one input logged when it ends: lines kept across inputs would look like
/// leaks to the fuzzer and make it scan for them after every input.
struct ForgetLog {
  ~ForgetLog() { Engine::Log::Clear(); }
};

/// A folder of this process, on a memory file system when there is one.
inline const std::filesystem::path& Scratch() {
  static const std::filesystem::path dir = [] {
    std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    auto d = base / ("brawler-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace FuzzSupport
