#pragma once
// Finding Stage1's props and what they leave, and the hero's ways with them: breaking an obstacle
// with blows, taking a carried prop in hand.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/input/ScriptedInput.h"
#include "engine/scene/World.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Unit.h"
#include "game/core/pools/PoolManager.h"
#include "game/stage/props/CarriedProps.h"
#include "game/stage/props/InteractiveObject.h"
#include "game/stage/props/Obstacle.h"
#include "tests/game/stage/StageFixtures.h"

namespace StageTesting {

/// The component `T` of the object called `name`, switched off or not.
template <class T>
T* Named(Engine::World& world, const std::string& name) {
  for (T* c : world.template FindObjectsOfType<T>(true))
    if (c->gameObject()->name() == name) return c;
  return nullptr;
}

/// The obstacles named `name`, from left to right.
inline std::vector<Core::Obstacle*> Obstacles(Engine::World& world, const std::string& name) {
  std::vector<Core::Obstacle*> out;
  for (auto* o : world.FindObjectsOfType<Core::Obstacle>(true))
    if (o->gameObject()->name() == name) out.push_back(o);
  std::sort(out.begin(), out.end(),
            [](auto* a, auto* b) { return a->transform()->position().x < b->transform()->position().x; });
  return out;
}

/// How many of the pooled object `asset` are out in the world.
inline size_t InUse(Engine::World& world, const std::string& asset) {
  auto so = Engine::AssetDatabase::Of(world).Load<Core::PoolableSO>(asset);
  return so ? Core::PoolManager::Instance()->GetAllInUse(so.get()).size() : 0;
}

/// Just left of the obstacle, facing it and following it as the blows push it, the hero strikes
/// until it breaks.
inline bool BreakWithBlows(StageWorld& w, Engine::Keyboard* keys, Core::Character::Unit* hero, Core::Obstacle* box) {
  auto& input = Engine::ScriptedInput::Of(w.world());
  int frame = 0;
  const bool broke = w.tw.StepUntil(
      [&] {
        if (box->IsDestroyed()) return true;
        const Engine::Vector3 now = box->transform()->position();
        if (std::abs(hero->transform()->position().x - (now.x - 0.9f)) > 0.3f) {
          hero->MyCharacterMovement()->TeleportTo({now.x - 0.9f, hero->transform()->position().y, now.z}, false);
          hero->MyCharacterMovement()->ForceFlipToRight();
        }
        if (frame % 6 == 0) input.Press(keys, "a");
        if (frame++ % 6 == 2) input.Release(keys, "a");
        return false;
      },
      400);
  input.Release(keys, "a");
  return broke;
}

/// Standing on the prop, the hero taps the pick-up button (`tap`) until it is in his hand.
inline bool TakeInHand(StageWorld& w, Core::Character::Unit* hero, Core::InteractiveObject* prop,
                       const std::function<void()>& tap) {
  auto* carry = prop->GetComponent<Core::PickAndThrow>();
  if (!carry) return false;
  const Engine::Vector3 at = prop->transform()->position();
  hero->MyCharacterMovement()->TeleportTo({at.x, hero->transform()->position().y, at.z}, false);
  return w.tw.StepUntil(
      [&] {
        if (carry->used) return true;
        tap();
        return false;
      },
      120);
}

}  // namespace StageTesting
