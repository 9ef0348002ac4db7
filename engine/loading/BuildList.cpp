#include "engine/loading/BuildList.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/serialization/DataErrors.h"
#include "engine/serialization/JsonVisitors.h"

namespace Engine {

bool BuildList::Load(AssetDatabase& db, const std::string& path) {
  paths_.clear();
  detail::Json doc;
  auto fs = db.FilePath(path);
  if (fs.empty() || !detail::ParseJsonFile(fs.string(), path, doc)) return false;
  auto scenes = doc.is_object() ? doc.find("scenes") : doc.end();
  if (!doc.is_object() || scenes == doc.end() || !scenes->is_array()) {
    DataErrors::Report(path, "/", "expected {\"scenes\": [scene paths]}");
    return false;
  }
  bool ok = true;
  for (size_t i = 0; i < scenes->size(); ++i) {
    const auto& s = (*scenes)[i];
    std::string n = s.is_string() ? AssetDatabase::Normalize(s.get<std::string>()) : std::string();
    if (n.empty()) {
      DataErrors::Report(path, "/scenes/" + std::to_string(i), "expected a scene path inside the assets folder");
      ok = false;
      n = "<missing>";
    } else if (IndexOf(NameFromPath(n)) >= 0) {
      DataErrors::Report(path, "/scenes/" + std::to_string(i), fmt::format("scene name '{}' is used twice", NameFromPath(n)));
      ok = false;
    }
    paths_.push_back(n);  // keep the index of every later scene
  }
  return ok;
}

void BuildList::Set(std::vector<std::string> paths) { paths_ = std::move(paths); }

std::string BuildList::NameFromPath(std::string_view path) {
  auto slash = path.rfind('/');
  auto f = slash == std::string_view::npos ? path : path.substr(slash + 1);
  auto dot = f.rfind('.');
  return std::string(dot == std::string_view::npos ? f : f.substr(0, dot));
}

int BuildList::IndexOf(std::string_view nameOrPath) const {
  for (size_t i = 0; i < paths_.size(); ++i)
    if (NameFromPath(paths_[i]) == nameOrPath || paths_[i] == nameOrPath) return static_cast<int>(i);
  return -1;
}

const std::string& BuildList::PathOf(int index) const {
  static const std::string none;
  return index >= 0 && index < count() ? paths_[index] : none;
}

std::string BuildList::NameOf(int index) const { return NameFromPath(PathOf(index)); }

}  // namespace Engine
