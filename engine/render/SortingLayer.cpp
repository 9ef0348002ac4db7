/*
 * Keeps the process-wide list of sorting layer names and converts between a name and its position
 * in that list, which serves as both id and draw rank. NameToID and IDToName read the one table
 * under its mutex.
 */
#include "engine/render/SortingLayer.h"

#include <algorithm>
#include <mutex>

#include "engine/core/Log.h"

namespace Engine {
namespace {
struct Table {
  std::mutex m;
  std::vector<std::string> names{"Background", "Default", "Foreground", "UI"};
};
Table& T() {
  static Table t;
  return t;
}
}  // namespace

// Ids taken before this call keep their number, which may stand for another layer in the new list.
void SortingLayer::SetLayers(std::vector<std::string> names) {
  std::lock_guard l(T().m);
  if (std::find(names.begin(), names.end(), "Default") == names.end()) names.insert(names.begin(), "Default");
  T().names = std::move(names);
}

const std::vector<std::string>& SortingLayer::layers() { return T().names; }

int SortingLayer::NameToID(std::string_view name) {
  std::lock_guard l(T().m);
  auto& n = T().names;
  for (size_t i = 0; i < n.size(); ++i)
    if (n[i] == name) return static_cast<int>(i);
  Log::Warning("SortingLayer: no layer \"{}\"; using Default", std::string(name));
  // Default is at index 1 in the initial table, so its position has to be searched for.
  for (size_t i = 0; i < n.size(); ++i)
    if (n[i] == "Default") return static_cast<int>(i);
  return 0;
}

std::string SortingLayer::IDToName(int id) {
  std::lock_guard l(T().m);
  return id >= 0 && id < static_cast<int>(T().names.size()) ? T().names[id] : std::string("Default");
}

int SortingLayer::GetLayerValueFromID(int id) { return id; }

}  // namespace Engine
