#pragma once
// A music or sound record with its two versions (the first and the new soundtrack) and where
// each starts. Clips are named by id; the sound manager resolves them.
#include <string>

#include "engine/serialization/FieldVisitor.h"

namespace Core {

struct CustomAudioClip {
  std::string audioClip;        // the first version
  std::string vantorAudioClip;  // the new version
  float volumeMultiplier = 1;
  float cutTime = 0;            // start offset of the first version, seconds
  float cutTimeVantor = 0;      // start offset of the new version, seconds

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
