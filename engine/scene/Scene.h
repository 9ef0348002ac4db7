#pragma once
// A loaded (or loading) scene: its root objects, name and build index. The scene manager
// fills and empties it; -1 is the build index of the persistent scene and of run-time scenes.
#include <string>
#include <vector>

namespace Engine {

class GameObject;

class Scene {
 public:
  Scene(int handle, std::string name, int buildIndex, std::string path)
      : handle_(handle), name_(std::move(name)), path_(std::move(path)), buildIndex_(buildIndex) {}

  int handle() const { return handle_; }
  const std::string& name() const { return name_; }
  const std::string& path() const { return path_; }
  int buildIndex() const { return buildIndex_; }
  bool isLoaded() const { return loaded_; }
  void SetLoaded(bool l) { loaded_ = l; }
  bool IsValid() const { return handle_ != 0; }
  /// Hidden scenes hold templates: their objects are never updated or found by queries.
  bool hidden() const { return hidden_; }
  void SetHidden(bool h) { hidden_ = h; }
  const std::vector<GameObject*>& GetRootGameObjects() const { return roots_; }
  int rootCount() const { return static_cast<int>(roots_.size()); }

 private:
  friend class World;
  friend class Transform;
  int handle_;
  std::string name_;
  std::string path_;
  int buildIndex_;
  bool loaded_ = true;
  bool hidden_ = false;
  std::vector<GameObject*> roots_;
};

}  // namespace Engine
