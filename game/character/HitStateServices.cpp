#include "game/character/HitStateServices.h"

#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/IUnit.h"
#include "game/combat/AttackConfig.h"

namespace Core::Character {

void PlayAttackTableSound(IUnit* player, AttackSoundType type, const IUnit* audioOf, const Core::AttackConfig& config) {
  IHitStateServices* s = HitStateServices::service;
  if (!s) return;
  const BaseCharacterPlaystyleSO* ps = audioOf ? audioOf->Playstyle() : nullptr;
  const CharacterAudioType audio = ps ? ps->AudioConfiguration().audioType : CharacterAudioType::Default;
  const Attacks::CoreModule* core = config.CoreModule();
  s->PlayAttackSound(player, type, audio, core ? core->attackType : AttackType::Normal);
}

}  // namespace Core::Character
