#pragma once
// The game's effect and feedback managers from their template, in a world of real characters.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "game/core/data/DataContainer.h"
#include "game/fx/EffectManager.h"
#include "game/fx/FeelManager.h"
#include "tests/game/character/UnitFixtures.h"

namespace FxTesting {

struct FxWorld : CharacterTesting::UnitWorld {
  Core::EffectManager* fx = nullptr;
  Core::FeelManager* feel = nullptr;
  /// `moreEffects`: effect assets listed after the game's in the managers' container.
  explicit FxWorld(const std::vector<std::string>& moreEffects = {}) {
    auto& db = Engine::AssetDatabase::Of(tw.world());
    Engine::GameObject* t = db.LoadTemplate("effects/EffectManagers.template.json");
    Engine::GameObject* managers = t ? tw->Instantiate(*t) : nullptr;
    if (auto* c = managers && !moreEffects.empty() ? managers->GetComponent<Core::DataContainer>() : nullptr)
      for (const auto& path : moreEffects) c->Data.push_back(db.Load<Core::EffectSO>(path));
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
