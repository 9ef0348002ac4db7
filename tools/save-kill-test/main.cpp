// save-kill-loop: drives the real save store's write path without end, for the kill test.
//   save-kill-loop DIR          saves a new state every frame until killed
//   save-kill-loop --check DIR  starts as the game does and checks the save it finds
// Every state is consistent in itself ("check" and the payload follow from "count"), so a
// save mixing two writes or cut short is caught.
#include <cstdio>
#include <filesystem>
#include <string>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/testing/TestWorld.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/SaveManager.h"

namespace {
std::string Payload(int count) { return std::string(static_cast<size_t>(count % 4000) * 16, static_cast<char>('a' + count % 26)); }

// 0 when the store holds a whole state (or nothing yet), else 1 with the reason.
int Check(Porting::SaveManager& save) {
  const int count = save.Get("count", -1);
  if (count < 0) {
    if (save.data.Count() != 0) return std::fprintf(stderr, "save without a count\n"), 1;
    return 0;
  }
  if (save.Get("check", -1) != count * 7 + 1) return std::fprintf(stderr, "count %d with a wrong check\n", count), 1;
  if (save.Get<std::string>("payload", "") != Payload(count))
    return std::fprintf(stderr, "count %d with a wrong payload\n", count), 1;
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  const bool check = argc == 3 && std::string(argv[1]) == "--check";
  if (argc != 2 && !check) {
    std::fprintf(stderr, "usage: save-kill-loop [--check] DIR\n");
    return 2;
  }
  Engine::Log::SetEchoLevel(Engine::LogLevel::Error);
  Engine::DataFolder::SetOverride(argv[argc - 1]);
  Engine::Testing::TestWorld tw;
  Porting::GameServices::Init(tw.world(), Porting::PlatformKind::PC);
  auto& save = *Porting::GameServices::SaveManager;
  if (Engine::Log::Contains(Engine::LogLevel::Error, "could not be read") ||
      Engine::Log::Contains(Engine::LogLevel::Error, "cannot be read"))
    return std::fprintf(stderr, "the save left by the last run is not readable\n"), 1;
  if (int bad = Check(save)) return bad;
  if (check) {
    Porting::GameServices::Shutdown();
    return 0;
  }
  std::printf("started\n");
  std::fflush(stdout);
  for (int count = save.Get("count", 0) + 1;; ++count) {
    save.Set("count", count, false);
    save.Set("check", count * 7 + 1, false);
    save.Set("payload", Payload(count), true);
    tw.Step();
  }
}
