#pragma once
// A handle to a tween or a sequence in a world's TweenSystem. It reads as inactive once the
// tween completed or was killed; every call on an inactive handle does nothing. Handles are
// valid for the life of the world that made them.
#include <cstdint>
#include <functional>

#include "engine/tween/Ease.h"

namespace Engine {

class Object;
class TweenSystem;

class TweenHandle {
 public:
  TweenHandle() = default;
  TweenHandle(TweenSystem* system, uint32_t id) : system_(system), id_(id) {}

  /// Still running (or waiting for its delay, or paused).
  bool IsActive() const;
  bool IsPlaying() const;
  uint32_t Id() const { return id_; }

  TweenHandle& SetEase(Ease ease);
  /// Seconds to wait before the tween starts (its start value is read when it starts).
  TweenHandle& SetDelay(float seconds);
  /// `loops` runs in all; -1 loops forever.
  TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
  /// Runs on unscaled time (keeps moving while the game is paused) instead of game time.
  TweenHandle& SetUnscaled(bool unscaled = true);
  /// Ties the tween to `target`: destroying it kills the tween; Kill(target) finds it.
  TweenHandle& SetTarget(Object* target);
  /// Kills the tween once `alive` returns false (for targets that are not scene objects).
  TweenHandle& SetLifetime(std::function<bool()> alive);
  TweenHandle& OnUpdate(std::function<void()> fn);
  TweenHandle& OnComplete(std::function<void()> fn);
  /// Called at the end of every loop.
  TweenHandle& OnStepComplete(std::function<void()> fn);

  void Pause();
  void Play();
  /// Stops the tween. With `complete` it jumps to its end and calls OnComplete first.
  void Kill(bool complete = false);
  void Complete() { Kill(true); }

  // Sequences: items are placed on the sequence's time line. A tween added to a sequence is
  // run by it from then on.
  TweenHandle& Append(TweenHandle tween);
  /// Starts with the last appended or joined item.
  TweenHandle& Join(TweenHandle tween);
  TweenHandle& Insert(float atSeconds, TweenHandle tween);
  TweenHandle& AppendInterval(float seconds);
  TweenHandle& AppendCallback(std::function<void()> fn);
  TweenHandle& InsertCallback(float atSeconds, std::function<void()> fn);

  /// Seconds of one loop (a sequence: up to its last item), not counting the delay.
  float Duration() const;

  bool operator==(const TweenHandle& o) const { return system_ == o.system_ && id_ == o.id_; }

 private:
  TweenSystem* system_ = nullptr;
  uint32_t id_ = 0;
};

}  // namespace Engine
