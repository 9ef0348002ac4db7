/*
 * Holds the ordered scene paths of the build and finds them by index, name or path. Load reads
 * them through a field visitor and keeps one slot per list element, good or bad, because the
 * position is the build index. Lookups scan from the front, so the first match wins.
 */
#include "engine/loading/BuildList.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/serialization/DataErrors.h"
#include "engine/serialization/Json.h"

namespace Engine {

bool BuildList::Load(AssetDatabase& db, const std::string& path) {
  paths_.clear();
  auto fs = db.FilePath(path);
  if (fs.empty()) return false;
  bool parsed = false, listed = false, ok = true;
  const size_t errors = Serialization::ReadFile(fs.string(), path, [&](FieldVisitor& v) {
    parsed = true;
    if (v.CurrentKind() != NodeKind::Record) return;
    v.InRecord([&] {
      v.IgnoreRest();  // keys beside "scenes" are the authors' own
      if (!v.EnterField("scenes")) return;
      if (v.CurrentKind() == NodeKind::List) {
        listed = true;
        size_t count = 0;
        v.EnterArray(count);
        for (size_t i = 0; i < count; ++i) {
          v.EnterElement(i);
          std::string n;
          if (v.CurrentKind() == NodeKind::String) {
            v.String(n);
            n = AssetDatabase::Normalize(n);
          }
          if (n.empty()) {
            v.Error("expected a scene path inside the assets folder");
            ok = false;
            // The placeholder holds the slot: with a bad element 1, the scene at element 2 keeps
            // index 2.
            n = "<missing>";
          } else if (IndexOf(NameFromPath(n)) >= 0) {
            // Tested before the push, so an entry isn't compared with itself. "a/Boot.json" and
            // "b/Boot.json" clash, as both are named "Boot".
            v.Error(fmt::format("scene name '{}' is used twice", NameFromPath(n)));
            ok = false;
          }
          paths_.push_back(n);  // keep the index of every later scene
          v.ExitElement();
        }
        v.ExitArray();
      }
      v.ExitField();
    });
  });
  if (parsed && !listed) DataErrors::Report(path, "/", "expected {\"scenes\": [scene paths]}");
  // On false, the paths read so far stay in the list.
  return parsed && listed && ok && errors == 0;
}

void BuildList::Set(std::vector<std::string> paths) { paths_ = std::move(paths); }

// Cuts at the last slash and then the last dot: "scenes/Boot.v2.json" gives "Boot.v2".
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

// An index out of range gives an empty name, through PathOf's empty path.
std::string BuildList::NameOf(int index) const { return NameFromPath(PathOf(index)); }

}  // namespace Engine
