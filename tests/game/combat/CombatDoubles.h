/*
 * Puts itself into its world's service registry under five combat interfaces when enabled, and
 * withdraws from them when disabled. Combat code that asks the world for one of these services
 * then reaches this object, whose overrides append their arguments to a list or raise a counter.
 * Entries stay in call order and are not cleared here, so a test that reads a second phase has to
 * compare with the sizes it noted before.
 */
#pragma once
// Recording stand-ins for what combat calls in other subsystems (effects, feedback presets,
// attack sounds, the camera shake, achievement counters), a component of the test's own world.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/combat/CombatServices.h"
#include "game/combat/ICombatUnit.h"
#include "game/fx/EffectSO.h"

namespace CombatTesting {

/// A clip record naming one sound file.
inline Core::CustomAudioClip Clip(std::string path) {
  Core::CustomAudioClip c;
  // Only the path is filled in; the record's other fields keep their defaults.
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
  // Shared by both spawn calls: an immediate spawn is stored with delay 0, so it looks the same as
  // a delayed one asked for with 0 seconds.
  struct Spawn {
    std::string effect;
    Engine::Vector3 position;
    bool lookLeft;
    float delay;
  };
  struct Feel {
    Core::FeedbackType type;
    Core::FeedbackTypeVariant variant;
    // Not owned, so compare or follow it only while the dealer still exists.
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
    // A null effect is recorded under an empty name, so the call still counts in `spawns`.
    spawns.push_back({e ? e->name() : "", p, left, delay});
  }
  Engine::GameObject* SpawnEffect(Engine::Vector3 p, const std::shared_ptr<Core::EffectSO>& e, bool left, bool) override {
    spawns.push_back({e ? e->name() : "", p, left, 0});
    // No object is made, so the caller gets null where it might expect the spawned effect. The
    // last flag is not recorded.
    return nullptr;
  }
  void PlayPreset(Core::FeedbackType t, Core::FeedbackTypeVariant v, Core::AttackDealer* d, Engine::Gamepad*) override {
    feels.push_back({t, v, d});
  }
  void PlayClips(Core::ICombatUnit* u, const std::vector<Core::CustomAudioClip>& clips) override {
    // The clips are copied, so later changes to the caller's list don't reach the record.
    sounds.push_back({u, clips});
  }
  void AddShake(Engine::Vector3 power, float frequency, float time) override { shakes.push_back({power, frequency, time}); }
  void IncrementSuper() override { ++supers; }
  void IncrementCharged() override { ++charged; }
};

}  // namespace CombatTesting
