#pragma once
// A headless world on a fake clock for tests, benchmarks and sandbox runs: build objects,
// step frames with a fixed delta, read the log.
#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace Engine::Testing {

class TestWorld {
 public:
  /// `frameDelta` seconds of real time pass per frame (60 fps by default).
  explicit TestWorld(double frameDelta = 1.0 / 60.0, uint64_t seed = 1);
  ~TestWorld();

  World& world() { return *world_; }
  World* operator->() { return world_.get(); }
  FakeClock& clock() { return *clock_; }

  /// Runs `frames` frames, each advancing the clock by the frame delta.
  void Step(int frames = 1);
  /// Runs frames until `seconds` of real time have passed.
  void StepSeconds(double seconds);
  /// Runs frames until `done` or `maxFrames`; returns whether `done` became true.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 10000);
  void SetFrameDelta(double dt) { frameDelta_ = dt; }
  double frameDelta() const { return frameDelta_; }

  GameObject* Create(std::string name, Transform* parent = nullptr) {
    return world_->CreateGameObject(std::move(name), parent);
  }

  static bool LogContains(std::string_view s) { return Log::Contains(s); }

 private:
  std::unique_ptr<World> world_;
  FakeClock* clock_ = nullptr;
  double frameDelta_;
};

}  // namespace Engine::Testing
