#pragma once
// Id lists: sound records under enum ids. Asking a list for an id draws one of that id's records
// at random, anew on every request; only the first entry of an id counts.
#include <memory>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/audio/AudioEnums.h"
#include "game/core/types/ObjList.h"
#include "game/fx/CustomAudioClip.h"

namespace Core::Audio {

template <class T>
struct SingleAudio {
  T type{};
  std::vector<CustomAudioClip> audioClips;
  T Type() const { return type; }
  const std::vector<CustomAudioClip>& AudioClips() const { return audioClips; }
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("type", type);
    v.Field("audioClips", audioClips);
  }
};

template <class T, class F>
class AudioList : public Engine::DataAsset, public ObjList<T> {
 public:
  void VisitFields(Engine::FieldVisitor& v) override {
    DataAsset::VisitFields(v);
    v.Field("objs", this->objs);
  }
  /// A random record of the first entry of `audioType`; none without an entry or records.
  const CustomAudioClip* operator[](F audioType) const {
    for (const T& e : this->objs)
      if (e.type == audioType) return Draw(e);
    return nullptr;
  }
  /// The same by position; a position outside the entries logs "Wrong objID: ".
  const CustomAudioClip* operator[](int index) const { return At(index); }
  const CustomAudioClip* At(int index) const {
    if (index < 0 || index >= static_cast<int>(this->objs.size())) {
      Engine::Log::Error("Wrong objID: {}", index);
      return nullptr;
    }
    return Draw(this->objs[static_cast<size_t>(index)]);
  }

 private:
  static const CustomAudioClip* Draw(const T& e) {
    if (e.audioClips.empty()) return nullptr;
    return &e.audioClips[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(e.audioClips.size())))];
  }
};

}  // namespace Core::Audio

namespace Ombrak::Audio {
class SoundtrackList : public Core::Audio::AudioList<Core::Audio::SingleAudio<SoundtrackTypes>, SoundtrackTypes> {};
class SFXList : public Core::Audio::AudioList<Core::Audio::SingleAudio<SFXTypes>, SFXTypes> {};
class VoiceOverList : public Core::Audio::AudioList<Core::Audio::SingleAudio<VoiceOverTypes>, VoiceOverTypes> {};
}  // namespace Ombrak::Audio
