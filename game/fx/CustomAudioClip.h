#pragma once
// A music or sound record with its two versions (the first and the new soundtrack) and how much
// of each loop's tail is cut. Clips are named by id; the sound manager resolves them.
#include <string>

#include "engine/serialization/FieldVisitor.h"

namespace Core {

struct CustomAudioClip {
  std::string audioClip;        // the first version
  std::string vantorAudioClip;  // the new version
  float volumeMultiplier = 1;
  float cutTime = 0;            // seconds cut from the end of the first version's loop
  float cutTimeVantor = 0;      // the same for the new version

  const std::string& AudioClip() const { return audioClip; }
  const std::string& VantorAudioClip() const { return vantorAudioClip; }
  float VolumeMultiplier() const { return volumeMultiplier; }
  float CutTime() const { return cutTime; }
  float CutTimeVantor() const { return cutTimeVantor; }

  bool IsEmpty() const { return audioClip.empty() && vantorAudioClip.empty(); }
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("audioClip", audioClip);
    v.Field("vantorAudioClip", vantorAudioClip);
    v.Field("volumeMultiplier", volumeMultiplier);
    v.Field("cutTime", cutTime);
    v.Field("cutTimeVantor", cutTimeVantor);
  }
};

}  // namespace Core
