#pragma once
// Feedback presets as data: a preset is a list of feedbacks played together (a camera shake, a
// camera wiggle, a slow-down, a continuous rumble), each of which can be switched off for a
// moment (the blocker does so for shakes when the player has them off).
#include <memory>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/core/Reflected.h"
#include "engine/math/Vector3.h"
#include "engine/routines/RoutineHandle.h"

namespace Engine {
class Component;
class FieldVisitor;
}  // namespace Engine

namespace Core {

class Feedback : public Engine::Reflected {
 public:
  /// Inactive feedbacks are skipped when their preset plays.
  bool active = true;
  /// Plays it; `host` runs its routines.
  virtual void Play(Engine::Component& host) = 0;
  virtual void Stop(Engine::Component& /*host*/) {}
  void VisitFields(Engine::FieldVisitor& v) override;
};

/// Shakes the camera through the stage camera's shake.
class CameraShakeFeedback : public Feedback {
 public:
  Engine::Vector3 power{0.2f, 0.2f, 0};
  float frequency = 20;
  float shakeTime = 0.2f;
  void Play(Engine::Component& host) override;
  void VisitFields(Engine::FieldVisitor& v) override;
};

/// A short sideways wiggle of the camera, through the same shake.
class WiggleFeedback : public CameraShakeFeedback {};

/// The game runs at `timeScale` for `duration` seconds of real time.
class TimeScaleFeedback : public Feedback {
 public:
  float timeScale = 0.3f;
  float duration = 0.3f;
  void Play(Engine::Component& host) override;
  void Stop(Engine::Component& host) override;
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  Engine::RoutineHandle running_;
  float restoreTo_ = 1;
};

/// A continuous rumble's amplitudes; the blocker mutes it when rumble is off.
class HapticsFeedback : public Feedback {
 public:
  float minAmplitude = 0;
  float maxAmplitude = 1;
  void Play(Engine::Component&) override {}
  void VisitFields(Engine::FieldVisitor& v) override;
};

class FeedbackPresetSO : public Engine::DataAsset {
 public:
  std::vector<std::unique_ptr<Feedback>> feedbacks;
  /// Plays every active feedback in order.
  void PlayFeedbacks(Engine::Component& host);
  void StopFeedbacks(Engine::Component& host);
  template <class T>
  std::vector<T*> GetFeedbacksOfType() const {
    std::vector<T*> out;
    for (auto& f : feedbacks)
      if (auto* t = dynamic_cast<T*>(f.get())) out.push_back(t);
    return out;
  }
  void VisitFields(Engine::FieldVisitor& v) override;
};

}  // namespace Core
