#pragma once
// A keyboard played from a file, frame by frame, for runs that must replay the same: one event a
// line, "FRAME press KEY" or "FRAME release KEY" (a key control name such as a, rightArrow);
// blank lines and lines starting with # are skipped.
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Engine {
class Keyboard;
class World;
}  // namespace Engine

class InputScript {
 public:
  struct Event {
    bool press;
    std::string key;
  };
  /// Reads `path`; none, with `error` naming the file and line, when it cannot be read or a line is bad.
  static std::optional<InputScript> Load(const std::string& path, std::string& error);
  /// Adds the scripted keyboard to `world` (before the scene is built, so players pair it).
  void Attach(Engine::World& world);
  /// Plays the events of `frame`.
  void Play(Engine::World& world, long long frame);

 private:
  std::map<long long, std::vector<Event>> events_;
  Engine::Keyboard* keyboard_ = nullptr;
};
