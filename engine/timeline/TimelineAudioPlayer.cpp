/*
 * Plays timeline sounds through an AudioSource on the track's bound object, adding one if the
 * object has none. Loaded clips are kept by path, and a started source is recorded in voices_,
 * from which Stop and SetPaused find it again by handle.
 */
#include "engine/timeline/TimelineAudioPlayer.h"

#include "engine/animation/AnimationAssets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

namespace Engine {

int TimelineAudioPlayer::Play(const std::string& clipPath, float volume, double offset, bool loop, GameObject* go) {
  if (!go) {
    Log::Warning("Timeline: audio clip '{}' has no bound object to play on", clipPath);
    return 0;
  }
  auto it = clips_.find(clipPath);
  if (it == clips_.end()) {
    std::string full = AnimationAssets::SafeJoin(AnimationAssets::AssetsRoot(), clipPath);
    auto clip = full.empty() ? nullptr : AudioClip::Load(full);
    if (full.empty()) Log::Error("Timeline: audio clip '{}' is not a path under the assets folder", clipPath);
    it = clips_.emplace(clipPath, std::move(clip)).first;  // a failure is remembered, not retried
  }
  if (!it->second) return 0;
  auto* src = go->GetComponent<AudioSource>();
  if (!src) src = go->AddComponent<AudioSource>();
  src->clip = it->second;
  src->volume = volume;
  src->loop = loop;
  src->SetTime(float(offset));
  src->Play();
  voices_.push_back(src);
  // Handles are positions in voices_ counted from 1, because 0 means nothing plays: the first
  // sound gets 1 and sits at index 0.
  return int(voices_.size());
}

AudioSource* TimelineAudioPlayer::SourceOf(int handle) const {
  // Gives null for 0 or an out-of-range handle, which makes Stop and SetPaused do nothing.
  return handle > 0 && handle <= int(voices_.size()) ? voices_[handle - 1].Get() : nullptr;
}

void TimelineAudioPlayer::Stop(int handle) {
  if (auto* s = SourceOf(handle)) s->Stop();
}

void TimelineAudioPlayer::SetPaused(int handle, bool paused) {
  if (auto* s = SourceOf(handle)) paused ? s->Pause() : s->UnPause();
}

}  // namespace Engine
