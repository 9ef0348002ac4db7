/*
 * Moves a playhead along a timeline and brings the bound objects into line with it. Tick turns a
 * frame's delta into one step, or two when a loop wraps; a step applies poses and active states,
 * then fires animation events, updates sounds and sends signals. Play builds the per-track runtime
 * that runs parallel to the asset's tracks, and Stop discards it. Events and signals can call back
 * into the director, so Stop changes generation_ and a running step compares it to notice.
 */
#include "engine/timeline/PlayableDirector.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/timeline/TimelineSystem.h"

namespace Engine {

// Copies settings, bindings and the audio player but no playback state or event listeners, so a
// copy made in mid-play begins stopped at time 0 without sound handles.
PlayableDirector::PlayableDirector(const PlayableDirector& o)
    : Component(o),
      playableAsset(o.playableAsset),
      playableAssetPath(o.playableAssetPath),
      playOnAwake(o.playOnAwake),
      extrapolationMode(o.extrapolationMode),
      timeUpdateMode(o.timeUpdateMode),
      bindings_(o.bindings_),
      audio_(o.audio_) {}

PlayableDirector::~PlayableDirector() = default;

ENGINE_REGISTER_CLASS(PlayableDirector, "Engine.PlayableDirector");

namespace {
struct BindingField {
  std::string track;
  Ref<GameObject> target;
  void VisitFields(FieldVisitor& v) {
    v.Field("track", track);
    v.Field("target", target);
  }
};
}  // namespace

void PlayableDirector::VisitFields(FieldVisitor& v) {
  Component::VisitFields(v);
  std::string path = playableAssetPath;
  v.Field("timeline", path);
  v.Field("playOnAwake", playOnAwake);
  v.Field("extrapolationMode", extrapolationMode);
  v.Field("timeUpdateMode", timeUpdateMode);
  std::vector<BindingField> list;
  for (auto& [track, target] : bindings_) list.push_back({track, target});
  // The map's iteration order is unspecified; sorting by track name gives the same bindings the
  // same written order.
  std::sort(list.begin(), list.end(), [](auto& a, auto& b) { return a.track < b.track; });
  v.Field("bindings", list);
  if (!v.IsWriting()) {  // reading, or a clone's references being pointed into the clone
    bindings_.clear();
    samplers_.clear();
    for (auto& b : list) bindings_[b.track] = b.target;
  }
  if (v.IsReading() && path != playableAssetPath) {
    playableAssetPath = path;
    playableAsset = path.empty() ? nullptr : TimelineAsset::LoadAsset(path);
  }
}

void PlayableDirector::Start() {
  if (playOnAwake && playableAsset && !graphValid_) Play();
}

void PlayableDirector::OnEnable() {
  if (auto* w = world()) TimelineSystem::Of(*w).Add(this);
  // Set by OnDisable when it interrupted playback, so a director that was already paused stays
  // paused.
  if (resumeOnEnable_) {
    resumeOnEnable_ = false;
    state_ = PlayState::Playing;
    PauseAudio(false);
  }
}

void PlayableDirector::OnDestroy() { StopAudio(); }

void PlayableDirector::OnDisable() {
  if (auto* w = world()) TimelineSystem::Of(*w).Remove(this);
  // A disabled director holds its place and carries on when enabled again.
  if (state_ == PlayState::Playing) {
    state_ = PlayState::Paused;
    resumeOnEnable_ = true;
    PauseAudio(true);
  }
}

IAudioClipPlayer* PlayableDirector::AudioPlayer() const {
  if (audio_) return audio_;
  auto* w = world();
  auto* sys = w ? w->GetSystem<TimelineSystem>() : nullptr;
  return sys ? sys->audioPlayer() : nullptr;
}

void PlayableDirector::SetGenericBinding(std::string_view track, GameObject* target) {
  bindings_[std::string(track)] = target;
  samplers_.erase(std::string(track));
}

GameObject* PlayableDirector::GetGenericBinding(std::string_view track) const {
  auto it = bindings_.find(std::string(track));
  return it == bindings_.end() ? nullptr : it->second.Get();
}

void PlayableDirector::EnsureRuntime() {
  if (runtimeFor_ == playableAsset.get() && runtime_.size() == (playableAsset ? playableAsset->tracks.size() : 0)) return;
  runtimeFor_ = playableAsset.get();
  runtime_.clear();
  if (!playableAsset) return;
  runtime_.resize(playableAsset->tracks.size());
  for (size_t i = 0; i < runtime_.size(); ++i) {
    const auto& tr = playableAsset->tracks[i];
    runtime_[i].audioHandles.assign(tr.clips.size(), 0);
    if (GameObject* go = GetGenericBinding(tr.name)) runtime_[i].originalActive = go->activeSelf();
  }
}

void PlayableDirector::Play() {
  if (!playableAsset) {
    Log::WarningOn(gameObject(), "PlayableDirector: Play without a timeline on '{}'", gameObject()->name());
    return;
  }
  if (state_ == PlayState::Playing) return;
  if (!graphValid_) {
    graphValid_ = true;
    cursorInclusive_ = true;
    // Forces a rebuild even for the same asset, so originalActive is sampled for this playback and
    // not left from an earlier Evaluate.
    runtimeFor_ = nullptr;
    EnsureRuntime();
    ApplyAt(time_);
    RunAudio(time_, true);
  } else {
    PauseAudio(false);
  }
  state_ = PlayState::Playing;
  played.Invoke(*this);
}

void PlayableDirector::Play(TimelineAssetPtr asset) {
  if (graphValid_) Stop();
  playableAsset = std::move(asset);
  time_ = 0;
  Play();
}

void PlayableDirector::Pause() {
  if (state_ != PlayState::Playing) return;
  state_ = PlayState::Paused;
  PauseAudio(true);
  paused.Invoke(*this);
}

void PlayableDirector::Resume() {
  if (state_ == PlayState::Paused && graphValid_) Play();
}

void PlayableDirector::Stop() {
  const bool was = graphValid_;
  // Changed first, so a step further up the call stack can tell it was interrupted and return
  // before it uses the runtime cleared below.
  ++generation_;
  StopAudio();
  if (was) FinishActivations();
  time_ = 0;
  state_ = PlayState::Paused;
  graphValid_ = false;
  resumeOnEnable_ = false;
  cursorInclusive_ = true;
  runtime_.clear();
  runtimeFor_ = nullptr;
  // Raised after the reset, so a listener can call Play here and start from 0.
  if (was) stopped.Invoke(*this);
}

void PlayableDirector::SetTime(double t) {
  time_ = std::clamp(t, 0.0, std::max(0.0, duration()));
  cursorInclusive_ = false;
  if (graphValid_) {
    StopAudio();  // restarted at the new place by the next step
    ApplyAt(time_);
  }
}

void PlayableDirector::Evaluate() {
  if (!playableAsset) return;
  EnsureRuntime();
  ApplyAt(time_);
}

void PlayableDirector::ApplyAt(double t) {
  if (!playableAsset) return;
  EnsureRuntime();
  for (size_t i = 0; i < playableAsset->tracks.size(); ++i) {
    const auto& tr = playableAsset->tracks[i];
    if (tr.muted) continue;
    GameObject* go = GetGenericBinding(tr.name);
    if (!go) continue;
    if (tr.type == TimelineTrackType::Activation) {
      bool on = false;
      // An activation clip covers its start but not its end: one from 1 to 3 is on at 1 and off at
      // 3.
      for (const auto& c : tr.clips)
        if (t >= c.start && t < c.end()) on = true;
      if (go->activeSelf() != on) go->SetActive(on);
      runtime_[i].touched = true;
    } else if (tr.type == TimelineTrackType::Animation) {
      // Here the end is included, so the final pose can be sampled. Clips are sorted by start, so
      // where two overlap the later one is applied last. With start 2 and clipIn 0.5, a playhead
      // at 3 samples the source at 1.5.
      for (const auto& c : tr.clips)
        if (c.animation && t >= c.start && t <= c.end())
          samplers_[tr.name].Apply(*go, *c.animation, float(t - c.start + c.clipIn));
    }
  }
}

void PlayableDirector::RunAnimations(double from, double to, bool inclusive) {
  const unsigned gen = generation_;
  for (const auto& tr : playableAsset->tracks) {
    if (tr.muted || tr.type != TimelineTrackType::Animation) continue;
    GameObject* go = GetGenericBinding(tr.name);
    if (!go) continue;
    for (const auto& c : tr.clips) {
      if (!c.animation || c.animation->events.empty() || to < c.start || from > c.end()) continue;
      // Cuts the step to the clip's span before converting to source time. A step from 0.9 to 1.2
      // over a clip with start 1 and clipIn 0.5 gives 0.5 to 0.7.
      double a = std::max(from, c.start), b = std::min(to, c.end());
      // If the step began before the clip, no earlier step has covered the clip's first instant,
      // so events lying on it must count.
      bool incl = inclusive || from < c.start;
      samplers_[tr.name].FireEvents(*go, *c.animation, float(a - c.start + c.clipIn), float(b - c.start + c.clipIn), incl,
                                    [&] { return generation_ != gen; });
      if (generation_ != gen) return;
    }
  }
}

void PlayableDirector::RunAudio(double t, bool) {
  IAudioClipPlayer* player = AudioPlayer();
  if (!player) return;
  for (size_t i = 0; i < playableAsset->tracks.size(); ++i) {
    const auto& tr = playableAsset->tracks[i];
    if (tr.muted || tr.type != TimelineTrackType::Audio) continue;
    for (size_t k = 0; k < tr.clips.size(); ++k) {
      const auto& c = tr.clips[k];
      int& handle = runtime_[i].audioHandles[k];
      // The stored handle tells whether the clip was already started. With start 2, clipIn 0.5 and
      // a playhead at 2.25, the sound begins 0.75 seconds in, which keeps it in sync after a seek
      // or a coarse step.
      bool inside = t >= c.start && t < c.end();
      if (inside && handle == 0)
        handle = player->Play(c.audioClip, c.volume, t - c.start + c.clipIn, c.loop, GetGenericBinding(tr.name));
      else if (!inside && handle != 0) {
        player->Stop(handle);
        handle = 0;
      }
    }
  }
}

void PlayableDirector::StopAudio() {
  IAudioClipPlayer* player = AudioPlayer();
  for (auto& r : runtime_)
    for (int& h : r.audioHandles)
      if (h != 0) {
        if (player) player->Stop(h);
        h = 0;
      }
}

void PlayableDirector::PauseAudio(bool pause) {
  IAudioClipPlayer* player = AudioPlayer();
  if (!player) return;
  for (auto& r : runtime_)
    for (int h : r.audioHandles)
      if (h != 0) player->SetPaused(h, pause);
}

void PlayableDirector::FinishActivations() {
  if (!playableAsset) return;
  // Stops at the shorter list and does not call EnsureRuntime, since a rebuild here would
  // overwrite the original states that Revert needs.
  for (size_t i = 0; i < playableAsset->tracks.size() && i < runtime_.size(); ++i) {
    const auto& tr = playableAsset->tracks[i];
    if (tr.type != TimelineTrackType::Activation) continue;
    GameObject* go = GetGenericBinding(tr.name);
    if (!go) continue;
    switch (tr.postPlayback) {
      case ActivationPostPlayback::LeaveAsIs: break;
      case ActivationPostPlayback::Active: go->SetActive(true); break;
      case ActivationPostPlayback::Inactive: go->SetActive(false); break;
      case ActivationPostPlayback::Revert:
        if (runtime_[i].touched) go->SetActive(runtime_[i].originalActive);
        break;
    }
  }
}

bool PlayableDirector::FireSignals(double from, double to, bool inclusive) {
  struct Due {
    double time;
    const TimelineTrack* track;
    const TimelineSignal* signal;
  };
  std::vector<Due> due;
  for (const auto& tr : playableAsset->tracks) {
    if (tr.muted || tr.type != TimelineTrackType::Signal) continue;
    // The range excludes from and includes to, so a signal on a step boundary fires once: one at
    // 1.0 fires in the step 0.9 to 1.0 and not in 1.0 to 1.1. The inclusive flag adds from itself.
    for (const auto& s : tr.signals)
      if ((s.time > from || (inclusive && s.time == from)) && s.time <= to) due.push_back({s.time, &tr, &s});
  }
  // Signals were gathered track by track; this orders them by time across tracks and keeps track
  // order for equal times.
  std::stable_sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.time < b.time; });
  // Keep the asset alive: a receiver may swap the timeline while we walk its markers.
  TimelineAssetPtr keep = playableAsset;
  const unsigned gen = generation_;
  for (const auto& d : due) {
    GameObject* go = GetGenericBinding(d.track->name);
    if (!go) {
      Log::WarningOn(gameObject(), "PlayableDirector: signal '{}' of track '{}' has no bound receiver", d.signal->method,
                     d.track->name);
      continue;
    }
    if (!Messages::Send(*go, d.signal->method, d.signal->arg))
      Log::WarningOn(gameObject(), "PlayableDirector: signal '{}' found no receiver on '{}'", d.signal->method, go->name());
    // A receiver that stops, pauses or replaces the playback ends the walk, and false keeps Tick
    // from handling the timeline's end.
    if (generation_ != gen || state_ != PlayState::Playing) return false;
  }
  return true;
}

