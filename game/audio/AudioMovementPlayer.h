#pragma once
// Plays step sounds from the movement table: a unit's foot events ask for its family, surface
// and walk or run.
#include <memory>

#include "game/audio/AudioSoundsSO.h"
#include "game/character/CharacterServices.h"
#include "game/core/Singleton.h"

namespace Core::Audio {

class AudioMovementPlayer : public Singleton<AudioMovementPlayer>, public Character::IMovementSoundPlayer {
 public:
  ENGINE_CLONEABLE(AudioMovementPlayer)
  void VisitFields(Engine::FieldVisitor& v) override;

  std::shared_ptr<MovementAudioSoundsSO> movementAudioSoundsSO;

  void Awake() override;
  void OnDestroy() override;
  /// The record's first-version clip as SFX at its multiplier times `volumeMultiplier`.
  void Play(CharacterAudioType characterAudioType, SurfaceType surface, MovementType movementType,
            float volumeMultiplier) override;
};

}  // namespace Core::Audio
