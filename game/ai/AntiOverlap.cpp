/*
 * Turns copied positions into one displacement per enemy, at the same index as its position. Each
 * close pair adds equal and opposite pushes, so an enemy in a crowd sums several and can move
 * further than the cap on a single push. The tree variant also steps enemies out of a player's
 * depth line; the players themselves get no push.
 */
#include "game/ai/AntiOverlap.h"

#include <algorithm>
#include <cmath>

namespace Core::AI {

std::vector<Engine::Vector3> TreeAntiOverlapPushes(const std::vector<Engine::Vector3>& pos,
                                                   const std::vector<Engine::Vector3>& posP, float deltaTime) {
  std::vector<Engine::Vector3> push(pos.size(), Engine::Vector3{0, 0, 0});
  for (size_t i = 0; i < pos.size(); ++i) {
    // Starting at i pairs an enemy with itself, which adds nothing because the difference is zero.
    for (size_t j = i; j < pos.size(); ++j) {
      const Engine::Vector3 d = pos[i] - pos[j];
      if (d.sqrMagnitude() > 1) continue;
      // The 0.3 keeps the divisor above zero when two enemies share the same x and z.
      const float c = std::pow(d.x * d.x + d.z * d.z + 0.3f, 1.5f);
      const Engine::Vector3 p = Engine::Vector3::ClampMagnitude(Engine::Vector3{d.x, 0, d.z} * (deltaTime / c), 5 * deltaTime);
      push[i] = push[i] + p;
      push[j] = push[j] - p;
    }
    for (const Engine::Vector3& player : posP) {
      const float dz = pos[i].z - player.z;
      if (std::fabs(dz) > 0.25f || std::fabs(pos[i].x - player.x) > 0.25f) continue;
      const float g = std::pow(0.1f / (std::fabs(dz) + 0.01f), 3.f);
      // Equal depth counts as behind, so the nudge goes toward lower z. At dz 0.09 g is 1, which
      // the clamp cuts to deltaTime.
      const float s = std::clamp(dz > 0 ? g : -g, -deltaTime, deltaTime);
      push[i].z += s;
    }
  }
  return push;
}

std::vector<Engine::Vector3> ListAntiOverlapPushes(const std::vector<Engine::Vector3>& pos, float deltaTime) {
  std::vector<Engine::Vector3> push(pos.size(), Engine::Vector3{0, 0, 0});
  for (size_t i = 0; i < pos.size(); ++i)
    for (size_t j = i + 1; j < pos.size(); ++j) {
      const Engine::Vector3 e = pos[i] - pos[j];
      if (e.x * e.x + e.y * e.y + e.z * e.z > 1) continue;
      const Engine::Vector3 d{e.x, 0, e.z};
      const float c = std::pow(d.x * d.x + d.z * d.z + 0.3f, 3.f);
      const Engine::Vector3 p = Engine::Vector3::ClampMagnitude(d * (deltaTime / c), deltaTime);
      push[i] = push[i] + p;
      push[j] = push[j] - p;
    }
  return push;
}

}  // namespace Core::AI
