/*
 * Answers a hit on an immune unit with a sound and a brief rise and fall of a shader value on the
 * unit's first sprite. Activate plays the sound, then starts Flash on the struck unit and keeps
 * its handle under the victim's key. That map is what Flashing reads and what prevents two flashes
 * from overlapping on one unit.
 */
#include "game/fx/ImmuneEffectPlayer.h"

#include <algorithm>

#include "engine/math/Color.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/routines/Waits.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/time/Time.h"
#include "game/audio/AudioEnums.h"
#include "game/audio/OmbrakObjListManager.h"
#include "game/audio/SoundManager.h"
#include "game/character/CharacterVisual.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/combat/ICombatUnit.h"

namespace Core {

namespace {
constexpr const char* LerpImmuneEffect = "_LerpImmuneEffect";
constexpr const char* ImmuneColor = "_ImmuneColor";

Character::Unit* UnitOf(ICombatUnit* victim) {
  auto* combat = dynamic_cast<Character::UnitCombat*>(victim);
  return combat ? combat->MyUnit() : nullptr;
}
}  // namespace

void ImmuneEffectPlayer::Activate(ICombatUnit* victim) {
  // Comes before the sprite checks, so a victim without a visual is still heard.
  PlaySound();
  Character::Unit* unit = UnitOf(victim);
  Character::CharacterVisual* visual = unit ? unit->MyCharacterVisual() : nullptr;
  if (!visual || visual->visual.empty() || !visual->visual.front()) return;
  // Finished entries must go first, as the lookup below treats any entry it finds as a running
  // flash.
  std::erase_if(flashes_, [](const auto& e) { return !e.second.IsRunning(); });
  const uint64_t key = KeyOf(victim);
  if (auto it = flashes_.find(key); it != flashes_.end()) return;  // a running flash is not restarted
  flashes_[key] = unit->StartRoutine(Flash(visual->visual.front()));
}

bool ImmuneEffectPlayer::Flashing(const ICombatUnit* victim) const {
  auto it = flashes_.find(KeyOf(victim));
  return it != flashes_.end() && it->second.IsRunning();
}

void ImmuneEffectPlayer::PlaySound() const {
  auto* lists = Engine::ServiceRegistry::Find<Ombrak::OmbrakObjListManager>(host_);
  auto* sound = Engine::ServiceRegistry::Find<Audio::SoundManager>(host_);
  const auto* sfx = lists ? lists->SFXList() : nullptr;
  const CustomAudioClip* record = sfx ? (*sfx)[Ombrak::Audio::SFXTypes::ImmuneEffect] : nullptr;
  if (record && sound) sound->PlayClip(*record, Audio::ClipType::SFX);
}

Engine::Routine ImmuneEffectPlayer::Flash(Engine::Ref<Engine::SpriteRenderer> renderer) {
  if (auto* r = renderer.Get()) r->material()->SetColor(ImmuneColor, Engine::Color{1, 1, 1, 1});
  // Rise and fall take 0.15 seconds each. At 0.075 seconds into either, the value is 0.15, half of
  // the peak.
  const float half = LERP_DURATION * 0.5f;
  for (auto [from, to] : {std::pair{0.f, MAX_EFFECT_VALUE}, std::pair{MAX_EFFECT_VALUE, 0.f}}) {
    // A step a frame, each after its frame's time; the last one writes the target exactly.
    for (float t = 0; t < half;) {
      t += Engine::Time::deltaTime();
      // Fetched again after each wait, since the sprite may be destroyed between frames; the flash
      // then ends.
      auto* r = renderer.Get();
      if (!r) co_return;
      r->material()->SetFloat(LerpImmuneEffect, from + (to - from) * std::clamp(t / half, 0.f, 1.f));
      co_await Engine::NextFrame();
    }
  }
}

}  // namespace Core
