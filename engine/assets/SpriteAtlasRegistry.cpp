/*
 * Keeps a world's atlases by name and gathers requests for missing ones. Request answers from the
 * stored atlases if it can; otherwise it queues the callback and raises atlasRequested, whose
 * reply stores the atlas and calls the waiters.
 */
#include "engine/assets/SpriteAtlasRegistry.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace Engine {

SpriteAtlasRegistry& SpriteAtlasRegistry::Of(World& world) {
  if (auto* r = world.GetSystem<SpriteAtlasRegistry>()) return *r;
  return *world.AddSystem<SpriteAtlasRegistry>();
}

void SpriteAtlasRegistry::Register(std::shared_ptr<SpriteAtlas> atlas) {
  if (!atlas) return;
  atlases_[atlas->name()] = atlas;
}

void SpriteAtlasRegistry::Unregister(std::string_view name) { atlases_.erase(std::string(name)); }

std::shared_ptr<SpriteAtlas> SpriteAtlasRegistry::Find(std::string_view name) const {
  auto it = atlases_.find(std::string(name));
  return it == atlases_.end() ? nullptr : it->second;
}

std::shared_ptr<Sprite> SpriteAtlasRegistry::GetSprite(std::string_view atlasName, std::string_view spriteName) const {
  auto a = Find(atlasName);
  return a ? a->GetSprite(spriteName) : nullptr;
}

void SpriteAtlasRegistry::Request(const std::string& name, Ready ready) {
  if (auto a = Find(name)) {
    if (ready) ready(a);
    return;
  }
  if (atlasRequested.Empty()) {
    Log::Warning("Sprite atlas '{}' was requested but nobody provides atlases", name);
    if (ready) ready(nullptr);
    return;
  }
  auto& list = waiting_[name];
  // Tested before the push, since afterwards the list is not empty for the first caller either.
  bool first = list.empty();
  list.push_back(std::move(ready));
  if (!first) return;  // already asked; the answer serves every waiter
  Ready reply = [this, name](std::shared_ptr<SpriteAtlas> atlas) {
    if (atlas && atlas->name() != name)
      Log::Warning("Sprite atlas request '{}' was answered with atlas '{}'", name, atlas->name());
    // Stored under the requested name even if the atlas calls itself something else, so a later
    // Find with that name succeeds.
    if (atlas) atlases_[name] = atlas;
    // The list is taken out and its entry erased before the callbacks run, so one that calls
    // Request again cannot change the vector being looped over. After an answer of none, the next
    // Request raises the event afresh.
    auto waiters = std::move(waiting_[name]);
    waiting_.erase(name);
    for (auto& w : waiters)
      if (w) w(atlas);
  };
  atlasRequested.Invoke(name, reply);
}

}  // namespace Engine
