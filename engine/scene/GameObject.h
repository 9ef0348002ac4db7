#pragma once
// An object in a scene: name, tag, layer, active flag, a Transform and components.
// Owned by its World; hold it through Ref<GameObject> across frames.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/scene/Object.h"

namespace Engine {

class Component;
class Transform;
class Scene;
class World;

class GameObject final : public Object {
 public:
  GameObject(World& world, std::string name);
  ~GameObject() override;
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  std::string GetName() const override { return name_; }
  const std::string& name() const { return name_; }
  void SetName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  /// 0 to 31; other values are clamped with a warning.
  void SetLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activation wakes and enables components (and their children's); deactivation disables
  /// them and stops the routines they host.
  void SetActive(bool active);

  Transform* transform() const { return transform_; }
  World& world() const { return *world_; }
  Scene* scene() const { return scene_; }

  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    Attach(std::move(c));
    return raw;
  }
  /// Adds a component created by class name; none (and a log line) when unknown.
  Component* AddComponent(std::string_view className);
  /// Attaches an already created component; it wakes at once when the object is active.
  Component* Attach(std::unique_ptr<Component> c);

  template <class T>
  T* GetComponent() const {
    // Asked every frame by many callers: the answer is kept per type until the list changes.
    const std::type_info* type = &typeid(T);
    for (const FoundComponent& f : found_)
      if (f.type == type) return static_cast<T*>(f.typed);
    T* out = nullptr;
    for (auto& c : components_)
      if ((out = dynamic_cast<T*>(c.get()))) break;
    found_.push_back({type, const_cast<void*>(static_cast<const void*>(out))});
    return out;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  template <class T>
  [[nodiscard]] bool TryGetComponent(T*& out) const {
    out = GetComponent<T>();
    return out != nullptr;
  }
  /// Self first, then children depth first; inactive children only when asked.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  /// Self first, then each parent.
  template <class T>
  T* GetComponentInParent(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInParent(bool includeInactive = false) const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// Sends a named message to the components of this object (see Messages.h).
  bool SendMessage(std::string_view method) const;

 private:
  friend class World;
  friend class Transform;
  friend class Component;
  int ChildCount() const;
  GameObject* ChildObject(int i) const;
  GameObject* ParentObject() const;
  void ForEachInTree(bool includeInactive, const std::function<void(const GameObject&)>& f) const;

  World* world_;
  Scene* scene_ = nullptr;
  size_t worldIndex_ = 0;
  uint64_t lookupStamp_ = 0;  // see World::LookupStamp
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  // GetComponent answers since the component list last changed; `typed` is the component as
  // that type, or null when none is.
  struct FoundComponent {
    const std::type_info* type;
    void* typed;
  };
  mutable std::vector<FoundComponent> found_;
};

}  // namespace Engine

namespace Engine {
template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  T* found = nullptr;
  std::function<bool(const GameObject&)> visit = [&](const GameObject& g) {
    if (!includeInactive && !g.activeInHierarchy()) return false;
    if ((found = g.GetComponent<T>())) return true;
    for (int i = 0; i < g.ChildCount(); ++i)
      if (visit(*g.ChildObject(i))) return true;
    return false;
  };
  visit(*this);
  return found;
}
template <class T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  ForEachInTree(includeInactive, [&](const GameObject& g) {
    auto v = g.GetComponents<T>();
    out.insert(out.end(), v.begin(), v.end());
  });
  return out;
}
template <class T>
T* GameObject::GetComponentInParent(bool includeInactive) const {
  for (const GameObject* g = this; g; g = g->ParentObject()) {
    if (!includeInactive && !g->activeInHierarchy()) continue;
    if (auto* c = g->GetComponent<T>()) return c;
  }
  return nullptr;
}
template <class T>
std::vector<T*> GameObject::GetComponentsInParent(bool includeInactive) const {
  std::vector<T*> out;
  for (const GameObject* g = this; g; g = g->ParentObject()) {
    if (!includeInactive && !g->activeInHierarchy()) continue;
    auto v = g->GetComponents<T>();
    out.insert(out.end(), v.begin(), v.end());
  }
  return out;
}
}  // namespace Engine
