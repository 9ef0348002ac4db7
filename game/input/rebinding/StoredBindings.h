#pragma once
// The players' stored binding overrides: the save store's "bindings" text, loaded into action
// assets. Text that cannot be read leaves the defaults and is warned about once per run; it
// stays in the store as it was until the player saves a rebinding.
#include <memory>
#include <string>

namespace Engine {
class Component;
class InputActionAsset;
class World;
}  // namespace Engine

namespace UI {

struct StoredBindings {
  /// The save store's key of the override text.
  static constexpr const char* kSaveKey = "bindings";
  /// The stored text last found unreadable in this world (warned about already).
  std::string unreadableText;

  /// The stored "bindings" text; empty without an entry or a save store.
  static std::string Text();
  /// Replaces the overrides of `asset` with `text` (empty: none); an unreadable text keeps the
  /// defaults, with one warning per run and text.
  static void Load(Engine::InputActionAsset& asset, const std::string& text, const Engine::Component* near);
  /// Load with the stored text.
  static void LoadStored(Engine::InputActionAsset& asset, const Engine::Component* near) {
    Load(asset, Text(), near);
  }
  /// True when the stored text is there but cannot be read.
  static bool StoredTextUnreadable();
  /// The world's shared copy when it was loaded already; none otherwise.
  static std::shared_ptr<Engine::InputActionAsset> FindShared(Engine::World& world, const std::string& path);
  /// The editable action asset at `path` shared by the world's pages and start-up components,
  /// as the project asset is; none (logged) when it cannot be loaded.
  static std::shared_ptr<Engine::InputActionAsset> SharedAsset(Engine::World& world, const std::string& path);
};

}  // namespace UI
