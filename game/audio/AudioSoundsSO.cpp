/*
 * Looks up sounds in two steps, first the character's family and then the attack type or surface
 * inside it. Results point into the table asset, so resizing its lists, as Validate does, can
 * invalidate them.
 */
#include "game/audio/AudioSoundsSO.h"

#include "engine/core/ClassRegistry.h"

ENGINE_REGISTER_CLASS(Core::AttacksAudioSoundsSO, "Core.AttacksAudioSoundsSO");
ENGINE_REGISTER_CLASS(Core::MovementAudioSoundsSO, "Core.MovementAudioSoundsSO");

namespace Core {

// Null means no such family or entry; an entry without clips gives a pointer to an empty list, so
// test for both.
const std::vector<CustomAudioClip>* AttacksAudioSoundsSO::GetClipsOnStart(CharacterAudioType characterAudioType,
                                                                          AttackType attackType) const {
  const auto* family = Family(characterAudioType);
  const AttackSounds* e = family ? Entry(*family, attackType) : nullptr;
  return e ? &e->audioClipsOnStart : nullptr;
}

const std::vector<CustomAudioClip>* AttacksAudioSoundsSO::GetClipsOnHit(CharacterAudioType characterAudioType,
                                                                        AttackType attackType) const {
  const auto* family = Family(characterAudioType);
  const AttackSounds* e = family ? Entry(*family, attackType) : nullptr;
  return e ? &e->audioClipsOnHit : nullptr;
}

const CustomAudioClip* MovementAudioSoundsSO::GetClip(CharacterAudioType characterAudioType, SurfaceType surface,
                                                      MovementType movementType) const {
  const auto* family = Family(characterAudioType);
  if (!family) return nullptr;
  auto pick = [&](const AudioOnSpecificSurface* e) -> const CustomAudioClip* {
    if (!e) return nullptr;
    // Any movement type other than Walking takes the run clip.
    const CustomAudioClip& c = movementType == MovementType::Walking ? e->walkClip : e->runClip;
    // Steps always play the first version, so only that one makes the entry count.
    return c.audioClip.empty() ? nullptr : &c;
  };
  // The fallback is decided per clip: a surface with a walk clip but no run clip uses its own walk
  // and the Default surface's run. It stays inside the family.
  if (const CustomAudioClip* c = pick(Entry(*family, surface))) return c;
  return pick(Entry(*family, SurfaceType::Default));
}

}  // namespace Core
