#pragma once
// Runs a world's tweens once per frame, after the routines (the animation pass), on game
// time or unscaled time. Tweens tied to a target die with it.
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/WorldSystem.h"
#include "engine/tween/TweenHandle.h"

namespace Engine {

class TweenSystem final : public WorldSystem {
 public:
  static TweenSystem& Of(World& world);

  /// A tween of `duration` seconds. `start` runs once when it starts (after its delay) to read
  /// the start value; `apply` gets the eased progress (0..1) every frame it runs.
  TweenHandle Create(float duration, std::function<void()> start, std::function<void(float)> apply);
  /// An empty sequence; fill it with Append/Join/Insert and callbacks.
  TweenHandle CreateSequence();

  /// Kills every tween tied to `target`; returns how many.
  int Kill(const Object* target, bool complete = false);
  void KillAll();
  /// Running tweens and sequences (items inside sequences not counted).
  int ActiveCount() const { return static_cast<int>(order_.size()); }
  bool IsTweening(const Object* target) const;

  void Animate(World& world) override;
  int Order() const override { return 100; }

 private:
  friend class TweenHandle;
  struct Item {
    float at = 0;
    uint32_t tween = 0;           // 0 for a callback
    std::function<void()> callback;
  };
  struct Data {
    uint32_t id = 0;
    float duration = 0, delay = 0;
    double elapsed = 0;  // double: frame deltas summed in float drift off whole seconds
    int loops = 1;
    LoopType loopType = LoopType::Restart;
    Ease ease = kDefaultEase;
    bool unscaled = false, paused = false, started = false, complete = false, killed = false;
    bool inSequence = false, isSequence = false;
    bool hasTarget = false;
    Ref<Object> target;
    int lastLoop = 0;
    float lastLocal = -1;  // sequences: time line position of the previous frame
    float lastAppendStart = 0;
    std::function<bool()> alive;
    std::function<void()> start, onUpdate, onComplete, onStepComplete;
    std::function<void(float)> apply;
    std::vector<Item> items;
  };

  Data* Find(uint32_t id) const;
  TweenHandle Add(std::unique_ptr<Data> d);
  void AddItem(Data& seq, float at, uint32_t tween, std::function<void()> callback);
  float Total(const Data& d) const;  // all loops, without delay (infinity when endless)
  bool TargetGone(const Data& d) const;
  // Brings `d` to `pos` seconds after its delay; returns true once it has completed.
  bool Render(Data& d, double pos);
  void RenderSequence(Data& d, float local, bool backward);
  void FireCallbacks(Data& d, float from, float to);
  void Finish(Data& d);
  void Remove(uint32_t id);
  void CollectGarbage();

  uint32_t nextId_ = 1;
  std::unordered_map<uint32_t, std::unique_ptr<Data>> tweens_;
  std::vector<uint32_t> order_;  // top-level, in creation order
  bool updating_ = false;
};

}  // namespace Engine
