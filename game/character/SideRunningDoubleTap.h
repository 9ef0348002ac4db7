#pragma once
// Players' running: push left or right, let go, push the same way again within half a second.
#include "game/character/IRunningHandler.h"

namespace Core::Character {

class SideRunningDoubleTap final : public IRunningHandler {
 public:
  static constexpr float DoubleTapTime = 0.5f;

  enum class Dir { Other = 0, L = 1, R = 2, Zero = 3, Any = 4 };
  struct Input {
    float time = 0;
    Dir dir = Dir::Other;
    /// Still inside the double-tap window and of direction `d` (or `d` is Any).
    bool Valid(Dir d) const;
  };
  struct Sequence {
    Input first, second, third;
    Dir lastDir = Dir::Other;
  };

  bool IsRunning() const override { return isRunning_; }
  bool IsLeftDirection() const override { return isLeft_; }
  void SetIsLeftDirection(bool v) override { isLeft_ = v; }
  bool IsRightDirection() const override { return isRight_; }
  void SetIsRightDirection(bool v) override { isRight_ = v; }
  void DecideRunning(Engine::Vector2 direction) override;
  void ResetRunning() override;
  void SetRunning() override { isRunning_ = true; }

  static Dir Classify(Engine::Vector2 direction);
  const Sequence& seq() const { return seq_; }

 private:
  bool isRunning_ = false;
  bool isLeft_ = false;
  bool isRight_ = false;
  Sequence seq_;
};

/// AI running: only explicit calls switch it.
class AIRunning final : public IRunningHandler {
 public:
  bool IsRunning() const override { return isRunning; }
  bool IsLeftDirection() const override { return isLeftDirection; }
  void SetIsLeftDirection(bool v) override { isLeftDirection = v; }
  bool IsRightDirection() const override { return isRightDirection; }
  void SetIsRightDirection(bool v) override { isRightDirection = v; }
  void DecideRunning(Engine::Vector2) override {}
  void ResetRunning() override {}
  void SetRunning() override { isRunning = true; }
  void SetRunning(bool v) { isRunning = v; }

  bool isRunning = false;
  bool isLeftDirection = false;
  bool isRightDirection = false;
};

}  // namespace Core::Character
