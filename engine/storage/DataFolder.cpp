/*
 * Works the folder path out afresh on each call: the override if one is set, otherwise the
 * environment, with the directories created before the path is handed back. The override and the
 * last failed path are shared between threads under one mutex, which is not held during the disk
 * work.
 */
#include "engine/storage/DataFolder.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/core/Log.h"

namespace Engine {
namespace {
std::mutex g_mutex;
std::string g_override;
std::string g_failedPath;  // the last path that could not be created, so it is logged once

// An unset variable and one set to nothing both come back empty, so callers test a single case.
std::string FromEnv(const char* name) {
  const char* v = std::getenv(name);
  return (v && *v) ? std::string(v) : std::string();
}

// Stops at one character, so "/" survives while "/data//" becomes "/data".
std::string StripSlash(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}
}  // namespace

void DataFolder::SetOverride(std::string dir) {
  std::lock_guard lock(g_mutex);
  g_override = StripSlash(std::move(dir));
}

std::string DataFolder::DefaultPath() {
  std::string xdg = FromEnv("XDG_DATA_HOME");
  // Relative XDG paths are invalid by the base-directory rules and are ignored.
  if (!xdg.empty() && xdg.front() == '/') return StripSlash(xdg) + "/brawler";
  std::string home = FromEnv("HOME");
  if (home.empty()) home.assign(1, '.');
  return StripSlash(home) + "/.local/share/brawler";
}

std::string DataFolder::Path() {
  std::string path;
  {
    std::lock_guard lock(g_mutex);
    path = g_override;
  }
  if (path.empty()) path = DefaultPath();
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  if (ec) {
    std::lock_guard lock(g_mutex);
    // A different failing path is logged again; the same one repeated stays quiet.
    if (g_failedPath != path) {
      g_failedPath = path;
      Log::Error("Data folder {} cannot be created: {}", path, ec.message());
    }
  }
  return path;
}

std::string DataFolder::PathOf(const std::string& fileName) { return Path() + "/" + fileName; }

}  // namespace Engine
