#pragma once
// One sound as data: the first and the new version of a clip (paths under the assets folder),
// their start offsets and a volume factor.
#include <string>

#include "engine/serialization/FieldVisitor.h"

namespace Core {

struct CustomAudioClip {
  std::string audioClip;
  std::string vantorAudioClip;
  float volumeMultiplier = 1;
  float cutTime = 0;
  float cutTimeVantor = 0;

  bool Empty() const { return audioClip.empty() && vantorAudioClip.empty(); }
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("audioClip", audioClip);
    v.Field("vantorAudioClip", vantorAudioClip);
    v.Field("volumeMultiplier", volumeMultiplier);
    v.Field("cutTime", cutTime);
    v.Field("cutTimeVantor", cutTimeVantor);
  }
};

}  // namespace Core
