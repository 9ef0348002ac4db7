#pragma once
// Project-wide physics settings: gravity, the 2D gravity the game's projectiles use, layer
// names and the 32x32 layer collision matrix (which layers meet). Read from assets/physics.json.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace Engine {

struct PhysicsSettings {
  Vector3 gravity{0, -9.81f, 0};
  Vector2 gravity2D{0, -9.81f};
  /// Whether queries hit triggers when they do not say.
  bool queriesHitTriggers = true;
  /// Row i, bit j: layers i and j meet. All on by default; kept symmetric.
  std::array<uint32_t, 32> collisionMatrix;
  std::array<std::string, 32> layerNames;

  PhysicsSettings();

  bool LayersCollide(int a, int b) const;
  void SetLayersCollide(int a, int b, bool collide);
  /// Layer number of a name; -1 when unknown.
  int NameToLayer(std::string_view name) const;

  /// Parses JSON text; each bad value gives one error line naming `source` and its JSON path,
  /// and what could not be read keeps its default.
  [[nodiscard]] static PhysicsSettings FromJson(std::string_view text, std::string_view source = "physics.json");
  /// Reads a file; a missing or unreadable file logs and yields the defaults.
  static PhysicsSettings Load(const std::string& path);
};

}  // namespace Engine
