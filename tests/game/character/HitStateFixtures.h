/*
 * Records what the hit states ask of their effect and sound services, and answers their grab
 * questions with values the test has set. Calls append to public lists or raise counters, which a
 * test reads after driving a state; nothing clears them, so a second check in the same world has
 * to clear a list or allow for what is there. The replies are steered by `bounceSpawns` and
 * `effectObjects`, both set before the state runs. The grab double is a component placed on the
 * unit whose state should see it.
 */
#pragma once
// Recording doubles for the hit states' neighbours: the effects, sounds and feedback service,
// and a grab handler that says who holds the unit. Each lives in the test's own world.
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "game/character/HitStateServices.h"
#include "game/character/IGrappleView.h"
#include "tests/game/character/CharacterFixtures.h"

namespace CharacterTesting {

using namespace Core::Character;

class RecordingHitServices : public Provides<IHitStateServices> {
 public:
  struct Sound {
    IUnit* unit;
    AttackSoundType type;
    Core::CharacterAudioType audio;
  };
  struct Effect {
    std::string type;
    Engine::Vector3 position;
    bool lookLeft;
    std::function<bool()> ended;
    Engine::GameObject* object;
  };
  std::vector<Sound> sounds, moduleSounds;
  std::vector<IUnit*> feedbackVictims;
  std::vector<float> bounceTimes;
  // Counts requests, granted or not, while `bounceTimes` holds only the granted ones. The
  // difference shows whether a state waits or keeps asking.
  int bounceAsks = 0;
  bool bounceSpawns = true;
  std::vector<Effect> effects;
  std::vector<std::pair<Engine::GameObject*, bool>> particlePauses;
  std::vector<std::string> stoppedFeedback, stoppedSounds, log;
  int genericEffects = 0;
  /// Objects handed out as spawned effects (made by the test), in order; none once used up.
  std::vector<Engine::GameObject*> effectObjects;
  Engine::Component* host = nullptr;

  void PlayAttackSound(IUnit* u, AttackSoundType t, Core::CharacterAudioType a, Core::AttackType) override {
    sounds.push_back({u, t, a});
  }
  void PlayModuleSound(IUnit* u, AttackSoundType t) override { moduleSounds.push_back({u, t, {}}); }
  void OnHitFeedback(const Core::AttackConfig&, IUnit*, IUnit* victim) override { feedbackVictims.push_back(victim); }
  bool SpawnBounceEffect(IUnit&, float) override {
    ++bounceAsks;
    if (bounceSpawns) bounceTimes.push_back(Engine::Time::time());
    return bounceSpawns;
  }
  Engine::GameObject* SpawnEffect(const std::string& type, Engine::Vector3 p, bool lookLeft, std::function<bool()> ended,
                                  bool, bool) override {
    Engine::GameObject* go = nullptr;
    // The number of effects so far is the index of the next object, so this has to come before the
    // push below. With one object prepared, the first spawn gets it and the second gets null.
    if (effects.size() < effectObjects.size()) go = effectObjects[effects.size()];
    // The state's end condition is kept so that a test can ask it later, as an effect would;
    // whatever it captured must still be alive then.
    effects.push_back({type, p, lookLeft, std::move(ended), go});
    return go;
  }
  void SetEffectParticlesPaused(Engine::GameObject* e, bool paused) override { particlePauses.push_back({e, paused}); }
  void SpawnGenericEffect(const Core::AttackConfig&, IUnit*, IUnit*) override { ++genericEffects; }
  void StopFeedback(const std::string& t) override { stoppedFeedback.push_back(t); }
  void StopEffectSound(const std::string& t, float) override { stoppedSounds.push_back(t); }
  void HitArenaBorder(IUnit&, bool movingRight) override { log.push_back(movingRight ? "border:right" : "border:left"); }
  void RestartStringWrap(IUnit&, float, float) override { log.push_back("stringwrap"); }
  Engine::Component* EffectHost() const override { return host; }
  int SoundCount(AttackSoundType t) const {
    int n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (auto& s : sounds) n += s.type == t;
    return n;
  }
};

/// One holder, answering for the unit it belongs to.
struct HolderStub : IUnitSubordinate {
  IUnit* superior = nullptr;
  IUnit* UnitSuperior() const override { return superior; }
};

/// A grab handler as the hit states see it: predicted, holding, and the first holder.
class FakeGrapple : public Engine::Component, public IGrappleView {
 public:
  bool predicted = false;
  bool grappled = false;
  bool candidate = false;
  bool grappling = false;
  HolderStub holder;
  bool hasHolder = false;
  bool IsPredictedTobeGrappled() const override { return predicted; }
  bool IsGrappling() const override { return grappling; }
  bool HasEnemyToGrapple() const override { return candidate; }
  IUnit* held = nullptr;
  IUnit* HeldUnit() const override { return held; }
  bool IsGrappled() const override { return grappled; }
  // The view hands out a mutable pointer from a const method, hence the cast. The pointer leads
  // into this component and lasts no longer than it.
  IUnitSubordinate* FirstAttacker() const override { return hasHolder ? const_cast<HolderStub*>(&holder) : nullptr; }
};

}  // namespace CharacterTesting
