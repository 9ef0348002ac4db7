/*
 * Keeps one process-wide table that maps a component class name and a property name to a value
 * kind and the function that writes a sampled value to an object. The table starts with entries
 * for transforms, the active flag and sprite renderers on first use, and Register adds entries or
 * replaces them. Sprite values take a second step: the setter passes the clip's key to
 * ResolveSprite, which asks the installed resolver or loads the asset, and remembers the answer on
 * the key.
 */
#include "engine/animation/AnimatableProperties.h"

#include <map>
#include <utility>

#include "engine/animation/AnimationClip.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRenderer.h"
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
      // Reads the whole position back and changes one axis, so separate x, y and z tracks can
      // drive the same object; with i = 1 only p.y takes v.f.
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

  auto onSprite = [](void (*fn)(SpriteRenderer&, const AnimatedValue&)) {
    return [fn](GameObject& go, const AnimatedValue& v) {
      if (auto* r = go.GetComponent<SpriteRenderer>()) fn(*r, v);
    };
  };
  add("SpriteRenderer", "sprite", AnimatedKind::Sprite, onSprite([](SpriteRenderer& r, const AnimatedValue& v) {
        // A missing key or sprite leaves the renderer's current sprite in place.
        if (!v.key) return;
        auto s = AnimatableProperties::ResolveSprite(*v.key);
        if (s && r.sprite() != s) r.SetSprite(std::move(s));
      }));
  add("SpriteRenderer", "color", AnimatedKind::Color,
      onSprite([](SpriteRenderer& r, const AnimatedValue& v) { r.color = v.color; }));
  add("SpriteRenderer", "color.a", AnimatedKind::Float,
      onSprite([](SpriteRenderer& r, const AnimatedValue& v) { r.color.a = v.f; }));
  add("SpriteRenderer", "flipX", AnimatedKind::Bool, onSprite([](SpriteRenderer& r, const AnimatedValue& v) { r.flipX = v.b; }));
  add("SpriteRenderer", "flipY", AnimatedKind::Bool, onSprite([](SpriteRenderer& r, const AnimatedValue& v) { r.flipY = v.b; }));
}

AnimatableProperties::SpriteResolver& Resolver() {
  static AnimatableProperties::SpriteResolver r;
  return r;
}

std::map<Key, AnimatableProperty, std::less<>>& Table() {
  static std::map<Key, AnimatableProperty, std::less<>> t = [] {
    std::map<Key, AnimatableProperty, std::less<>> m;
    // Fills the local map directly, because going through Register would enter Table() again while
    // its static is still being initialised.
    RegisterBuiltIns(m);
    return m;
  }();
  return t;
}

}  // namespace

void AnimatableProperties::Register(std::string component, std::string property, AnimatedKind kind, AnimatedSetter set) {
  Table()[{std::move(component), std::move(property)}] = {kind, std::move(set)};
}

void AnimatableProperties::SetSpriteResolver(SpriteResolver resolver) { Resolver() = std::move(resolver); }

std::shared_ptr<Sprite> AnimatableProperties::ResolveSprite(const AnimationKey& key) {
  if (key.spriteLooked) return key.spriteAsset;
  // Set before the lookup, so a failure is remembered too: the warning comes once per key and
  // later calls return null at once. A resolver installed afterwards does not affect keys already
  // looked up.
  key.spriteLooked = true;
  if (key.sprite.empty()) return nullptr;
  key.spriteAsset = Resolver() ? Resolver()(key.sprite) : Load<Sprite>(key.sprite);
  if (!key.spriteAsset) Log::Warning("Animation: sprite '{}' not found; the frame keeps the previous sprite", key.sprite);
  return key.spriteAsset;
}

const AnimatableProperty* AnimatableProperties::Find(std::string_view component, std::string_view property) {
  auto& t = Table();
  auto it = t.find(Key{std::string(component), std::string(property)});
  // Map nodes do not move, so the pointer stays valid when more properties are registered;
  // registering the same pair again changes the entry it points to.
  return it == t.end() ? nullptr : &it->second;
}

}  // namespace Engine
