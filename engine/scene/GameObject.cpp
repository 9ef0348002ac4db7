/*
 * Keeps an object's flags and component list, and tells its world when activation or the list
 * changes. Components made by class name or by template both go through Attach, which links them
 * to the object before the world is told. The tree is read through transform_; without one the
 * object has no parent or children.
 */
#include "engine/scene/GameObject.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/Messages.h"
#include "engine/scene/World.h"

namespace Engine {

GameObject::GameObject(World& world, std::string name) : world_(&world), name_(std::move(name)) {}
GameObject::~GameObject() = default;

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer > 31) {
    Log::WarningOn(this, "Layer {} is outside 0-31", layer);
    // For example, -3 becomes 0 and 40 becomes 31.
    layer = layer < 0 ? 0 : 31;
  }
  layer_ = layer;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  world_->UpdateActiveInHierarchy(this);
}

Component* GameObject::AddComponent(std::string_view className) {
  auto c = ClassRegistry::Create<Component>(className);
  if (!c) return nullptr;
  return Attach(std::move(c));
}

Component* GameObject::Attach(std::unique_ptr<Component> c) {
  if (!c) return nullptr;
  Component* raw = c.get();
  raw->gameObject_ = this;
  raw->objectTransform_ = transform_;
  components_.push_back(std::move(c));
  // Cached answers may be stale now: a type looked up earlier and not found is stored as null and
  // would stay null.
  found_.clear();
  world_->OnComponentAttached(raw);
  return raw;
}

int GameObject::ChildCount() const { return transform_ ? transform_->childCount() : 0; }
GameObject* GameObject::ChildObject(int i) const {
  auto* t = transform_ ? transform_->GetChild(i) : nullptr;
  return t ? t->gameObject() : nullptr;
}
GameObject* GameObject::ParentObject() const {
  return transform_ && transform_->parent() ? transform_->parent()->gameObject() : nullptr;
}

void GameObject::ForEachInTree(bool includeInactive, const std::function<void(const GameObject&)>& f) const {
  // An inactive object ends the walk for its whole subtree; its children are not tried.
  if (!includeInactive && !activeInHierarchy_) return;
  f(*this);
  for (int i = 0; i < ChildCount(); ++i) ChildObject(i)->ForEachInTree(includeInactive, f);
}

bool GameObject::SendMessage(std::string_view method) const { return Messages::Send(*this, method); }

}  // namespace Engine
