/*
 * Plays a preset by calling each active feedback in list order, with the host component supplying
 * the service lookup and running the routines. Camera shakes are handed to the world's
 * ICameraShake and dropped when none is found. A slow-down is the feedback here that keeps state
 * between calls, so playing, replaying and stopping it must all go through its own handle.
 */
#include "game/fx/FeedbackPlayer.h"

#include "engine/core/ClassRegistry.h"
#include "engine/routines/Routine.h"
#include "engine/routines/Waits.h"
#include "engine/scene/Component.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "game/combat/CombatServices.h"

namespace Core {

ENGINE_REGISTER_CLASS(CameraShakeFeedback, "Core.CameraShakeFeedback");
ENGINE_REGISTER_CLASS(WiggleFeedback, "Core.WiggleFeedback");
ENGINE_REGISTER_CLASS(TimeScaleFeedback, "Core.TimeScaleFeedback");
ENGINE_REGISTER_CLASS(HapticsFeedback, "Core.HapticsFeedback");
ENGINE_REGISTER_CLASS(FeedbackPresetSO, "Core.FeedbackPresetSO");

void Feedback::VisitFields(Engine::FieldVisitor& v) { v.Field("active", active); }

void CameraShakeFeedback::Play(Engine::Component& host) {
  if (auto* cam = Engine::ServiceRegistry::Find<ICameraShake>(&host)) cam->AddShake(power, frequency, shakeTime);
}

void CameraShakeFeedback::VisitFields(Engine::FieldVisitor& v) {
  Feedback::VisitFields(v);
  v.Field("power", power);
  v.Field("frequency", frequency);
  v.Field("shakeTime", shakeTime);
}

namespace {
Engine::Routine RestoreTimeScale(float duration, float to) {
  // Waits in real time, as scaled time would stretch with the slow-down itself: 0.3 seconds at
  // scale 0.3 would last a full second.
  co_await Engine::WaitForSecondsRealtime(duration);
  Engine::Time::SetTimeScale(to);
}
}  // namespace

void TimeScaleFeedback::Play(Engine::Component& host) {
  // A slow-down over a running one keeps the scale from before the first.
  if (!running_.IsRunning()) restoreTo_ = Engine::Time::timeScale();
  else host.StopRoutine(running_);
  Engine::Time::SetTimeScale(timeScale);
  running_ = host.StartRoutine(RestoreTimeScale(duration, restoreTo_));
}

void TimeScaleFeedback::Stop(Engine::Component& host) {
  // Once the routine has ended the scale is already back, and writing it again could overwrite a
  // scale set since.
  if (!running_.IsRunning()) return;
  host.StopRoutine(running_);
  Engine::Time::SetTimeScale(restoreTo_);
}

void TimeScaleFeedback::VisitFields(Engine::FieldVisitor& v) {
  Feedback::VisitFields(v);
  v.Field("timeScale", timeScale);
  v.Field("duration", duration);
}

void HapticsFeedback::VisitFields(Engine::FieldVisitor& v) {
  Feedback::VisitFields(v);
  v.Field("minAmplitude", minAmplitude);
  v.Field("maxAmplitude", maxAmplitude);
}

void FeedbackPresetSO::PlayFeedbacks(Engine::Component& host) {
  for (auto& f : feedbacks)
    if (f && f->active) f->Play(host);
}

void FeedbackPresetSO::StopFeedbacks(Engine::Component& host) {
  // The active flag is not checked, so a feedback switched off after it began is still stopped.
  for (auto& f : feedbacks)
    if (f) f->Stop(host);
}

void FeedbackPresetSO::VisitFields(Engine::FieldVisitor& v) {
  DataAsset::VisitFields(v);
  v.Field("feedbacks", feedbacks);
}

}  // namespace Core
