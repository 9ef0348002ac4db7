/*
 * Runs one timed rumble per gamepad. Play reads the strength setting, marks the pad busy by its
 * device id and starts StartVibration, which sets the motors, waits, resets them and frees the id.
 * The set of busy ids is the shared state: it refuses a second rumble on the same pad and tells
 * OnDisable which pads to silence.
 */
#include "game/fx/VibrationController.h"

#include "engine/core/ClassRegistry.h"
#include "engine/input/InputDevice.h"
#include "engine/input/InputSystem.h"
#include "engine/routines/Waits.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/settings/SettingsProvider.h"
#include "game/core/settings/SettingsID.h"

namespace Core {

ENGINE_REGISTER_CLASS(VibrationController, "Core.VibrationController");

namespace {
Engine::Gamepad* PadById(Engine::World* w, int id) {
  // Looked up by id at each use, because the pad may be unplugged while a routine waits and a kept
  // pointer could then dangle.
  return w ? dynamic_cast<Engine::Gamepad*>(Engine::InputSystem::Of(*w).GetDeviceById(id)) : nullptr;
}
}  // namespace

void VibrationController::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("provider", providerName);
}

void VibrationController::Awake() {
  // A provider already set from code takes precedence over the named one.
  if (!provider && !providerName.empty()) provider = SettingsProviderNamed(*world(), providerName);
}

void VibrationController::Play(FeedbackTypeVariant feedbackVariant, Engine::Gamepad* gamepad) {
  Engine::SettingsProvider& settings = provider ? *provider : GameSettings(*world());
  auto* level = settings.Get<float>(::SettingsID::vibrationsLevel);
  // Full strength when the setting does not exist.
  const float vibrationLevel = level ? level->Value() : 1.f;
  if (!gamepad || vibrationInProgress.count(gamepad->deviceId())) return;
  // Tested before the id is marked busy: on an inactive object no routine would run to free it
  // again.
  if (!gameObject()->activeInHierarchy()) return;
  vibrationInProgress.insert(gamepad->deviceId());
  StartRoutine(StartVibration(feedbackVariant, gamepad->deviceId(), vibrationLevel));
}

Engine::Routine VibrationController::StartVibration(FeedbackTypeVariant feedbackVariant, int gamepadId,
                                                    float vibrationLevel) {
  float low = 0, high = 0, time = 0;
  bool set = true;
  switch (feedbackVariant) {
    case FeedbackTypeVariant::Low: low = 0.1f, high = 0.2f, time = 0.3f; break;
    case FeedbackTypeVariant::Default:
    case FeedbackTypeVariant::Medium: low = 0.2f, high = 0.4f, time = 0.4f; break;
    // At a vibration level of 0.5 this pattern drives the motors at 0.4 and 0.5 for 0.8 s.
    case FeedbackTypeVariant::High: low = 0.8f, high = 1.0f, time = 0.8f; break;
    // Other variants leave the motors alone and wait zero seconds, but still pass through the end,
    // which frees the id.
    default: set = false; break;
  }
  if (set)
    if (auto* pad = PadById(world(), gamepadId)) pad->SetMotorSpeeds(low * vibrationLevel, high * vibrationLevel);
  // Real time, so a rumble also ends while the game clock is stopped.
  co_await Engine::WaitForSecondsRealtime(time);
  if (auto* pad = PadById(world(), gamepadId)) pad->ResetHaptics();
  vibrationInProgress.erase(gamepadId);
}

// Routines stop with the object: no pad is left rumbling or marked busy.
void VibrationController::OnDisable() {
  for (int id : vibrationInProgress)
    if (auto* pad = PadById(world(), id)) pad->ResetHaptics();
  vibrationInProgress.clear();
}

}  // namespace Core
