/*
 * Owns a world on a hand-driven clock. The other stepping methods go through `Step`, which
 * advances the clock before running each frame.
 */
#include "engine/testing/TestWorld.h"

namespace Engine::Testing {

TestWorld::TestWorld(double frameDelta, uint64_t seed) : frameDelta_(frameDelta) {
  WorldSettings s;
  s.seed = seed;
  world_ = std::make_unique<World>(s);
  auto clock = std::make_unique<FakeClock>();
  clock_ = clock.get();
  world_->SetClock(std::move(clock));
  Log::SetEchoLevel(LogLevel::Warning);
  Log::Clear();
}

TestWorld::~TestWorld() { world_.reset(); }

void TestWorld::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    clock_->Advance(frameDelta_);
    world_->Step();
  }
}

void TestWorld::StepSeconds(double seconds) {
  // Rounds to the nearest frame, with a minimum of one: 0.1 s at 1/60 gives 6, and 0 s gives 1.
  int n = static_cast<int>(seconds / frameDelta_ + 0.5);
  Step(n < 1 ? 1 : n);
}

bool TestWorld::StepUntil(const std::function<bool()>& done, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    Step();
  }
  // Checked once more so a condition met by the last frame counts.
  return done();
}

}  // namespace Engine::Testing
