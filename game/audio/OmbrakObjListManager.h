#pragma once
// Holds the game's three sound id lists (music, effects, voice-over) for everyone that asks for
// a sound by meaning; it serves its world's registry while it lives.
#include <memory>

#include "game/audio/AudioList.h"
#include "game/core/Singleton.h"

namespace Ombrak {

class OmbrakObjListManager : public Core::Singleton<OmbrakObjListManager> {
 public:
  ENGINE_CLONEABLE(OmbrakObjListManager)
  void VisitFields(Engine::FieldVisitor& v) override;

  std::shared_ptr<Audio::SoundtrackList> soundtrackList;
  std::shared_ptr<Audio::SFXList> sfxList;
  std::shared_ptr<Audio::VoiceOverList> voiceOver;

  const Audio::SoundtrackList* SoundtrackList() const { return soundtrackList.get(); }
  const Audio::SFXList* SFXList() const { return sfxList.get(); }
  const Audio::VoiceOverList* VoiceOverList() const { return voiceOver.get(); }

  void Awake() override;
  void OnDestroy() override;
};

}  // namespace Ombrak
