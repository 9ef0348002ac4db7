/*
 * Routes requests from combat to whichever service the world's registry holds, and does without
 * when there is none. The component or dealer passed in serves to find that registry. Requests are
 * recorded before the service is looked up, so the log counts what was asked for, not what was
 * played. Feedback and attack sounds first pass a once-per-frame check, kept by the provider's
 * registry if there is one and otherwise in FrameRegistries; a refused request is neither logged
 * nor played.
 */
#include "game/combat/CombatServices.h"

#include <cstdint>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/time/Time.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/ICombatUnit.h"
#include "game/core/CallLog.h"
#include "game/fx/EffectSO.h"

namespace Core {

namespace {

using Log = CallLog<CombatServices>;

// Once-per-frame registries of one world; a new frame starts them empty, as the managers clear
// theirs late in every frame.
struct FrameRegistries {
  int64_t frame = -1;
  std::unordered_map<const AttackDealer*, uint32_t> feedback;
  std::set<std::pair<const Engine::Component*, std::string>> sounds;
  // Has to run before either container is read: the clearing happens on the first use in a new
  // frame, not at a frame's end. Later calls in the same frame leave the entries alone, which is
  // what makes repeats visible.
  void Touch() {
    const auto now = static_cast<int64_t>(Engine::Time::frameCount());
    if (now == frame) return;
    frame = now;
    feedback.clear();
    sounds.clear();
  }
};

std::string EffectName(const std::shared_ptr<EffectSO>& e) { return e ? e->name() : std::string(); }

std::string TypeName(FeedbackType t) {
  for (auto& e : EngineEnumNames(static_cast<FeedbackType*>(nullptr)))
    if (e.value == static_cast<int64_t>(t)) return e.name;
  // A value without a listed name is logged as its number.
  return std::to_string(static_cast<int>(t));
}

}  // namespace

void CombatServices::SpawnWithDelay(const Engine::Component* near, float delay, Engine::Vector3 position,
                                    const std::shared_ptr<EffectSO>& effect, bool lookLeft) {
  auto* r = Engine::ServiceRegistry::Of(near);
  Log::Record(r, "SpawnWithDelay", EffectName(effect));
  if (auto* s = r ? r->Get<IEffectService>() : nullptr) s->SpawnWithDelay(delay, position, effect, lookLeft);
}

Engine::GameObject* CombatServices::SpawnEffect(const Engine::Component* near, Engine::Vector3 position,
                                                const std::shared_ptr<EffectSO>& effect, bool lookLeft) {
  auto* r = Engine::ServiceRegistry::Of(near);
  Log::Record(r, "SpawnEffect", EffectName(effect));
  auto* s = r ? r->Get<IEffectService>() : nullptr;
  return s ? s->SpawnEffect(position, effect, lookLeft, true) : nullptr;
}

// Asking also records: the first call for a type gets true and uses up its turn for the frame, so
// call it only when the feedback will really be played. Without a registry nothing can be
// remembered and every call is let through.
bool CombatServices::Register(FeedbackType type, AttackDealer* dealer) {
  auto* r = Engine::ServiceRegistry::Of(dealer);
  if (!r) return true;
  if (auto* manager = r->Get<IFeedbackRegistry>()) return manager->Register(type, dealer);
  auto& reg = r->State<FrameRegistries>();
  reg.Touch();
  // A dealer not seen this frame starts with an empty mask, as the map zero-initialises new
  // values.
  uint32_t& mask = reg.feedback[dealer];
  if (type == FeedbackType::DisableTheRest) {
    // With all bits set, every later single-type test in this frame finds its bit taken.
    // DisableTheRest itself is answered before that test, so it still gets true when repeated.
    mask = ~0u;
    return true;
  }
  // One bit per type, so values must stay within 0 to 31. For value 3 the bit is 8: a mask of 0
  // becomes 8 and the call succeeds, and the second call finds 8 already there and is refused.
  const uint32_t bit = 1u << static_cast<int>(type);
  if (mask & bit) return false;
  mask |= bit;
  return true;
}

void CombatServices::PlayFeedback(FeedbackType type, FeedbackTypeVariant variant, AttackDealer* dealer,
                                  Engine::Gamepad* gamepad) {
  // Feedback without a dealer has nothing to be counted against, so it skips the once-per-frame
  // rule.
  if (dealer && !Register(type, dealer)) return;
  auto* r = Engine::ServiceRegistry::Of(dealer);
  Log::Record(r, "Feedback", TypeName(type));
  if (auto* s = r ? r->Get<IFeelService>() : nullptr) s->PlayPreset(type, variant, dealer, gamepad);
}

void CombatServices::PlayAttackSound(ICombatUnit* unit, std::string_view type,
                                     const std::vector<CustomAudioClip>& clips) {
  // Checked before registering, so a module without clips doesn't use up the turn of another with
  // the same type in this frame.
  if (clips.empty()) return;
  Engine::Component* host = unit ? unit->UnitComponent() : nullptr;
  auto* r = Engine::ServiceRegistry::Of(host);
  if (!r) return;
  if (host) {
    if (auto* player = r->Get<IAttackSoundRegistry>()) {
      if (!player->Register(host, type)) return;
    } else {
      auto& reg = r->State<FrameRegistries>();
      reg.Touch();
      // The insertion is the test: it reports false when this unit and type are already in the
      // set.
      if (!reg.sounds.emplace(host, std::string(type)).second) return;
    }
  }
  Log::Record(r, std::string("Sound:") + std::string(type), unit ? unit->UnitName() : std::string());
  if (auto* s = r->Get<IAttackSoundPlayer>()) s->PlayClips(unit, clips);
}

void CombatServices::AddShake(const Engine::Component* near, Engine::Vector3 power, float frequency, float shakeTime) {
  auto* r = Engine::ServiceRegistry::Of(near);
  Log::Record(r, "Shake", {});
  if (auto* s = r ? r->Get<ICameraShake>() : nullptr) s->AddShake(power, frequency, shakeTime);
}

void CombatServices::DealDamageToAllObstaclesInstant(const Engine::Component* from, float damage) {
  auto* r = Engine::ServiceRegistry::Of(from);
  Log::Record(r, "DealDamageToAllObstaclesInstant", {});
  if (auto* s = r ? r->Get<IObstacleDamage>() : nullptr) s->DealDamageToAllObstaclesInstant(damage, from);
}

void CombatServices::IncrementSuper(const Engine::Component* near) {
  auto* r = Engine::ServiceRegistry::Of(near);
  Log::Record(r, "IncrementSuper", {});
  if (auto* s = r ? r->Get<IAchievementCounters>() : nullptr) s->IncrementSuper();
}

void CombatServices::IncrementCharged(const Engine::Component* near) {
  auto* r = Engine::ServiceRegistry::Of(near);
  Log::Record(r, "IncrementCharged", {});
  if (auto* s = r ? r->Get<IAchievementCounters>() : nullptr) s->IncrementCharged();
}

Engine::Vector3 CombatServices::BowlingThrowVelocity(const Engine::Component* near, Engine::Vector3 fallback) {
  // A query with an answer either way, so unlike the requests above it is not logged.
  auto* s = Engine::ServiceRegistry::Find<IBowlingThrow>(near);
  return s ? s->throwVelocity() : fallback;
}

int CombatServices::Count(std::string_view what, std::string_view who) { return Log::Count(what, who); }
void CombatServices::Reset() { Log::Reset(); }

}  // namespace Core
