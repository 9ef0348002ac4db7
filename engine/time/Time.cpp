/*
 * Answers timing queries from the TimeState that State() picks at the moment of the call, so a
 * change of current world shows on the next read. The unscaled delta and realtimeSinceStartup keep
 * their frame values even inside a fixed step.
 */
#include "engine/time/Time.h"

#include "engine/scene/World.h"

namespace Engine {
TimeState& Time::State() {
  if (auto* w = World::Current()) return w->time();
  // With no current world, reads and writes share this one fallback, so values set here last
  // between calls.
  static TimeState none;
  return none;
}
float Time::time() {
  auto& s = State();
  return static_cast<float>(s.inFixedStep ? s.fixedTime : s.time);
}
double Time::timeAsDouble() {
  auto& s = State();
  return s.inFixedStep ? s.fixedTime : s.time;
}
float Time::deltaTime() {
  auto& s = State();
  return static_cast<float>(s.inFixedStep ? s.fixedDeltaTime : s.deltaTime);
}
float Time::unscaledTime() {
  auto& s = State();
  return static_cast<float>(s.inFixedStep ? s.fixedUnscaledTime : s.unscaledTime);
}
float Time::unscaledDeltaTime() { return static_cast<float>(State().unscaledDeltaTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(State().realtimeSinceStartup); }
float Time::fixedTime() { return static_cast<float>(State().fixedTime); }
float Time::fixedDeltaTime() { return static_cast<float>(State().fixedDeltaTime); }
void Time::SetFixedDeltaTime(float dt) {
  // A step of 0.0001 or less, or NaN, is ignored and the old one stays.
  if (dt > 0.0001f) State().fixedDeltaTime = dt;
}
float Time::timeScale() { return static_cast<float>(State().timeScale); }
void Time::SetTimeScale(float s) { State().timeScale = s < 0 ? 0 : s; }
uint64_t Time::frameCount() { return State().frameCount; }
bool Time::inFixedTimeStep() { return State().inFixedStep; }
}  // namespace Engine