void PlayableDirector::Tick(double dt) {
  if (state_ != PlayState::Playing || !playableAsset) return;
  EnsureRuntime();
  TimelineAssetPtr keep = playableAsset;
  const unsigned gen = generation_;
  const double dur = duration();
  const double from = time_;
  const bool inclusive = cursorInclusive_;
  cursorInclusive_ = false;
  double to = from + std::max(0.0, dt);

  // Covers the stretch from a to b. The playhead moves first, so handlers read the new time. The
  // generation is checked before RunAudio because an event handler may have called Stop, which
  // empties the runtime that RunAudio indexes.
  auto step = [&](double a, double b, bool incl) {
    time_ = b;
    ApplyAt(b);
    RunAnimations(a, b, incl);
    if (generation_ != gen) return false;
    RunAudio(b, false);
    return FireSignals(a, b, incl) && generation_ == gen;
  };

  // An ordinary step within the timeline. Landing exactly on the end also counts for Hold and
  // Loop, and Loop wraps once a later tick goes past it. None falls through, so that it stops in
  // this same tick.
  if (to < dur || (to == dur && extrapolationMode != DirectorWrapMode::None && dur > 0)) {
    step(from, to, inclusive);
    return;
  }
  switch (extrapolationMode) {
    case DirectorWrapMode::None:
      if (step(from, dur, inclusive)) Stop();
      break;
    case DirectorWrapMode::Hold:
      step(from, dur, inclusive);
      break;
    case DirectorWrapMode::Loop:
      // A zero duration must not reach the fmod below, which would return NaN.
      if (dur <= 0) {
        step(from, dur, inclusive);
        break;
      }
      if (!step(from, dur, inclusive)) break;
      // Sounds of the finished pass end here, so a clip that also covers the new position restarts
      // at the matching offset.
      StopAudio();
      // Whole extra passes are dropped: with duration 2, a step from 1.5 to 6.5 leaves 4.5 past
      // the end and lands at 0.5.
      to = std::fmod(to - dur, dur);
      step(0, to, true);
      break;
  }
}

}  // namespace Engine
