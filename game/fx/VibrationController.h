#pragma once
// Rumbles a gamepad with the pattern of a feedback variant, scaled by the "vibrationsLevel"
// setting, on real time; a pad already rumbling is not restarted or extended.
#include <set>
#include <string>

#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "game/combat/FeedbackType.h"

namespace Engine {
class Gamepad;
class SettingsProvider;
}  // namespace Engine

namespace Core {

class VibrationController : public Engine::Component {
 public:
  ENGINE_CLONEABLE(VibrationController)
  /// The provider the scene names ("GameSettings", or empty for the game's settings).
  std::string providerName;
  /// None: the game's settings.
  Engine::SettingsProvider* provider = nullptr;
  /// Device ids of the pads rumbling now.
  std::set<int> vibrationInProgress;

  void Play(FeedbackTypeVariant feedbackVariant, Engine::Gamepad* gamepad);
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void OnDisable() override;

 private:
  Engine::Routine StartVibration(FeedbackTypeVariant feedbackVariant, int gamepadId, float vibrationLevel);
};

}  // namespace Core
