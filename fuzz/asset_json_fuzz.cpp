// Content files: the same text read as a data asset, as a template and as a scene through
// the real asset store of a headless world. Bad data gives errors, never a crash.
#include <cstdlib>
#include <string_view>

#include "engine/assets/AssetDatabase.h"
#include "engine/loading/SceneBuilder.h"
#include "engine/scene/World.h"
#include "engine/testing/TestWorld.h"
#include "fuzz/FuzzSupport.h"

namespace {
Engine::Testing::TestWorld* g_world = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  FuzzSupport::QuietLog();
  // The real content sits beside the file under test, so references to it resolve.
  Engine::AssetDatabase::SetDefaultRoot(BRAWLER_SOURCE_DIR "/assets");
  g_world = new Engine::Testing::TestWorld();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzSupport::ForgetLog forget;
  auto& db = Engine::AssetDatabase::Of(g_world->world());
  const std::string name = "fuzz-input.json";
  const auto file = FuzzSupport::Scratch() / name;
  FuzzSupport::WriteFile(file, std::string_view(reinterpret_cast<const char*>(data), size));
  // Absolute paths are refused by the store, so the file is reached from its root.
  db.SetRoot(FuzzSupport::Scratch());
  (void)db.LoadAsset(name);
  db.UnloadUnused();
  if (db.LoadTemplate(name)) db.UnloadTemplate(name);
  Engine::Scene* scene = g_world->world().CreateScene("Fuzz");
  (void)Engine::SceneBuilder::BuildScene(db, name, scene);
  g_world->world().RemoveScene(scene);
  g_world->Step();
  return 0;
}
