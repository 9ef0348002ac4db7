#pragma once
// The game's effect and feedback managers from their template, in a world of real characters.
#include <memory>
#include <string>

#include "engine/assets/AssetDatabase.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "game/fx/EffectManager.h"
#include "game/fx/FeelManager.h"
#include "tests/game/character/UnitFixtures.h"

namespace FxTesting {

struct FxWorld : CharacterTesting::UnitWorld {
  Core::EffectManager* fx = nullptr;
  Core::FeelManager* feel = nullptr;
  FxWorld() {
    Engine::GameObject* t = Engine::AssetDatabase::Of(tw.world()).LoadTemplate("effects/EffectManagers.template.json");
    if (t) tw->Instantiate(*t);
    // The managers scene may bring its own; whichever woke first serves.
    tw.StepUntil([&] {
      fx = dynamic_cast<Core::EffectManager*>(Engine::ServiceRegistry::Find<Core::IEffectService>(nullptr));
      return fx && fx->IsReady();
    }, 10);
    feel = dynamic_cast<Core::FeelManager*>(Engine::ServiceRegistry::Find<Core::IFeelService>(nullptr));
  }
  template <class T>
  std::shared_ptr<T> Asset(const std::string& path) {
    return Engine::AssetDatabase::Of(tw.world()).Load<T>(path);
  }
};

}  // namespace FxTesting
