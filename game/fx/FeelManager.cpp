/*
 * Turns feedback requests into a preset's effects and a gamepad rumble. PlayFeedback first asks
 * Register whether the attacker may still use the type this frame, then PlayPreset picks an entry,
 * lets the blocker mute its shakes and plays it. Awake must resolve the settings provider before
 * it builds the blocker, which keeps that pointer. The per-attacker masks are shared by direct
 * calls and by callers of the registry service, and a routine begun in Start empties them as each
 * frame ends. OnHitFeedback feeds the same path with variants chosen from damage.
 */
#include "game/fx/FeelManager.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/routines/Waits.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/settings/SettingsProvider.h"
#include "game/character/Controller.h"
#include "game/character/InputController.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/core/settings/SettingsID.h"
#include "game/fx/VibrationController.h"

namespace Core {

ENGINE_REGISTER_CLASS(FeelManager, "Core.FeelManager");

namespace {
const char* NameOf(FeedbackType t) {
  for (auto& e : EngineEnumNames(static_cast<FeedbackType*>(nullptr)))
    if (e.value == static_cast<int64_t>(t)) return e.name;
  return "?";
}
const char* NameOf(FeedbackTypeVariant t) {
  for (auto& e : EngineEnumNames(static_cast<FeedbackTypeVariant*>(nullptr)))
    if (e.value == static_cast<int64_t>(t)) return e.name;
  return "?";
}
}  // namespace

void FeedbackPresetEntry::VisitFields(Engine::FieldVisitor& v) {
  v.Field("feedbackPlayer", feedbackPlayer);
  v.Field("feedbackType", feedbackType);
  v.Field("feedbackTypeVariant", feedbackTypeVariant);
}

FeelManager::FeelManager() = default;
// Copies the configuration only. The masks start empty, the blocker is built when the copy wakes,
// and onHitFeedback_ takes its default initialiser, so it points at the copy and not at the
// source.
FeelManager::FeelManager(const FeelManager& o)
    : Singleton<FeelManager>(o),
      providerName(o.providerName),
      provider(o.provider),
      feedbacks(o.feedbacks),
      vibrationController(o.vibrationController) {}
FeelManager::~FeelManager() = default;

void FeelManager::VisitFields(Engine::FieldVisitor& v) {
  BaseSingleton::VisitFields(v);
  v.Field("provider", providerName);
  v.Field("feedbacks", feedbacks);
  v.Field("vibrationController", vibrationController);
}

// Falls back to the game's settings while no named provider is resolved, so it needs a world in
// that case.
Engine::SettingsProvider& FeelManager::Provider() { return provider ? *provider : GameSettings(*world()); }

void FeelManager::Awake() {
  Singleton::Awake();
  if (!provider && !providerName.empty()) provider = SettingsProviderNamed(*world(), providerName);
  // The two settings the feedback reads exist from the start, with their defaults.
  Provider().GetOrCreate<bool>(SettingsID::shakes, true);
  Provider().GetOrCreate<float>(SettingsID::vibrationsLevel, 1.f);
  // Comes after the provider is resolved, because the blocker reads Provider() once in its
  // constructor.
  blocker = std::make_unique<Ombrak::FeedbackBlocker>(this);
  if (IsDestroyRequested()) return;
  // The first feedback manager serves; its registry goes with it.
  auto& r = world()->services();
  if (r.Get<IFeelService>()) return;
  r.Provide<IFeelService>(this);
  r.Provide<IFeedbackRegistry>(this);
}

void FeelManager::Start() {
  for (auto& e : feedbacks) {
    // The entry keeps a bare pointer to the first haptics feedback, owned by the preset that the
    // entry holds; without one it stays null.
    auto h = e.feedbackPlayer ? e.feedbackPlayer->GetFeedbacksOfType<HapticsFeedback>() : std::vector<HapticsFeedback*>{};
    e.Init(h.empty() ? nullptr : h.front());
  }
  StartRoutine(ClearAtEndOfFrame());
}

void FeelManager::OnDestroy() {
  world()->services().WithdrawAll(this);
  Singleton::OnDestroy();
}

// After every caller of the frame: the per-attacker masks start empty each frame.
Engine::Routine FeelManager::ClearAtEndOfFrame() {
  while (true) {
    co_await Engine::WaitForEndOfFrame();
    unitRegistry.clear();
  }
}

// Answers whether the attacker may use this type now, and marks it as used. The first request in a
// frame returns true and a repeat returns false; a null unit is not tracked and passes each time.
bool FeelManager::Register(FeedbackType feedbackType, AttackDealer* unit) {
  if (!unit) return true;
  uint32_t& mask = unitRegistry[unit->GetId().Packed()];
  // A type of value 3 gives the mask 8. The remainder keeps the shift below the width of the mask.
  const uint32_t bit = 1u << (static_cast<int>(feedbackType) % 32);
  if (feedbackType != FeedbackType::DisableTheRest && (mask & bit)) return false;
  // DisableTheRest fills the mask, so each later request of another type by this attacker is
  // refused until the masks are cleared, while DisableTheRest itself still passes.
  mask = feedbackType == FeedbackType::DisableTheRest ? ~0u : (mask | bit);
  return true;
}

void FeelManager::PlayFeedback(FeedbackType feedbackType, FeedbackTypeVariant feedbackVariant, AttackDealer* unit,
                               Engine::Gamepad* gamepad) {
  if (unit && !Register(feedbackType, unit)) return;
  PlayPreset(feedbackType, feedbackVariant, unit, gamepad);
}

// An exact match of type and variant wins, otherwise the first entry of that type stands in. With
// Shake entries Medium and Low in that order, Low finds the second, while Default logs two
// warnings and plays Medium.
void FeelManager::PlayPreset(FeedbackType type, FeedbackTypeVariant variant, AttackDealer*, Engine::Gamepad* gamepad) {
  const FeedbackPresetEntry* chosen = nullptr;
  const FeedbackPresetEntry* firstCandidate = nullptr;
  for (auto& e : feedbacks) {
    if (e.feedbackType != type) continue;
    if (!firstCandidate) firstCandidate = &e;
    if (e.feedbackTypeVariant == variant) {
      chosen = &e;
      break;
    }
  }
  // The rumble follows the requested variant, not the substitute, and plays even when no entry has
  // the type.
  if (auto* vc = vibrationController.Get()) vc->Play(variant, gamepad);
  if (!chosen) {
    Engine::Log::Warning("{} - {}: not found!", NameOf(type), NameOf(variant));
    if (!firstCandidate) return;
    chosen = firstCandidate;
    Engine::Log::Warning("Instead of the {} variant, the {} effect was played", NameOf(variant),
                         NameOf(chosen->feedbackTypeVariant));
  }
  if (!chosen->feedbackPlayer) return;
  // Must come before the play call, which skips feedbacks whose active flag is off.
  blocker->BlockShake(chosen->feedbackPlayer.get());
  chosen->feedbackPlayer->PlayFeedbacks(*this);
}

void FeelManager::StopFeedback(FeedbackType feedbackType) {
  // Stops every variant of the type, since the one that was played is not recorded.
  for (auto& e : feedbacks)
    if (e.feedbackType == feedbackType) e.StopFeedbacks(*this);
}

void FeelManager::StopAllFeedback() {
  for (auto& e : feedbacks) e.StopFeedbacks(*this);
}

// ---- the generic feedback of a hit ---------------------------------------------------------

void OnHitFeedback::OnHit(const AttackConfig* attackConfig, Character::Unit* attacker, Character::Unit* victim) {
  const Attacks::CoreModule* core = attackConfig ? attackConfig->CoreModule() : nullptr;
  // Attacks without a core module, or with the generic feedback switched off, give no feedback
  // here.
  if (!core || !core->useGenericFeedbackOnHit || !owner_) return;
  const float damage = core->damage;
  // Reports separately whether a player controls the unit, so a player without a gamepad still
  // gets the feedback, with a null pad.
  auto playerPad = [](Character::Unit* u, bool& outPlayer) -> Engine::Gamepad* {
    Character::Controller* c = u ? u->MyController() : nullptr;
    Character::InputController* ic = c ? c->PlayerController() : nullptr;
    outPlayer = ic != nullptr;
    return ic ? ic->Gamepad() : nullptr;
  };
  bool attackerIsPlayer = false, victimIsPlayer = false;
  Engine::Gamepad* attackerPad = playerPad(attacker, attackerIsPlayer);
  Engine::Gamepad* victimPad = playerPad(victim, victimIsPlayer);
  if (attackerIsPlayer) {
    AttackDealer* dealer = attacker->MyCombat() ? attacker->MyCombat()->MyAttackDealer() : nullptr;
    // Damage 17 gives a Low vibration alone; 18 gives a Medium vibration and a Low shake.
    if (damage > 17) {
      owner_->PlayFeedback(FeedbackType::Vibrations, FeedbackTypeVariant::Medium, dealer, attackerPad);
      owner_->PlayFeedback(FeedbackType::Shake, FeedbackTypeVariant::Low, dealer, attackerPad);
    } else {
      owner_->PlayFeedback(FeedbackType::Vibrations, FeedbackTypeVariant::Low, dealer, attackerPad);
    }
  }
  // Not an alternative to the attacker's branch: when both are players, both get feedback. The
  // victim's limit is lower, so damage 16 is Low for the attacker and Medium for the victim, and
  // it is registered under the victim's own dealer.
  if (victimIsPlayer) {
    AttackDealer* dealer = victim->MyCombat() ? victim->MyCombat()->MyAttackDealer() : nullptr;
    owner_->PlayFeedback(FeedbackType::Vibrations, damage <= 15 ? FeedbackTypeVariant::Low : FeedbackTypeVariant::Medium,
                         dealer, victimPad);
  }
}

}  // namespace Core

