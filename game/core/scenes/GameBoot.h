#pragma once
// The first scenes of a run: the managers, then the boot scene with the splash sequence.
namespace Engine {
class World;
}

namespace Core {

struct GameBoot {
  /// `headless`: nobody can press a button, so the title screen is skipped as soon as it may be.
  static void Start(Engine::World& world, bool headless);
};

}  // namespace Core
