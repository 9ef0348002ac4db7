/*
 * Spawns effects at a unit through the world's effect manager and plays their own clip directly
 * through the sound manager. SpawnEffect handles one given asset, while SpawnBounceEffect adds two
 * limits kept per world: a minimum distance between a unit's dust clouds and a small set of sound
 * slots shared by all units. Without an effect manager neither spawns anything.
 */
#include "game/fx/SpecificEffectSpawner.h"

#include <cmath>

#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/character/CharacterMovement.h"
#include "game/audio/SoundManager.h"
#include "game/character/Unit.h"
#include "game/fx/EffectManager.h"

namespace Core {

namespace {
EffectManager* Effects(const Engine::Component* near) {
  return dynamic_cast<EffectManager*>(Engine::ServiceRegistry::Find<IEffectService>(near));
}
// The record's first version straight from the sound manager, at the record's volume.
void PlayClassicClip(const Engine::Component* near, const EffectSO* effect) {
  if (!effect || effect->customAudioClip.audioClip.empty()) return;
  if (auto* sound = Engine::ServiceRegistry::Find<Audio::SoundManager>(near))
    sound->PlayClip(sound->Clip(effect->customAudioClip.audioClip), Audio::ClipType::SFX,
                    effect->customAudioClip.volumeMultiplier);
}
}  // namespace

SpecificEffectSpawner::State& SpecificEffectSpawner::StateOf(Engine::World& world) {
  return world.services().State<State>();
}

Engine::GameObject* SpecificEffectSpawner::SpawnEffect(Character::Unit* unit, EffectSO* effect) {
  EffectManager* fx = Effects(unit);
  if (!unit || !effect || !fx) return nullptr;
  auto* m = unit->MyCharacterMovement();
  const bool lookLeft = m && m->currentVisualDirection.x < 0;
  // The asset's own clip first: the manager's request for the same clip this frame is refused.
  PlayClassicClip(unit, effect);
  // The manager places the chosen variant with its own offset: added once, not twice.
  return fx->SpawnEffect(unit->transform()->position(), effect, lookLeft, {}, true);
}

bool SpecificEffectSpawner::SpawnBounceEffect(Character::Unit* unit, float offsetX) {
  if (!unit || unit->IsIntroCharacter) return false;
  auto* m = unit->MyCharacterMovement();
  if (!m || !m->Grounded()) return false;
  EffectManager* fx = Effects(unit);
  if (!fx) return false;
  State& s = StateOf(*unit->world());
  // Units that are gone leave the memory.
  for (auto it = s.positionOfTheUnitsLastBounceEff.begin(); it != s.positionOfTheUnitsLastBounceEff.end();)
    it = it->second.unit ? std::next(it) : s.positionOfTheUnitsLastBounceEff.erase(it);

  const float d = m->currentVisualDirection.x;
  const Engine::Vector3 p = unit->transform()->position();
  // The dust goes to the side the unit faces: at x 10 with an offset of 0.5 it lands at 10.5
  // facing right and at 9.5 otherwise.
  const float x = p.x + (d > 0 ? offsetX : -offsetX);
  const uint64_t key = unit->GetId().Packed();
  // For a unit not yet remembered this stores x itself, so the distance test below applies from
  // its second landing on.
  auto [it, first] = s.positionOfTheUnitsLastBounceEff.try_emplace(key, LastBounce{unit, x});
  // A refused landing keeps the old x, so small steps add up: after dust at 10.5, 10.6 is refused
  // and 10.75 passes.
  if (!first && std::fabs(it->second.x - x) < 0.2f) return false;
  fx->SpawnEffect<CharacterBounceEffect>({x, p.y, p.z}, d > 0, {}, true);
  it->second.x = x;
  const float now = Engine::Time::time();
  // Two slots of 0.4 s let two landings sound close together; a third inside that time still gets
  // its dust but stays silent.
  for (float& end : s.cooldownStacks)
    if (end < now) {
      end = now + SOUND_COOLDOWN_TIME;
      PlayClassicClip(unit, fx->GetEffectResources(std::type_index(typeid(CharacterBounceEffect))).get());
      return true;
    }
  // False here means no sound slot was free, although the dust has been spawned.
  return false;
}

}  // namespace Core
