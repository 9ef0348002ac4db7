#pragma once
// Starts a scene's music when the scene starts: the audio settings (when given) apply the stored
// volumes and music version first, then the record's version is cross-faded in, looping. Music
// that already plays goes on.
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/audio/AudioSettings.h"
#include "game/fx/CustomAudioClip.h"

namespace Core {

class SoundtrackPlay : public Engine::Component {
 public:
  ENGINE_CLONEABLE(SoundtrackPlay)
  void VisitFields(Engine::FieldVisitor& v) override;
  Engine::Ref<AudioSettings> audioSettings;
  CustomAudioClip audioClipC;
  void Start() override;

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace Core
