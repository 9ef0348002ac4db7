#pragma once
// The game's start-up before the first scene: the platform back-end and services object
// (which read the whole save), then the settings, stored in the save store and applied.
#include <string>

namespace Engine {
class World;
}

namespace Core {

struct GameStartup {
  /// `platformName` is "phone" or "desktop" (the command line's --platform).
  static void Run(Engine::World& world, const std::string& platformName);
};

}  // namespace Core
