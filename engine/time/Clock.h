#pragma once
// Where real time comes from: the steady clock in the app, a fake one in tests.
namespace Engine {

class IClock {
 public:
  virtual ~IClock() = default;
  /// Seconds since an arbitrary start.
  virtual double Now() = 0;
};

class RealClock final : public IClock {
 public:
  RealClock();
  double Now() override;

 private:
  double origin_;
};

/// Advances only when told to. With `autoStep` > 0 each world frame advances it by that much.
class FakeClock final : public IClock {
 public:
  explicit FakeClock(double autoStep = 0) : autoStep_(autoStep) {}
  double Now() override { return now_; }
  void Advance(double seconds) { now_ += seconds; }
  double autoStep() const { return autoStep_; }
  void SetAutoStep(double s) { autoStep_ = s; }

 private:
  double now_ = 0;
  double autoStep_;
};

}  // namespace Engine
