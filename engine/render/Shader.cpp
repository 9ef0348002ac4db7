#include "engine/render/Shader.h"

#include "engine/assets/AssetDatabase.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "engine/core/Log.h"

namespace Engine {
namespace {
// names and ids mirror each other: an id is the index at which its name was appended to names, so
// entries must not be removed or reordered.
struct Library {
  std::mutex mutex;
  std::string searchPath = "assets/shaders";
  bool pathSet = false;
  std::unordered_map<std::string, std::shared_ptr<Shader>> cache;
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names;
};
Library& Lib() {
  static Library lib;
  return lib;
}
uint64_t nextShaderId = 1;

// Names may hold inner spaces, as authored shader groups do ("Shader Graphs/..."); never a
// leading or trailing one, nor anything that leaves the shader folder.
bool SafeName(std::string_view name) {
  // A single dot passes but two in a row do not, even inside a word: "fx/blur.v2" is accepted,
  // "a..b" is refused.
  if (name.empty() || name.find("..") != std::string_view::npos || name[0] == '/') return false;
  if (name.front() == ' ' || name.back() == ' ') return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '/' || c == '.' || c == ' '))
      return false;
  return true;
}
}  // namespace

Shader::Shader(std::string name, std::string source)
    : name_(std::move(name)), source_(std::move(source)), id_(nextShaderId++) {
  std::istringstream in(source_);
  std::string line;
  while (std::getline(in, line)) {
    if (auto p = line.find("#pragma keyword_if_set"); p != std::string::npos) {
      std::istringstream words(line.substr(p + 22));
      KeywordIfSet k;
      std::string w;
      if (!(words >> k.keyword)) continue;
      while (words >> w) k.properties.push_back(PropertyToID(w));
      // Without properties nothing could switch the keyword on, so such a line is dropped.
      if (!k.properties.empty()) keywordsIfSet_.push_back(std::move(k));
      continue;
    }
    auto p = line.find("#pragma keywords");
    if (p == std::string::npos) continue;
    std::istringstream words(line.substr(p + 16));
    std::string w;
    while (words >> w) keywords_.push_back(w);
  }
}

// Clearing the cache makes later lookups read from the new folder; shaders already handed out live
// on with their owners. Setting a path also ends the fallback to the content folder.
void Shader::SetSearchPath(std::string dir) {
  std::lock_guard lock(Lib().mutex);
  Lib().searchPath = std::move(dir);
  Lib().pathSet = true;
  Lib().cache.clear();
}

const std::string& Shader::SearchPath() { return Lib().searchPath; }

// Failures are cached too: a bad or missing name gets a shader with empty source, which later
// lookups return without logging again until SetSearchPath clears the cache.
std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  auto& lib = Lib();
  std::unique_lock lock(lib.mutex);
  std::string key(name);
  if (auto it = lib.cache.find(key); it != lib.cache.end()) return it->second;
  std::string source;
  if (!SafeName(name)) {
    Log::Error("Shader: bad shader name \"{}\"", key);
  } else {
    std::ifstream in(lib.searchPath + "/" + key + ".glsl");
    // Without a path of its own the library also looks in the content folder's shaders, so a
    // run from another working folder still finds them.
    if (!in && !lib.pathSet && !AssetDatabase::DefaultRoot().empty())
      in.open((AssetDatabase::DefaultRoot() / "shaders" / (key + ".glsl")).string());
    if (in) {
      std::stringstream ss;
      ss << in.rdbuf();
      source = ss.str();
    } else {
      Log::Error("Shader: \"{}\" not found under \"{}\"", key, lib.searchPath);
    }
  }
  // The constructor interns property names, which takes the lock itself.
  lock.unlock();
  auto s = std::shared_ptr<Shader>(new Shader(key, std::move(source)));
  lock.lock();
  // Another thread may have made it meanwhile: everyone shares the first.
  auto [it, added] = lib.cache.emplace(key, s);
  return it->second;
}

std::shared_ptr<Shader> Shader::FromSource(std::string name, std::string source) {
  return std::shared_ptr<Shader>(new Shader(std::move(name), std::move(source)));
}

// Ids count up from 0 in order of first use.
int Shader::PropertyToID(std::string_view name) {
  auto& lib = Lib();
  std::lock_guard lock(lib.mutex);
  std::string key(name);
  if (auto it = lib.ids.find(key); it != lib.ids.end()) return it->second;
  int id = static_cast<int>(lib.names.size());
  lib.names.push_back(key);
  lib.ids[key] = id;
  return id;
}

const std::string& Shader::IDToProperty(int id) {
  static const std::string none;
  auto& lib = Lib();
  std::lock_guard lock(lib.mutex);
  return id >= 0 && id < static_cast<int>(lib.names.size()) ? lib.names[id] : none;
}

bool Shader::HasKeyword(std::string_view keyword) const {
  for (auto& k : keywords_)
    if (k == keyword) return true;
  return false;
}

}  // namespace Engine
