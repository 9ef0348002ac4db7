#pragma once
// What clips may animate: (component class, property) -> typed setter. Transform positions
// and scale, and the object's active flag, are built in; other modules register their own
// (the sprite renderer registers "sprite", "color", "flipX", "flipY").
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"

namespace Engine {

class Sprite;
struct AnimationKey;

enum class AnimatedKind { Float, Color, Vector, Bool, Sprite };

/// A sampled value; only the member matching the kind is meaningful.
struct AnimatedValue {
  AnimatedKind kind = AnimatedKind::Float;
  float f = 0;
  Color color;
  Vector3 vector;
  bool b = false;
  const std::string* sprite = nullptr;  // points into the clip's key, valid for the call only
  const AnimationKey* key = nullptr;     // the sprite key itself (see ResolveSprite)
};

/// Applies a value to the object; it finds its own component and does nothing when it is absent.
using AnimatedSetter = std::function<void(GameObject&, const AnimatedValue&)>;

struct AnimatableProperty {
  AnimatedKind kind;
  AnimatedSetter set;
};

class AnimatableProperties {
 public:
  /// Registers (or replaces) a property. `component` is the class name used in clip data.
  static void Register(std::string component, std::string property, AnimatedKind kind, AnimatedSetter set);

  /// Typed helpers: the setter receives the component of type T found on the object.
  template <class T>
  static void RegisterFloat(std::string component, std::string property, std::function<void(T&, float)> fn) {
    Register(std::move(component), std::move(property), AnimatedKind::Float, Wrap<T>([fn](T& c, const AnimatedValue& v) { fn(c, v.f); }));
  }
  template <class T>
  static void RegisterColor(std::string component, std::string property, std::function<void(T&, Color)> fn) {
    Register(std::move(component), std::move(property), AnimatedKind::Color, Wrap<T>([fn](T& c, const AnimatedValue& v) { fn(c, v.color); }));
  }
  template <class T>
  static void RegisterVector(std::string component, std::string property, std::function<void(T&, Vector3)> fn) {
    Register(std::move(component), std::move(property), AnimatedKind::Vector, Wrap<T>([fn](T& c, const AnimatedValue& v) { fn(c, v.vector); }));
  }
  template <class T>
  static void RegisterBool(std::string component, std::string property, std::function<void(T&, bool)> fn) {
    Register(std::move(component), std::move(property), AnimatedKind::Bool, Wrap<T>([fn](T& c, const AnimatedValue& v) { fn(c, v.b); }));
  }
  /// The sprite setter gets the sprite's name or path as written in the clip.
  template <class T>
  static void RegisterSprite(std::string component, std::string property, std::function<void(T&, const std::string&)> fn) {
    Register(std::move(component), std::move(property), AnimatedKind::Sprite,
             Wrap<T>([fn](T& c, const AnimatedValue& v) { if (v.sprite) fn(c, *v.sprite); }));
  }

  /// The registered property, or none.
  static const AnimatableProperty* Find(std::string_view component, std::string_view property);

  /// Finds the sprite a key names. The default loads it through the current world's asset
  /// database ("path.json" or "atlas.json#name"); tools and tests may replace it (none: back
  /// to the default).
  using SpriteResolver = std::function<std::shared_ptr<Sprite>(const std::string&)>;
  static void SetSpriteResolver(SpriteResolver resolver);
  /// The key's sprite, looked up once and kept on the key; none (one warning) when missing.
  static std::shared_ptr<Sprite> ResolveSprite(const AnimationKey& key);

 private:
  template <class T>
  static AnimatedSetter Wrap(std::function<void(T&, const AnimatedValue&)> fn) {
    return [fn](GameObject& go, const AnimatedValue& v) {
      if (auto* c = go.GetComponent<T>()) fn(*c, v);
    };
  }
};

}  // namespace Engine
