/*
 * Keeps the directors in a list and ticks them once per animation pass with the frame delta their
 * update mode selects. Add stores a director's index in the director itself, so Remove finds it
 * without a search. Removal leaves a null in the list, and Animate squeezes those out after its
 * loop.
 */
#include "engine/timeline/TimelineSystem.h"

#include "engine/scene/World.h"
#include "engine/animation/AnimatorSystem.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/TimelineAudioPlayer.h"

namespace Engine {

TimelineSystem::TimelineSystem() : builtInAudio_(std::make_unique<TimelineAudioPlayer>()) {}
TimelineSystem::~TimelineSystem() = default;

IAudioClipPlayer* TimelineSystem::audioPlayer() const { return audio_ ? audio_ : builtInAudio_.get(); }

TimelineSystem& TimelineSystem::Of(World& world) {
  if (auto* s = world.GetSystem<TimelineSystem>()) return *s;
  // Both animation-pass systems are made together, so neither is added while the other's
  // pass runs (adding a system re-sorts the list the world is walking).
  auto* made = world.AddSystem<TimelineSystem>();
  if (!world.GetSystem<AnimatorSystem>()) world.AddSystem<AnimatorSystem>();
  return *made;
}

void TimelineSystem::Add(PlayableDirector* d) {
  if (d->systemSlot_ != SIZE_MAX) return;
  d->systemSlot_ = directors_.size();
  directors_.push_back(d);
  ++live_;
}

void TimelineSystem::Remove(PlayableDirector* d) {
  // An unlisted director has the slot SIZE_MAX, which fails the range test, so a second Remove
  // does nothing.
  if (d->systemSlot_ >= directors_.size() || directors_[d->systemSlot_] != d) return;
  // Erasing here would shift the other directors' slots and the index Animate may be standing on.
  directors_[d->systemSlot_] = nullptr;
  d->systemSlot_ = SIZE_MAX;
  --live_;
}

void TimelineSystem::Animate(World& world) {
  const double dt = world.time().deltaTime;
  const double udt = world.time().unscaledDeltaTime;
  // Index loop: signals may enable or disable directors meanwhile.
  for (size_t i = 0; i < directors_.size(); ++i) {
    PlayableDirector* d = directors_[i];
    if (!d || d->IsDestroyRequested()) continue;
    switch (d->timeUpdateMode) {
      case DirectorUpdateMode::GameTime: d->Tick(dt); break;
      case DirectorUpdateMode::UnscaledGameTime: d->Tick(udt); break;
      case DirectorUpdateMode::Manual: break;
    }
  }
  // The two counts differ only when nulls are present. Survivors keep their order and get new
  // slots: [A, null, C] becomes [A, C], and C's slot goes from 2 to 1.
  if (live_ != directors_.size()) {
    size_t w = 0;
    for (size_t r = 0; r < directors_.size(); ++r)
      if (PlayableDirector* d = directors_[r]) {
        d->systemSlot_ = w;
        directors_[w++] = d;
      }
    directors_.resize(w);
  }
}

}  // namespace Engine
