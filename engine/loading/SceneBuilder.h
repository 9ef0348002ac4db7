#pragma once
// Builds objects from scene and template files. Objects are built with waking held, so the
// caller decides when they wake (a scene on activation; a template never, it is only cloned).
//
// Scene file:     {"objects": [<object>, ...]}
// Template file:  {"root": <object>}
// <object>:       {"id": 1, "name": "Hero", "tag": "Player", "layer": 3, "active": true,
//                  "position": [0, 0, 0], "rotation": [0, 90, 0] (Euler degrees) or [x, y, z, w],
//                  "scale": [1, 1, 1],
//                  "components": [{"type": "Core.X", "id": 2, "enabled": true, ...fields}],
//                  "children": [<object>, ...]}
// or an instance:  {"template": "prefabs/Enemy.json", "id": 5, "name": ..., "position": ...,
//                  "overrides": [{"target": 3, "fields": {...}}, {"target": [7, 2], ...}]}
// Ids are local to their file; an override's target is an id inside the template (a list of
// ids walks into nested instances). Override fields may refer to the enclosing file's ids.
#include <string>
#include <vector>

namespace Engine {

class AssetDatabase;
class GameObject;
class Scene;

struct SceneBuildResult {
  std::vector<GameObject*> roots;
  size_t errors = 0;
  bool ok = false;  // the file was read and is a scene (errors may still be > 0)
};

class SceneBuilder {
 public:
  /// Reads `path` and builds its objects into `scene`, not woken. On a missing file or a file
  /// that is not a scene, builds nothing and reports it.
  static SceneBuildResult BuildScene(AssetDatabase& db, const std::string& path, Scene* scene);
  /// True when the parsed file at `path` looks like a scene, a template or a data asset.
  enum class FileKind { Missing, Broken, Scene, Template, DataAsset, BuildList, Other };
  static FileKind KindOf(AssetDatabase& db, const std::string& path);
};

}  // namespace Engine
