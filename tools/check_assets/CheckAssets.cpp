// check_assets: loads every file under an assets folder the way the game does and fails on
// the first data error (or lists them all with --all). Run by CI through ctest.
//   check_assets [--all] [--quiet] ASSETS_DIR
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/loading/BuildList.h"
#include "engine/loading/SceneBuilder.h"
#include "engine/scene/World.h"
#include "engine/serialization/DataErrors.h"
#include "engine/serialization/Json.h"
#include "engine/testing/TestAssetClasses.h"
#include "game/audio/AudioClips.h"
#include "game/audio/AudioList.h"
#include "game/audio/AudioSoundsSO.h"
#include "game/stage/StageSectionSO.h"

using namespace Engine;

namespace {
// Fixtures under tests/ may use classes that only a test program registers ("Tests." names);
// such files are left to those tests.
bool UsesUnregisteredTestClass(FieldVisitor& v) {
  bool found = false;
  if (v.CurrentKind() == NodeKind::Record) {
    v.InRecord([&] {
      v.ForEachKey([&](const std::string& key) {
        // A hit does not end ForEachKey, so the remaining keys are passed over here; without this
        // a later key would set found back to false.
        if (found) return;
        if (key == "type" && v.CurrentKind() == NodeKind::String) {
          std::string name;
          v.String(name);
          // Both parts must hold: a name without the prefix is no hit even when unregistered, so
          // its file still goes through the normal check.
          found = name.starts_with("Tests.") && !ClassRegistry::Find(name);
        } else {
          // A "type" key whose value is not a string also lands here and is searched like other
          // values. Scalars match neither branch of the function and give false.
          found = UsesUnregisteredTestClass(v);
        }
      });
    });
  } else if (v.CurrentKind() == NodeKind::List) {
    size_t count = 0;
    v.EnterArray(count);
    // found is tested only between elements, so each EnterElement gets its ExitElement even when a
    // hit ends the loop early.
    for (size_t i = 0; i < count && !found; ++i) {
      v.EnterElement(i);
      found = UsesUnregisteredTestClass(v);
      v.ExitElement();
    }
    v.ExitArray();
  }
  return found;
}

// Only called on files that parse: a broken one is reported by the check itself.
bool IsForeignTestFixture(AssetDatabase& db, const std::string& rel) {
  // rel is relative to the assets root, so this matches only the tests folder directly under it.
  if (!rel.starts_with("tests/")) return false;
  bool foreign = false;
  // foreign keeps its false if the callback does not run, and the file then goes on to the
  // ordinary check.
  Serialization::ReadFile(db.FilePath(rel, false).string(), rel, [&](FieldVisitor& v) { foreign = UsesUnregisteredTestClass(v); });
  return foreign;
}

// Every clip a sound table, an id list or a stage section names has its file.
void CheckClips(World& world, const std::string& rel, const std::shared_ptr<DataAsset>& asset) {
  // Pairs the JSON path used in the error line with a pointer into the asset's own data; asset
  // must stay alive until the last loop is done. A null asset fails each cast below, leaves this
  // empty and reports nothing here.
  std::vector<std::pair<std::string, const Core::CustomAudioClip*>> records;
  auto add = [&](std::string where, const std::vector<Core::CustomAudioClip>& list) {
    // The index is that of the list, so the third clip of "/objs/0/audioClips" is reported as
    // "/objs/0/audioClips/2".
    for (size_t i = 0; i < list.size(); ++i) records.emplace_back(where + "/" + std::to_string(i), &list[i]);
  };
  if (auto* t = dynamic_cast<const Core::AttacksAudioSoundsSO*>(asset.get()))
    for (size_t f = 0; f < t->characterXDependentSounds.size(); ++f)
      for (size_t k = 0; k < t->characterXDependentSounds[f].sounds.size(); ++k) {
        const auto& e = t->characterXDependentSounds[f].sounds[k];
        // For f = 1 and k = 2 this gives "/characterXDependentSounds/1/sounds/2".
        const std::string at = fmt::format("/characterXDependentSounds/{}/sounds/{}", f, k);
        add(at + "/audioClipsOnStart", e.audioClipsOnStart);
        add(at + "/audioClipsOnHit", e.audioClipsOnHit);
      }
  if (auto* t = dynamic_cast<const Core::MovementAudioSoundsSO*>(asset.get()))
    for (size_t f = 0; f < t->characterXDependentSounds.size(); ++f)
      for (size_t k = 0; k < t->characterXDependentSounds[f].sounds.size(); ++k) {
        const auto& e = t->characterXDependentSounds[f].sounds[k];
        const std::string at = fmt::format("/characterXDependentSounds/{}/sounds/{}", f, k);
        // walkClip and runClip are single clips, not lists, so they skip add and their paths end
        // without an index.
        records.emplace_back(at + "/walkClip", &e.walkClip);
        records.emplace_back(at + "/runClip", &e.runClip);
      }
  auto lists = [&](const auto* l) {
    // The casts below give null for each list type the asset is not, so passing all three through
    // here is harmless.
    if (!l) return;
    for (size_t i = 0; i < l->objs.size(); ++i) add(fmt::format("/objs/{}/audioClips", i), l->objs[i].audioClips);
  };
  lists(dynamic_cast<const Ombrak::Audio::SFXList*>(asset.get()));
  lists(dynamic_cast<const Ombrak::Audio::SoundtrackList*>(asset.get()));
  lists(dynamic_cast<const Ombrak::Audio::VoiceOverList*>(asset.get()));
  if (auto* s = dynamic_cast<const Core::Stages::StageSectionSO*>(asset.get())) records.emplace_back("/soundtrackC", &s->soundtrackC);
  // Each record holds two clip names, checked separately. An empty name is allowed; one that
  // FileOf finds no file for is reported under a path such as "/soundtrackC/vantorAudioClip".
  for (auto& [where, r] : records)
    for (auto [field, clip] : {std::pair{"/audioClip", &r->audioClip}, std::pair{"/vantorAudioClip", &r->vantorAudioClip}})
      if (!clip->empty() && Core::Audio::AudioClips::FileOf(world, *clip).empty())
        DataErrors::Report(rel, where + field, fmt::format("no sound file for the clip '{}'", *clip));
}

// Picks the loader that fits the file's extension and kind. Nothing is returned: problems are
// counted in DataErrors, which the caller must look at afterwards. skipped grows by one for a file
// that no loader here takes.
void CheckFile(AssetDatabase& db, World& world, const std::string& rel, int& skipped) {
  auto ext = std::filesystem::path(rel).extension().string();
  // Loading is the check: a bad file leaves its error line, the asset itself is not needed.
  if (ext == ".png") {
    (void)db.LoadAsset(rel);
    return;
  }
  const SceneBuilder::FileKind kind = ext == ".json" ? SceneBuilder::KindOf(db, rel) : SceneBuilder::FileKind::Other;
  // Broken is ruled out before IsForeignTestFixture runs, because that function reads the file and
  // expects it to parse.
  if (ext != ".json" || (kind != SceneBuilder::FileKind::Broken && IsForeignTestFixture(db, rel))) {
    ++skipped;
    return;
  }
  switch (kind) {
    case SceneBuilder::FileKind::Broken: (void)db.LoadAsset(rel); break;  // reports the syntax error
    case SceneBuilder::FileKind::DataAsset: CheckClips(world, rel, db.LoadAsset(rel)); break;
    case SceneBuilder::FileKind::Template: db.LoadTemplate(rel); break;
    case SceneBuilder::FileKind::Scene: {
      // A scratch scene for this one file, hidden before it is filled and removed straight after,
      // so scenes do not pile up in the world all files share.
      Scene* s = world.CreateScene("check", -1, rel);
      s->SetHidden(true);  // nothing wakes while checking
      SceneBuilder::BuildScene(db, rel, s);
      world.RemoveScene(s);
      break;
    }
    case SceneBuilder::FileKind::BuildList: {
      BuildList list;
      // Entries are looked at only once the list itself has loaded. Each one that is not a scene
      // is reported at its own index, so several can be reported for one list.
      if (list.Load(db, rel))
        for (int i = 0; i < list.count(); ++i)
          if (SceneBuilder::KindOf(db, list.PathOf(i)) != SceneBuilder::FileKind::Scene)
            DataErrors::Report(rel, "/scenes/" + std::to_string(i), fmt::format("'{}' is not a scene file", list.PathOf(i)));
      break;
    }
    default: ++skipped; break;  // formats of other modules (input maps, string tables, ...)
  }
}
}  // namespace

