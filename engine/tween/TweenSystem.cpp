/*
 * Owns all tweens and sequences in a map by id and advances the top-level ones once per frame.
 * Animate adds the frame delta to a tween's elapsed time and hands the time past its delay to
 * Render, which finds the loop and the position in it. Render then calls the tween's apply
 * function or, for a sequence, RenderSequence, which brings the children to their own positions
 * through Render again. Callbacks may create or kill tweens along the way, so a kill during the
 * update only sets a flag, and CollectGarbage erases the data afterwards.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/World.h"

namespace Engine {

TweenSystem& TweenSystem::Of(World& world) {
  if (auto* s = world.GetSystem<TweenSystem>()) return *s;
  return *world.AddSystem<TweenSystem>();
}

TweenHandle TweenSystem::Add(std::unique_ptr<Data> d) {
  // Ids start at 1, which leaves 0 free to mark callback items and empty handles.
  uint32_t id = nextId_++;
  d->id = id;
  tweens_[id] = std::move(d);
  order_.push_back(id);
  return {this, id};
}

TweenHandle TweenSystem::Create(float duration, std::function<void()> start, std::function<void(float)> apply) {
  auto d = std::make_unique<Data>();
  d->duration = std::isfinite(duration) ? std::max(0.0f, duration) : 0.0f;
  d->start = std::move(start);
  d->apply = std::move(apply);
  return Add(std::move(d));
}

TweenHandle TweenSystem::CreateSequence() {
  auto d = std::make_unique<Data>();
  d->isSequence = true;
  d->ease = Ease::Linear;  // a sequence's own time line runs straight
  return Add(std::move(d));
}

TweenSystem::Data* TweenSystem::Find(uint32_t id) const {
  auto it = tweens_.find(id);
  // A killed tween counts as not found even while its data is still in the map, so handles go
  // inactive at once.
  return it == tweens_.end() || it->second->killed ? nullptr : it->second.get();
}

float TweenSystem::Total(const Data& d) const {
  // Tested before the loop count, so a zero-length tween ends on its first render even when set to
  // loop forever.
  if (d.duration <= 0) return 0;
  if (d.loops < 0) return std::numeric_limits<float>::infinity();
  return d.duration * static_cast<float>(std::max(1, d.loops));
}

bool TweenSystem::TargetGone(const Data& d) const {
  // hasTarget tells a tween that never had a target from one whose target is gone; the reference
  // is null in both cases.
  return (d.hasTarget && !d.target.Get()) || (d.alive && !d.alive());
}

void TweenSystem::AddItem(Data& seq, float at, uint32_t tween, std::function<void()> callback) {
  at = std::isfinite(at) ? std::max(0.0f, at) : 0.0f;
  if (tween) {
    Data* child = Find(tween);
    // A tween joins one sequence once, before it has run, and never itself.
    if (!child || child == &seq || child->inSequence || child->started) return;
    child->inSequence = true;
    // Out of order_, the child is no longer advanced by Animate, and its data goes when its
    // sequence is removed.
    std::erase(order_, tween);
    float span = Total(*child);
    if (!std::isfinite(span)) span = child->duration;  // endless loops play once inside a sequence
    // Placed at 1 with a delay of 0.5 and three loops of 2 seconds, a child stretches the sequence
    // to at least 7.5.
    seq.duration = std::max(seq.duration, at + child->delay + span);
  } else {
    seq.duration = std::max(seq.duration, at);
  }
  seq.items.push_back({at, tween, std::move(callback)});
}

void TweenSystem::FireCallbacks(Data& d, float from, float to) {
  const size_t n = d.items.size();
  for (size_t i = 0; i < n && !d.killed; ++i) {
    const Item& it = d.items[i];
    if (it.tween || !it.callback) continue;
    // The window leaves out its start and includes its end, so a callback on a frame boundary
    // fires once: at 0.5 it fires in 0.4..0.5 and not in 0.5..0.6. A fresh loop starts from -1,
    // which lets a callback at 0 fire. Callbacks due in the same frame run in list order, not by
    // time.
    if (it.at > from && it.at <= to) {
      auto cb = it.callback;  // the item list may grow while it runs
      cb();
    }
  }
}

void TweenSystem::RenderSequence(Data& d, float local, bool backward) {
  const size_t n = d.items.size();
  for (size_t i = 0; i < n && !d.killed; ++i) {
    const uint32_t id = d.items[i].tween;
    if (!id) continue;
    Data* child = Find(id);
    if (!child) continue;
    if (TargetGone(*child)) {
      child->killed = true;
      continue;
    }
    double pos = static_cast<double>(local) - d.items[i].at - child->delay;
    // The time line is before this child, perhaps because it ran backwards. Clearing the state
    // lets the child complete again when it is next passed.
    if (pos < 0) {
      child->complete = false;
      child->lastLoop = 0;
      continue;
    }
    // Children past their end are still rendered every frame, so onComplete fires only on the
    // change from incomplete to complete.
    const bool wasComplete = child->complete;
    const bool done = Render(*child, pos);
    child->complete = done;
    if (done && !wasComplete && child->onComplete) child->onComplete();
  }
  if (!backward) {
    FireCallbacks(d, d.lastLocal, local);
    d.lastLocal = local;
  }
}

bool TweenSystem::Render(Data& d, double pos) {
  if (pos < 0) return false;
  if (!d.started) {
    // Set before the call and never cleared, so later loops reuse the start value read here.
    d.started = true;
    if (d.start) d.start();
    if (d.killed) return false;
  }
  const double total = Total(d);
  // A small tolerance so a tween of N frames ends on its N-th frame despite rounding.
  const bool done = pos + 1e-6 >= total;
  int loop = 0;
  float local = 0;
  if (d.duration <= 0) {
    local = 0;
  } else if (done) {
    // Flooring alone would give loop 3 at local 0 for three loops of 2 seconds at 6; this holds
    // the end of loop 2. At 5 the branch below gives loop 2, local 1.
    loop = std::max(1, d.loops) - 1;
    local = d.duration;
  } else {
    loop = static_cast<int>(std::floor(pos / d.duration));
    local = static_cast<float>(pos - static_cast<double>(loop) * d.duration);
  }

  if (loop != d.lastLoop) {
    const bool previousBackward = d.loopType == LoopType::Yoyo && (d.lastLoop % 2 == 1);
    // Finish the loop we left: a sequence runs its remaining callbacks and snaps its items.
    if (d.isSequence && !previousBackward) RenderSequence(d, d.duration, false);
    // Fires once per loop left behind, even if one long frame skips several: going from loop 0 to
    // loop 2 fires twice. The last loop's call comes at the end of Render.
    for (int k = d.lastLoop; k < loop && !d.killed; ++k)
      if (d.onStepComplete) d.onStepComplete();
    d.lastLoop = loop;
    d.lastLocal = -1;
    // Children replay in the new loop and may complete again, but keep the start values they first
    // read.
    for (auto& it : d.items)
      if (Data* c = it.tween ? Find(it.tween) : nullptr) c->lastLoop = 0, c->lastLocal = -1, c->complete = false;
    if (d.killed) return false;
  }

  const bool backward = d.loopType == LoopType::Yoyo && (loop % 2 == 1);
  if (d.isSequence) {
    RenderSequence(d, backward ? d.duration - local : local, backward);
  } else if (d.apply) {
    float t = d.duration <= 0 ? 1.0f : local / d.duration;
    // Reversed before easing, so the way back retraces the same curve. A yoyo of two loops ends
    // with t = 0, on its start value.
    if (backward) t = 1 - t;
    d.apply(EaseValue(d.ease, t));
  }
  if (d.killed) return false;
  // A finished child is rendered again each frame, and the complete flag keeps its last step from
  // being reported again.
  if (done && !d.complete && d.onStepComplete) d.onStepComplete();
  if (d.onUpdate && !d.killed) d.onUpdate();
  return done;
}

void TweenSystem::Finish(Data& d) {
  // Both flags are set before the callback, so inside onComplete the handle already reads as
  // inactive and killing it does nothing.
  d.complete = true;
  d.killed = true;
  if (d.onComplete) d.onComplete();
}

void TweenSystem::Animate(World& world) {
  const double scaled = world.time().deltaTime;
  const double unscaled = world.time().unscaledDeltaTime;
  // While this is set no data is erased, so the Data references held by running calls stay valid.
  // Adding tweens does not move them either, as the map holds pointers.
  updating_ = true;
  // Callbacks may change order_, so the loop walks a copy; tweens created during the pass wait for
  // the next frame.
  const auto snapshot = order_;
  for (uint32_t id : snapshot) {
    Data* d = Find(id);
    // A callback earlier in this pass may have put the tween into a sequence while its id is still
    // in the copy.
    if (!d || d->inSequence) continue;
    if (TargetGone(*d)) {
      d->killed = true;
      continue;
    }
    // Checked after the target, so a paused tween still dies with it.
    if (d->paused) continue;
    d->elapsed += d->unscaled ? unscaled : scaled;
    const bool done = Render(*d, d->elapsed - d->delay);
    if (done && !d->killed) Finish(*d);
  }
  updating_ = false;
  CollectGarbage();
}

void TweenSystem::Remove(uint32_t id) {
  auto it = tweens_.find(id);
  if (it == tweens_.end()) return;
  // The ids are copied first because erasing the sequence frees its item list; nested sequences
  // are handled by the recursion.
  std::vector<uint32_t> children;
  for (auto& item : it->second->items)
    if (item.tween) children.push_back(item.tween);
  tweens_.erase(it);
  for (uint32_t c : children) Remove(c);
}

void TweenSystem::CollectGarbage() {
  std::vector<uint32_t> dead;
  for (uint32_t id : order_) {
    auto it = tweens_.find(id);
    if (it == tweens_.end() || it->second->killed) dead.push_back(id);
  }
  if (dead.empty()) return;
  std::erase_if(order_, [&](uint32_t id) { return std::find(dead.begin(), dead.end(), id) != dead.end(); });
  for (uint32_t id : dead) Remove(id);
}

int TweenSystem::Kill(const Object* target, bool complete) {
  if (!target) return 0;
  // Matches are gathered first, since each kill may run callbacks and erase entries from the map
  // being walked.
  std::vector<uint32_t> hits;
  for (auto& [id, d] : tweens_)
    if (!d->killed && d->hasTarget && d->target.Get() == target) hits.push_back(id);
  for (uint32_t id : hits) TweenHandle(this, id).Kill(complete);
  return static_cast<int>(hits.size());
}

void TweenSystem::KillAll() {
  for (auto& [id, d] : tweens_) d->killed = true;
  if (!updating_) CollectGarbage();
}

bool TweenSystem::IsTweening(const Object* target) const {
  for (auto& [id, d] : tweens_)
    if (!d->killed && d->hasTarget && d->target.Get() == target) return true;
  return false;
}

// ---- handle ------------------------------------------------------------------------------

#define TWEEN_DATA_OR(ret)                                    \
  TweenSystem::Data* d = system_ ? system_->Find(id_) : nullptr; \
  if (!d) return ret

// The macro looks the id up and returns early for an empty handle or a dead tween; after it, `d`
// is valid.
bool TweenHandle::IsActive() const {
  TWEEN_DATA_OR(false);
  return true;
}
bool TweenHandle::IsPlaying() const {
  TWEEN_DATA_OR(false);
  return !d->paused;
}
TweenHandle& TweenHandle::SetEase(Ease ease) {
  TWEEN_DATA_OR(*this);
  if (!d->isSequence) d->ease = ease;
  return *this;
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
  TWEEN_DATA_OR(*this);
  // A sequence has already counted the child's delay and loops in its length, so both must be set
  // before the tween is added.
  if (!d->started && !d->inSequence) d->delay = std::isfinite(seconds) ? std::max(0.0f, seconds) : 0.0f;
  return *this;
}
TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
  TWEEN_DATA_OR(*this);
  if (d->inSequence) return *this;
  d->loops = loops < 0 ? -1 : std::max(1, loops);
  d->loopType = type;
  return *this;
}
TweenHandle& TweenHandle::SetUnscaled(bool unscaled) {
  TWEEN_DATA_OR(*this);
  // Only Animate reads this flag and `paused`, so neither affects a child, which follows its
  // sequence's time.
  d->unscaled = unscaled;
  return *this;
}
TweenHandle& TweenHandle::SetTarget(Object* target) {
  TWEEN_DATA_OR(*this);
  d->hasTarget = target != nullptr;
  d->target = Ref<Object>(target);
  return *this;
}
TweenHandle& TweenHandle::SetLifetime(std::function<bool()> alive) {
  TWEEN_DATA_OR(*this);
  d->alive = std::move(alive);
  return *this;
}
TweenHandle& TweenHandle::OnUpdate(std::function<void()> fn) {
  TWEEN_DATA_OR(*this);
  d->onUpdate = std::move(fn);
  return *this;
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> fn) {
  TWEEN_DATA_OR(*this);
  d->onComplete = std::move(fn);
  return *this;
}
TweenHandle& TweenHandle::OnStepComplete(std::function<void()> fn) {
  TWEEN_DATA_OR(*this);
  d->onStepComplete = std::move(fn);
  return *this;
}
void TweenHandle::Pause() {
  TWEEN_DATA_OR();
  d->paused = true;
}
void TweenHandle::Play() {
  TWEEN_DATA_OR();
  d->paused = false;
}
void TweenHandle::Kill(bool complete) {
  TWEEN_DATA_OR();
  if (complete) {
    float total = system_->Total(*d);
    // An endless tween has no end to jump to, so it just stops without calling OnComplete.
    if (std::isfinite(total)) {
      system_->Render(*d, total);
      // Callbacks run by Render may have killed the tween already, in which case OnComplete is
      // skipped.
      if (!d->killed) {
        d->killed = true;
        d->complete = true;
        if (d->onComplete) d->onComplete();
      }
    }
  }
  d->killed = true;
  if (!system_->updating_) system_->CollectGarbage();
}
float TweenHandle::Duration() const {
  TWEEN_DATA_OR(0.0f);
  return d->duration;
}
TweenHandle& TweenHandle::Append(TweenHandle tween) {
  TWEEN_DATA_OR(*this);
  if (!d->isSequence || tween.system_ != system_) return *this;
  // Taken before AddItem grows the duration: appending 2 seconds to a 3-second sequence starts at
  // 3 and ends at 5, and a following Join also starts at 3.
  d->lastAppendStart = d->duration;
  system_->AddItem(*d, d->duration, tween.id_, {});
  return *this;
}
TweenHandle& TweenHandle::Join(TweenHandle tween) {
  TWEEN_DATA_OR(*this);
  if (!d->isSequence || tween.system_ != system_) return *this;
  system_->AddItem(*d, d->lastAppendStart, tween.id_, {});
  return *this;
}
TweenHandle& TweenHandle::Insert(float at, TweenHandle tween) {
  TWEEN_DATA_OR(*this);
  if (!d->isSequence || tween.system_ != system_) return *this;
  system_->AddItem(*d, at, tween.id_, {});
  return *this;
}
TweenHandle& TweenHandle::AppendInterval(float seconds) {
  TWEEN_DATA_OR(*this);
  // Adds length without an item and leaves lastAppendStart alone, so a Join after an interval
  // still lines up with the item before it.
  if (d->isSequence && std::isfinite(seconds)) d->duration += std::max(0.0f, seconds);
  return *this;
}
TweenHandle& TweenHandle::AppendCallback(std::function<void()> fn) {
  TWEEN_DATA_OR(*this);
  if (d->isSequence) system_->AddItem(*d, d->duration, 0, std::move(fn));
  return *this;
}
TweenHandle& TweenHandle::InsertCallback(float at, std::function<void()> fn) {
  TWEEN_DATA_OR(*this);
  if (d->isSequence) system_->AddItem(*d, at, 0, std::move(fn));
  return *this;
}

#undef TWEEN_DATA_OR

}  // namespace Engine
