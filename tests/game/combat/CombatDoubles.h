#pragma once
// Recording stand-ins for what combat calls in other subsystems (effects, feedback presets,
// attack sounds, the camera shake, achievement counters, the object activator) and for the
// grab handler of a unit, each a component of the test's own world.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/character/IGrappleView.h"
#include "game/combat/CombatServices.h"
#include "game/combat/ICombatUnit.h"
#include "game/combat/IGrappleHandler.h"
#include "game/combat/IObjectActivator.h"
#include "game/fx/EffectSO.h"

namespace CombatTesting {

/// A clip record naming one sound file.
inline Core::CustomAudioClip Clip(std::string path) {
  Core::CustomAudioClip c;
  c.audioClip = std::move(path);
  return c;
}

/// Every combat service of the world, recorded.
class RecordingCombatServices : public Engine::Component,
                                public Core::IEffectService,
                                public Core::IFeelService,
                                public Core::IAttackSoundPlayer,
                                public Core::ICameraShake,
                                public Core::IAchievementCounters {
 public:
  struct Spawn {
    std::string effect;
    Engine::Vector3 position;
    bool lookLeft;
    float delay;
  };
  struct Feel {
    Core::FeedbackType type;
    Core::FeedbackTypeVariant variant;
    Core::AttackDealer* dealer;
  };
  struct Sound {
    Core::ICombatUnit* unit;
    std::vector<Core::CustomAudioClip> clips;
  };
  struct Shake {
    Engine::Vector3 power;
    float frequency, time;
  };
  std::vector<Spawn> spawns;
  std::vector<Feel> feels;
  std::vector<Sound> sounds;
  std::vector<Shake> shakes;
  int supers = 0, charged = 0;

  void OnEnable() override {
    auto& r = world()->services();
    r.Provide<Core::IEffectService>(this);
    r.Provide<Core::IFeelService>(this);
    r.Provide<Core::IAttackSoundPlayer>(this);
    r.Provide<Core::ICameraShake>(this);
    r.Provide<Core::IAchievementCounters>(this);
  }
  void OnDisable() override { world()->services().WithdrawAll(this); }

  void SpawnWithDelay(float delay, Engine::Vector3 p, const std::shared_ptr<Core::EffectSO>& e, bool left) override {
    spawns.push_back({e ? e->name() : "", p, left, delay});
  }
  Engine::GameObject* SpawnEffect(Engine::Vector3 p, const std::shared_ptr<Core::EffectSO>& e, bool left, bool) override {
    spawns.push_back({e ? e->name() : "", p, left, 0});
    return nullptr;
  }
  void PlayPreset(Core::FeedbackType t, Core::FeedbackTypeVariant v, Core::AttackDealer* d, Engine::Gamepad*) override {
    feels.push_back({t, v, d});
  }
  void PlayClips(Core::ICombatUnit* u, const std::vector<Core::CustomAudioClip>& clips) override {
    sounds.push_back({u, clips});
  }
  void AddShake(Engine::Vector3 power, float frequency, float time) override { shakes.push_back({power, frequency, time}); }
  void IncrementSuper() override { ++supers; }
  void IncrementCharged() override { ++charged; }
};

/// A grab handler that holds for real (both sides kept in step) and records what it is asked.
class RecordingGrappleHandler : public Engine::Component,
                                public Core::IGrappleHandler,
                                public Core::Character::IGrappleView {
 public:
  bool accepts = true;
  int recivedHits = 0;
  float lastGrappledTime = -1;
  std::vector<std::string> log;
  std::vector<Engine::Ref<RecordingGrappleHandler>> attackers;
  Engine::Ref<RecordingGrappleHandler> grappled;
  Engine::Ref<RecordingGrappleHandler> candidate;
  float candidateTime = -1;
  Core::GrappleAnimationVariant lastVariant = Core::GrappleAnimationVariant::Variant1;
  bool lastInstant = false;

  Core::ICombatUnit* GrappleUnit() const override { return gameObject()->GetComponentInParent<Core::ICombatUnit>(true); }
  bool IsGrappled() const override { return !attackers.empty(); }
  bool IsPredictedTobeGrappled() const override { return !attackers.empty(); }
  bool IsGrappling() const override { return grappled.Get() != nullptr; }
  Core::IGrappleHandler* GrappledEnemy() const override { return grappled.Get(); }
  Core::IGrappleHandler* EnemyToGrapple() const override {
    return Engine::Time::time() - candidateTime < 0.1f ? candidate.Get() : nullptr;
  }
  void SetEnemyToGrapple(Core::IGrappleHandler* c) override {
    if (IsGrappled() || IsGrappling()) return;
    candidate = dynamic_cast<RecordingGrappleHandler*>(c);
    candidateTime = Engine::Time::time();
  }
  bool CanBeGrappled(Core::IGrappleHandler*) override {
    log.push_back("CanBeGrappled");
    return accepts;
  }
  void GrappleEnemy(float, bool, Core::GrappleAnimationVariant variant, bool instant) override {
    lastVariant = variant;
    lastInstant = instant;
    if (IsGrappling()) {
      log.push_back("Renew");
      return;
    }
    auto* c = dynamic_cast<RecordingGrappleHandler*>(EnemyToGrapple());
    if (!c || IsGrappled()) return;
    log.push_back("GrappleEnemy");
    grappled = c;
    c->attackers.push_back(Engine::Ref<RecordingGrappleHandler>(this));
  }
  void StopGrapple(bool) override {
    auto* v = grappled.Get();
    if (!v) return;
    log.push_back("StopGrapple");
    for (auto it = v->attackers.begin(); it != v->attackers.end(); ++it)
      if (it->Get() == this) {
        v->attackers.erase(it);
        break;
      }
    v->lastGrappledTime = Engine::Time::time();
    if (v->attackers.empty()) v->recivedHits = 0;
    grappled = nullptr;
  }
  void BreakFromGrapple() override {
    log.push_back("BreakFromGrapple");
    while (!attackers.empty()) {
      auto* a = attackers.front().Get();
      if (!a) {
        attackers.erase(attackers.begin());
        continue;
      }
      a->StopGrapple(false);
    }
    recivedHits = 0;
    lastGrappledTime = Engine::Time::time();
  }
  void SetBreakFromGrappleTime(float) override {
    log.push_back("SetBreakFromGrappleTime");
    ++recivedHits;
  }
  bool CanFallBack(int hitsLimit) const override { return recivedHits >= hitsLimit; }
  int ReceivedHits() const override { return recivedHits; }
  float LastGrappledTime() const override { return IsGrappled() ? Engine::Time::time() : lastGrappledTime; }
  Core::Character::IUnitSubordinate* FirstAttacker() const override { return nullptr; }
  int Count(const std::string& what) const {
    int n = 0;
    for (auto& l : log) n += l == what;
    return n;
  }
};

/// The object activator of a unit: which groups were shown or hidden, in order.
class RecordingActivator : public Engine::Component, public Core::IObjectActivator {
 public:
  std::vector<std::pair<std::string, bool>> calls;
  void SetActive(const std::shared_ptr<Engine::DataAsset>& key, bool active, bool) override {
    calls.push_back({key ? key->name() : "", active});
  }
};

}  // namespace CombatTesting
