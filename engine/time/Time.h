#pragma once
// Frame timing of a world. Game time and delta are scaled by timeScale (0 pauses game time,
// frames still run); unscaled values follow the clock; inside a fixed step, time and deltaTime
// read the fixed step's values.
#include <cstdint>

namespace Engine {

struct TimeState {
  double time = 0;               // scaled game time
  double deltaTime = 0;          // scaled, clamped by maximumDeltaTime
  double unscaledTime = 0;
  double unscaledDeltaTime = 0;
  double realtimeSinceStartup = 0;
  double fixedTime = 0;
  double fixedDeltaTime = 0.02;
  double fixedUnscaledTime = 0;
  double maximumDeltaTime = 1.0 / 3.0;
  int maxFixedStepsPerFrame = 8;
  double timeScale = 1;
  uint64_t frameCount = 0;
  uint64_t fixedStepCount = 0;
  bool inFixedStep = false;
};

/// Reads the current world's clock.
class Time {
 public:
  static float time();
  static float deltaTime();
  static float unscaledTime();
  static float unscaledDeltaTime();
  static float realtimeSinceStartup();
  static double timeAsDouble();
  static float fixedTime();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float dt);
  static float timeScale();
  /// Negative values are treated as 0.
  static void SetTimeScale(float s);
  static uint64_t frameCount();
  static bool inFixedTimeStep();
  static TimeState& State();
};

}  // namespace Engine
