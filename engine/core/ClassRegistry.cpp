/*
 * Keeps the process-wide tables behind class creation by name: one maps a name to its ClassInfo,
 * the other a C++ type to its name. Add fills both, and a look-up by type goes through the name
 * table to reach the ClassInfo.
 */
#include "engine/core/ClassRegistry.h"

#include <map>

#include "engine/core/Log.h"

namespace Engine {
namespace {
struct Tables {
  std::map<std::string, ClassInfo, std::less<>> byName;
  std::map<std::type_index, std::string> nameByType;
};
Tables& T() {
  // Built on first use, because registrars at namespace scope in other .cpp files may call Add
  // before main.
  static Tables t;
  return t;
}
}  // namespace

// A repeated name overwrites its ClassInfo in place, so pointers from Find stay valid.
void ClassRegistry::Add(ClassInfo info) {
  auto& t = T();
  t.nameByType.insert_or_assign(info.type, info.name);
  // Copied first, since info itself is moved into the map.
  std::string key = info.name;
  t.byName.insert_or_assign(std::move(key), std::move(info));
}

const ClassInfo* ClassRegistry::Find(std::string_view name) {
  auto& t = T();
  auto it = t.byName.find(name);
  return it == t.byName.end() ? nullptr : &it->second;
}

const ClassInfo* ClassRegistry::Find(std::type_index type) {
  auto& t = T();
  auto it = t.nameByType.find(type);
  return it == t.nameByType.end() ? nullptr : Find(it->second);
}

std::string ClassRegistry::NameOf(const Reflected& r) {
  auto* info = Find(std::type_index(typeid(r)));
  return info ? info->name : std::string(typeid(r).name());
}

std::vector<const ClassInfo*> ClassRegistry::All() {
  std::vector<const ClassInfo*> out;
  for (auto& [_, info] : T().byName) out.push_back(&info);
  return out;
}

std::unique_ptr<Reflected> ClassRegistry::CreateRaw(std::string_view name) {
  auto* info = Find(name);
  if (!info) {
    Log::Error("Unknown class '{}': not registered", name);
    return nullptr;
  }
  return info->factory();
}

void ClassRegistry::LogWrongBase(std::string_view name, const char* base) {
  Log::Error("Class '{}' is not a {}", name, base);
}
}  // namespace Engine
