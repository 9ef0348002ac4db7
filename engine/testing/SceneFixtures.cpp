/*
 * Prepares a world for loading test scenes and generates a large scene file with the template it
 * refers to. The generated text uses type names that the world's constructor registers, so such a
 * world can read it back.
 */
#include "engine/testing/SceneFixtures.h"

#include <fstream>

namespace Engine::Testing {

SceneTestWorld::SceneTestWorld(const std::filesystem::path& assetsRoot, const std::string& buildList) {
  // Registered before the build list is loaded, so the test type names are known from the start.
  RegisterTestAssetClasses();
  assets().SetRoot(assetsRoot);
  (void)scenes().buildList().Load(assets(), buildList);  // a bad list shows in the log
}

std::string WriteLargeScene(const std::filesystem::path& dir, int count) {
  std::filesystem::create_directories(dir / "bench");
  {
    std::ofstream t(dir / "bench" / "Unit.json");
    t << R"({"root": {"id": 1, "name": "Unit", "components": [{"type": "Tests.Recorder", "id": 2},
          {"type": "Tests.Linker", "target": 3, "recorder": 2}], "children": [{"id": 3, "name": "Hitbox"}]}})";
  }
  std::ofstream out(dir / "bench" / "Large.json");
  out << "{\"objects\": [\n";
  for (int i = 0; i < count; ++i) {
    if (i) out << ",\n";
    // Ids are the index plus one. The first template instance is index 9, id 10; a count of 25
    // gives two, at indices 9 and 19.
    if (i % 10 == 9)
      out << "{\"id\": " << i + 1 << ", \"template\": \"bench/Unit.json\", \"position\": [" << i << ", 0, 0]}";
    else
      out << "{\"id\": " << i + 1 << ", \"name\": \"O" << i << "\", \"position\": [" << i
          << ", 0, 0], \"components\": [{\"type\": \"Tests.Recorder\", \"value\": " << i << "}]}";
  }
  out << "\n]}\n";
  return "bench/Large.json";
}

}  // namespace Engine::Testing