namespace Ombrak {

FeedbackBlocker::FeedbackBlocker(Core::FeelManager* owner)
    : feelManager(owner), provider(owner ? &owner->Provider() : nullptr) {}

// Acts only when the shakes setting exists and is false. The flags go off at once, so the play
// call that follows skips them, and a routine puts them back on the next frame.
void FeedbackBlocker::BlockShake(Core::FeedbackPresetSO* player) {
  if (!player || !feelManager || !provider) return;
  auto* shakes = provider->Get<bool>(SettingsID::shakes);
  if (!shakes || shakes->Value()) return;
  // Camera shakes first, then wiggles (a wiggle is a kind of shake here: one list covers both).
  std::vector<std::pair<Core::CameraShakeFeedback*, bool>> remembered;
  auto collect = [&](bool wiggles) {
    for (auto* f : player->GetFeedbacksOfType<Core::CameraShakeFeedback>()) {
      if ((dynamic_cast<Core::WiggleFeedback*>(f) != nullptr) != wiggles) continue;
      // A feedback already muted has active false by now; remembering that value would leave it
      // off for good after the restore.
      if (std::find(shakeFeedbacksToDisable.begin(), shakeFeedbacksToDisable.end(), f) != shakeFeedbacksToDisable.end())
        continue;
      shakeFeedbacksToDisable.push_back(f);
      remembered.emplace_back(f, f->active);
    }
  };
  collect(false);
  collect(true);
  if (remembered.empty()) return;
  for (auto& [f, was] : remembered) f->active = false;
  feelManager->StartRoutine(BlockShakeCO(std::move(remembered)));
}

Engine::Routine FeedbackBlocker::BlockShakeCO(std::vector<std::pair<Core::CameraShakeFeedback*, bool>> remembered) {
  co_await Engine::NextFrame();
  for (auto& [f, was] : remembered) {
    // Restores the remembered value instead of true, so a feedback that was inactive beforehand
    // stays inactive. Dropping it from the list lets the next call mute it again.
    f->active = was;
    shakeFeedbacksToDisable.erase(std::remove(shakeFeedbacksToDisable.begin(), shakeFeedbacksToDisable.end(), f),
                                  shakeFeedbacksToDisable.end());
  }
}

void FeedbackBlocker::BlockHaptics(Core::HapticsFeedback* haptics) {
  // Haptics already being muted are skipped, because their zeroed amplitudes would otherwise be
  // saved as the originals.
  if (!haptics || haptics == hapticsToDisable || !feelManager) return;
  feelManager->StartRoutine(BlockHapticsCO(haptics));
}

Engine::Routine FeedbackBlocker::BlockHapticsCO(Core::HapticsFeedback* haptics) {
  hapticsToDisable = haptics;
  const float min = haptics->minAmplitude, max = haptics->maxAmplitude;
  auto* level = provider ? provider->Get<float>(SettingsID::vibrationsLevel) : nullptr;
  // Only a level of zero or less silences the rumble; a missing setting or a level such as 0.5
  // leaves the amplitudes as they are.
  if (level && level->Value() <= 0) haptics->minAmplitude = haptics->maxAmplitude = 0;
  co_await Engine::NextFrame();
  haptics->minAmplitude = min;
  haptics->maxAmplitude = max;
  hapticsToDisable = nullptr;
}

}  // namespace Ombrak
