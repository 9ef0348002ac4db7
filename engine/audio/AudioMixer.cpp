/*
 * Builds a fixed tree of volume groups and ties parameter names to them. SetFloat and GetFloat
 * work on a group's level in decibels; EffectiveVolume turns the levels into one linear gain.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace Engine {

float AudioMixerGroup::EffectiveVolume() const {
  float v = 1.f;
  // Gains multiply on the way to the root: -20 dB on SFX and on Master gives 0.1 * 0.1 = 0.01. One
  // silent group on the way makes the result 0.
  for (const AudioMixerGroup* g = this; g; g = g->parent_) v *= AudioMixer::DbToLinear(g->volumeDb);
  return v;
}

AudioMixer::AudioMixer() {
  groups_.push_back(std::make_unique<AudioMixerGroup>("Master", nullptr));
  AudioMixerGroup* m = groups_.back().get();
  for (const char* n : {"Soundtrack", "SFX", "VoiceOver"}) groups_.push_back(std::make_unique<AudioMixerGroup>(n, m));
  // Must follow the creation of the groups, or FindGroup would return null here.
  params_ = {{"MasterVol", m},
             {"SoundtrackVol", FindGroup("Soundtrack")},
             {"SFXVol", FindGroup("SFX")},
             {"VoiceOverVol", FindGroup("VoiceOver")}};
}

AudioMixerGroup* AudioMixer::FindGroup(std::string_view name) const {
  for (auto& g : groups_)
    if (g->name() == name) return g.get();
  return nullptr;
}

bool AudioMixer::SetFloat(std::string_view parameter, float db) {
  for (auto& p : params_)
    if (p.name == parameter) {
      // A NaN passes through clamp unchanged, so non-finite values are caught first and become
      // silence.
      p.group->volumeDb = std::isfinite(db) ? std::clamp(db, -80.f, 20.f) : -80.f;
      return true;
    }
  return false;
}

bool AudioMixer::GetFloat(std::string_view parameter, float& db) const {
  for (auto& p : params_)
    if (p.name == parameter) {
      db = p.group->volumeDb;
      return true;
    }
  return false;
}

std::vector<std::string> AudioMixer::ExposedParameters() const {
  std::vector<std::string> out;
  for (auto& p : params_) out.push_back(p.name);
  return out;
}

float AudioMixer::DbToLinear(float db) { return db <= -80.f ? 0.f : std::pow(10.f, db / 20.f); }

float AudioMixer::LinearToDb(float linear) { return linear <= 0.0001f ? -80.f : std::max(-80.f, 20.f * std::log10(linear)); }

}  // namespace Engine