// Collects the file paths, runs CheckFile on each and turns the error count into the exit code: 0
// for no errors, 1 for data errors, 2 for bad usage. If several folders are given, the last one is
// used.
int main(int argc, char** argv) {
  bool all = false;
  std::filesystem::path root;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--all")
      all = true;
    else if (a == "--quiet")
      Log::SetEchoLevel(LogLevel::Error);
    else if (a.starts_with("-")) {
      std::fprintf(stderr, "usage: check_assets [--all] [--quiet] ASSETS_DIR\n");
      return 2;
    } else
      root = a;
  }
  if (root.empty() || !std::filesystem::is_directory(root)) {
    std::fprintf(stderr, "check_assets: '%s' is not a folder\nusage: check_assets [--all] [--quiet] ASSETS_DIR\n",
                 root.string().c_str());
    return 2;
  }
  // Comes before the walk because UsesUnregisteredTestClass looks names up in the class registry,
  // and a fixture whose class is not there yet would be skipped instead of checked.
  Testing::RegisterTestAssetClasses();
  Log::SetEchoLevel(LogLevel::Error);
  // The count is shared state and the only sign of failure main looks at, so it has to start from
  // zero.
  DataErrors::Reset();
  int files = 0, skipped = 0;
  {
    // The world ends with this block, before the error count is read for the result.
    World world;
    AssetDatabase& db = AssetDatabase::Of(world);
    db.SetRoot(root);
    std::vector<std::string> paths;
    // Relative paths with forward slashes on every platform, which the "tests/" prefix test relies
    // on.
    for (auto& e : std::filesystem::recursive_directory_iterator(root))
      if (e.is_regular_file()) paths.push_back(std::filesystem::relative(e.path(), root).generic_string());
    // Directory iteration has no fixed order; sorting makes the run stop at the same first error
    // each time.
    std::sort(paths.begin(), paths.end());
    for (auto& rel : paths) {
      ++files;
      CheckFile(db, world, rel, skipped);
      // Tested after a whole file, so the total can be above one even without --all.
      if (!all && DataErrors::Count() > 0) break;
    }
  }
  if (DataErrors::Count() > 0) {
    std::fprintf(stderr, "check_assets: FAILED: %zu error(s); first: %s\n", DataErrors::Count(), DataErrors::First().c_str());
    return 1;
  }
  std::printf("check_assets: %d files, %d not of a checked kind, no errors\n", files, skipped);
  return 0;
}
