#include "engine/animation/AnimatableProperties.h"

#include <map>
#include <utility>

#include "engine/scene/Transform.h"

namespace Engine {
namespace {

using Key = std::pair<std::string, std::string>;

std::map<Key, AnimatableProperty, std::less<>>& Table();

void RegisterBuiltIns(std::map<Key, AnimatableProperty, std::less<>>& t) {
  auto add = [&](const char* c, const char* p, AnimatedKind k, AnimatedSetter s) { t[{c, p}] = {k, std::move(s)}; };
  add("Transform", "localPosition", AnimatedKind::Vector,
      [](GameObject& go, const AnimatedValue& v) { go.transform()->SetLocalPosition(v.vector); });
  const char* axes[] = {"localPosition.x", "localPosition.y", "localPosition.z"};
  for (int i = 0; i < 3; ++i)
    add("Transform", axes[i], AnimatedKind::Float, [i](GameObject& go, const AnimatedValue& v) {
      Vector3 p = go.transform()->localPosition();
      (i == 0 ? p.x : i == 1 ? p.y : p.z) = v.f;
      go.transform()->SetLocalPosition(p);
    });
  add("Transform", "position", AnimatedKind::Vector,
      [](GameObject& go, const AnimatedValue& v) { go.transform()->SetPosition(v.vector); });
  add("Transform", "localScale", AnimatedKind::Vector,
      [](GameObject& go, const AnimatedValue& v) { go.transform()->SetLocalScale(v.vector); });
  add("GameObject", "active", AnimatedKind::Bool, [](GameObject& go, const AnimatedValue& v) {
    if (go.activeSelf() != v.b) go.SetActive(v.b);
  });
}

std::map<Key, AnimatableProperty, std::less<>>& Table() {
  static std::map<Key, AnimatableProperty, std::less<>> t = [] {
    std::map<Key, AnimatableProperty, std::less<>> m;
    RegisterBuiltIns(m);
    return m;
  }();
  return t;
}

}  // namespace

void AnimatableProperties::Register(std::string component, std::string property, AnimatedKind kind, AnimatedSetter set) {
  Table()[{std::move(component), std::move(property)}] = {kind, std::move(set)};
}

const AnimatableProperty* AnimatableProperties::Find(std::string_view component, std::string_view property) {
  auto& t = Table();
  auto it = t.find(Key{std::string(component), std::string(property)});
  return it == t.end() ? nullptr : &it->second;
}

}  // namespace Engine
