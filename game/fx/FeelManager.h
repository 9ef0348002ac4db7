#pragma once
// Impact feedback: presets labelled by a feedback type and a variant, played at most once per
// type per attacker per frame, with the rumble of the player's gamepad; the blocker strips camera
// shakes from a preset for a frame when the player has shakes off; the generic feedback of an
// ordinary hit chosen from its damage.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/routines/Routine.h"
#include "engine/scene/Ref.h"
#include "game/combat/CombatServices.h"
#include "game/combat/FeedbackType.h"
#include "game/core/Singleton.h"
#include "game/fx/FeedbackPlayer.h"

namespace Engine {
class Gamepad;
class SettingsProvider;
}  // namespace Engine

namespace Core {

class AttackConfig;
class AttackDealer;
class FeelManager;
class VibrationController;
namespace Character {
class Unit;
}

struct FeedbackPresetEntry {
  std::shared_ptr<FeedbackPresetSO> feedbackPlayer;
  Core::FeedbackType feedbackType = Core::FeedbackType::DisableTheRest;
  Core::FeedbackTypeVariant feedbackTypeVariant = Core::FeedbackTypeVariant::Default;
  HapticsFeedback* haptics = nullptr;

  FeedbackPresetSO* FeedbackPlayer() const { return feedbackPlayer.get(); }
  Core::FeedbackType FeedbackType() const { return feedbackType; }
  Core::FeedbackTypeVariant FeedbackTypeVariant() const { return feedbackTypeVariant; }
  HapticsFeedback* Haptics() const { return haptics; }
  void Init(HapticsFeedback* h) { haptics = h; }
  void StopFeedbacks(Engine::Component& host) {
    if (feedbackPlayer) feedbackPlayer->StopFeedbacks(host);
  }
  void VisitFields(Engine::FieldVisitor& v);
};

class OnHitFeedback {
 public:
  explicit OnHitFeedback(FeelManager* owner) : owner_(owner) {}
  void OnHit(const AttackConfig* attackConfig, Character::Unit* attacker, Character::Unit* victim);

 private:
  FeelManager* owner_;
};

}  // namespace Core

namespace Ombrak {

class FeedbackBlocker {
 public:
  /// Reads the settings of its owner's provider, taken at construction.
  explicit FeedbackBlocker(Core::FeelManager* feelManager);
  Core::FeelManager* feelManager;
  Engine::SettingsProvider* provider = nullptr;
  std::vector<Core::CameraShakeFeedback*> shakeFeedbacksToDisable;
  Core::HapticsFeedback* hapticsToDisable = nullptr;

  void BlockShake(Core::FeedbackPresetSO* player);
  void BlockHaptics(Core::HapticsFeedback* haptics);

 private:
  Engine::Routine BlockShakeCO(std::vector<std::pair<Core::CameraShakeFeedback*, bool>> remembered);
  Engine::Routine BlockHapticsCO(Core::HapticsFeedback* haptics);
};

}  // namespace Ombrak

namespace Core {

class FeelManager : public Singleton<FeelManager>, public IFeelService, public IFeedbackRegistry {
 public:
  ENGINE_CLONEABLE(FeelManager)
  FeelManager();
  FeelManager(const FeelManager& o);
  ~FeelManager() override;

  /// The provider the scene names ("GameSettings", or empty for the game's settings); resolved
  /// when the manager wakes.
  std::string providerName;
  Engine::SettingsProvider* provider = nullptr;
  Engine::SettingsProvider& Provider();
  /// Lookups take the first match.
  std::vector<FeedbackPresetEntry> feedbacks;
  Engine::Ref<VibrationController> vibrationController;
  Core::OnHitFeedback& OnHitFeedback() { return onHitFeedback_; }
  /// By the attacker's hitbox id: the feedback types it used this frame.
  std::unordered_map<uint64_t, uint32_t> unitRegistry;
  std::unique_ptr<Ombrak::FeedbackBlocker> blocker;

  bool Register(FeedbackType feedbackType, AttackDealer* unit) override;
  void PlayFeedback(FeedbackType feedbackType, FeedbackTypeVariant feedbackVariant, AttackDealer* unit,
                    Engine::Gamepad* gamepad = nullptr);
  void StopFeedback(FeedbackType feedbackType);
  void StopAllFeedback();
  /// The preset of (type, variant) without the per-attacker check (the registry has passed it).
  void PlayPreset(FeedbackType type, FeedbackTypeVariant variant, AttackDealer* dealer,
                  Engine::Gamepad* gamepad) override;

  void VisitFields(Engine::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

 private:
  Engine::Routine ClearAtEndOfFrame();
  Core::OnHitFeedback onHitFeedback_{this};
};

}  // namespace Core
