/*
 * Reads the stored binding text, applies it to action assets and keeps one editable asset per path
 * for each world. Load remembers the last unreadable text in the world's services, while
 * FindShared and SharedAsset look into the same map there, and only SharedAsset fills it.
 */
#include "game/input/rebinding/StoredBindings.h"

#include <map>

#include "engine/input/InputActionAsset.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/SaveManager.h"

namespace UI {
namespace {
struct SharedAssets {
  std::map<std::string, std::shared_ptr<Engine::InputActionAsset>> byPath;
};
}  // namespace

std::string StoredBindings::Text() {
  Porting::SaveManager* store = Porting::GameServices::SaveManager;
  return store ? store->Get(kSaveKey, "") : std::string{};
}

bool StoredBindings::StoredTextUnreadable() { return !Engine::InputActionAsset::IsBindingOverridesJson(Text()); }

void StoredBindings::Load(Engine::InputActionAsset& asset, const std::string& text, const Engine::Component* near) {
  Engine::ServiceRegistry* registry = Engine::ServiceRegistry::Of(near);
  StoredBindings* state = registry ? &registry->State<StoredBindings>() : nullptr;
  // A text that failed before is tried again with the last argument false; a different failing
  // text replaces it and warns anew. With no registry for `near` nothing is remembered.
  const bool warned = state && !text.empty() && state->unreadableText == text;
  if (!asset.LoadBindingOverridesFromJson(text, true, !warned) && state) state->unreadableText = text;
}

std::shared_ptr<Engine::InputActionAsset> StoredBindings::FindShared(Engine::World& world, const std::string& path) {
  auto& shared = world.services().State<SharedAssets>().byPath;
  auto it = shared.find(path);
  return it != shared.end() ? it->second : nullptr;
}

std::shared_ptr<Engine::InputActionAsset> StoredBindings::SharedAsset(Engine::World& world, const std::string& path) {
  auto& shared = world.services().State<SharedAssets>().byPath;
  if (auto it = shared.find(path); it != shared.end()) return it->second;
  std::shared_ptr<const Engine::InputActionAsset> loaded = Engine::InputActionAsset::Load(world, path);
  if (!loaded) return nullptr;
  // The loaded asset is const, so callers share this clone instead. A failed load stores nothing,
  // and the next call tries again.
  std::shared_ptr<Engine::InputActionAsset> copy = loaded->Clone();
  shared[path] = copy;
  return copy;
}

}  // namespace UI
