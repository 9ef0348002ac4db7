/*
 * Measures seconds since the RealClock was built, on a steady clock that wall clock changes cannot
 * move.
 */
#include "engine/time/Clock.h"

#include <chrono>

namespace Engine {
namespace {
double SteadySeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}
}  // namespace
RealClock::RealClock() : origin_(SteadySeconds()) {}
double RealClock::Now() { return SteadySeconds() - origin_; }
}  // namespace Engine
