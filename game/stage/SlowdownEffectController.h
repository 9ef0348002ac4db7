#pragma once
// The slow motion and vibration when the blow that just landed finishes off the last enemies of
// the section; owned by the game manager, configured with it.
#include "engine/serialization/FieldVisitor.h"
#include "game/stage/StageServices.h"

namespace Core {

class GameManager;

class SlowdownEffectController : public ISlowdownEffectController {
 public:
  explicit SlowdownEffectController(GameManager* gameManager = nullptr) : gameManager(gameManager) {}

  bool enabled = true;
  bool onlyOnBoss = false;
  /// The owner; outlives this object.
  GameManager* gameManager = nullptr;

  /// An enemy's last attack landed (`enemyPlaystyle` is that enemy's).
  void TrySlowdown(const Character::BaseCharacterPlaystyleSO* enemyPlaystyle) override;

  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("enabled", enabled);
    v.Field("onlyOnBoss", onlyOnBoss);
  }
};

}  // namespace Core
