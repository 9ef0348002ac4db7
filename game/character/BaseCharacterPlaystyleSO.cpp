/*
 * Looks up and completes a playstyle's attack heights, and places a boss's minions relative to the
 * camera.
 */
#include "game/character/BaseCharacterPlaystyleSO.h"

#include <algorithm>

#include "game/character/CharacterServices.h"

namespace Core::Character {

float BaseCharacterPlaystyleSO::GetAttackHeight(AttackPos pos) const {
  for (auto& h : attackHeights)
    if (h.attackPos == pos) return h.height;
  return 0;
}

void BaseCharacterPlaystyleSO::OnValidate() {
  for (int i = 0; i < AttackPosCount; ++i) {
    const auto pos = static_cast<AttackPos>(i);
    const bool present =
        std::any_of(attackHeights.begin(), attackHeights.end(), [&](const AttackHeight& h) { return h.attackPos == pos; });
    // Appended at the end, so existing entries keep their order and the first match for a position
    // still wins in GetAttackHeight.
    if (!present) attackHeights.push_back({pos, 0});
  }
  OnValidateEvent.Invoke();
}

}  // namespace Core::Character

namespace Core::Character {

void BossCharacterPlaystyleSO::MinionSpawn::Spawn(IMinionSpawner& spawner) const {
  if (!minion) return;
  const float cameraX = spawner.CameraX();
  // The camera shifts x alone: with the camera at 10, a position of {2, 0, 1} spawns at {12, 0,
  // -4}.
  for (const Engine::Vector3& p : spawnPositions) spawner.SpawnEnemy(minion, {cameraX + p.x, p.y, p.z - 5}, spawnVariant);
}

}  // namespace Core::Character

namespace Core::Character {
void BossCharacterPlaystyleSO::MinionSpawn::Spawn() const {
  // The boss's states run inside the world's step: the current world is the boss's.
  if (auto* spawner = Engine::ServiceRegistry::Find<IMinionSpawner>(nullptr)) Spawn(*spawner);
}
}  // namespace Core::Character
