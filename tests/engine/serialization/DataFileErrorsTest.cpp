// Every kind of data file the engine reads reports bad data the same way: one error line
// naming the file, the JSON path and what was wrong, through the real loader of that kind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "engine/animation/AnimationAssets.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/input/InputActionAsset.h"
#include "engine/loading/AssetStreamer.h"
#include "engine/loading/BuildList.h"
#include "engine/localization/Localization.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/scene/World.h"
#include "engine/serialization/DataErrors.h"
#include "engine/timeline/TimelineAsset.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {

// The process id keeps test runs going on at the same time out of each other's folders. Within one
// process the path is the same on every call, so expected messages can be built from it before any
// folder exists.
fs::path LocaleRoot() { return fs::temp_directory_path() / ("brawler-dataerrors-" + std::to_string(::getpid())); }

// A localisation folder with one bad file, read by a fresh localisation system.
struct LocaleFolder {
  fs::path root = LocaleRoot();
  LocaleFolder() {
    // Starts empty even if an earlier run with the same path left files behind. UI has to be
    // created here because an ofstream does not create missing directories.
    fs::remove_all(root);
    fs::create_directories(root / "UI");
  }
  // Locals die in reverse order, so in the loaders below the localisation system or world,
  // declared later, is gone before its folder is deleted.
  ~LocaleFolder() { fs::remove_all(root); }
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before a loader opens the file.
  void Write(const std::string& rel, const std::string& text) const { std::ofstream(root / rel) << text; }
};

void LoadLocales(const std::string& text) {
  LocaleFolder f;
  f.Write("locales.json", text);
  // Constructing the system is enough to read the locale list; no look-up is needed to get the
  // error.
  Localization loc(f.root);
}

void LoadTable(const std::string& text) {
  LocaleFolder f;
  // A valid locale list, so the one error counted can only come from the table. The table case
  // asks for "hello" but has its bad value under "bye", which shows that entries nobody asked for
  // are checked too.
  f.Write("locales.json", R"({"locales":[{"code":"en","name":"English"}]})");
  f.Write("UI/en.json", text);
  Localization loc(f.root);
  (void)loc.Find("UI", "hello");
}

// The build list and the address table, read from an assets folder as the scene manager and
// the streamer read them.
void LoadBuildList(const std::string& text) {
  LocaleFolder f;
  // The constructor makes only UI, so this folder must exist before the build list is written into
  // it.
  fs::create_directories(f.root / "scenes");
  f.Write("scenes/build.json", text);
  World world;
  // The root must be set before loading, since the list is found through the database. Its errors
  // name the path relative to that root, "scenes/build.json", where the localisation errors carry
  // the full path.
  AssetDatabase::Of(world).SetRoot(f.root);
  BuildList list;
  (void)list.Load(AssetDatabase::Of(world));
}

void LoadAddresses(const std::string& text) {
  LocaleFolder f;
  f.Write("addresses.json", text);
  World world;
  // As with the build list, the root comes before the first request. "Props" is itself valid in
  // the first address case; the error is about its neighbour "Lamp".
  AssetDatabase::Of(world).SetRoot(f.root);
  (void)AssetStreamer::Of(world).Resolve("Props");
}

// Overrides are applied to an existing asset rather than parsed alone, so their case loads the
// game's real controls from the source tree.
std::unique_ptr<InputActionAsset> Controls() {
  return InputActionAsset::LoadFromFile(std::string(BRAWLER_SOURCE_DIR) + "/assets/input/PlayerControls.json");
}

TEST(DataFileErrors, EachFileKindGivesOneLineWithFileAndPath) {
  struct Case {
    const char* kind;
    std::function<void(const std::string&)> load;
    std::string text;
    // The whole error line, compared for equality, so a change of wording in a loader has to be
    // repeated here.
    std::string expected;
  };
  // Same path as the folder the loaders create later, needed because localisation errors start
  // with it.
  const std::string root = LocaleRoot().string();
  // Paths count list entries from zero: in [[6,40]] the 40 is entry 1 of pair 0, hence
  // /ignoreLayerCollisions/0/1. An unknown field is reported at the record holding it, and a fault
  // of the document as a whole at "/".
  const std::vector<Case> cases = {
      {"physics settings", [](auto& t) { (void)PhysicsSettings::FromJson(t, "p.json"); },
       R"({"gravity":[0,-9.81]})", "p.json: /gravity: expected 3 numbers, got 2"},
      {"physics layer names", [](auto& t) { (void)PhysicsSettings::FromJson(t, "p.json"); },
       R"({"layers":{"6":"AttackHitbox","x":"Enemy"}})", "p.json: /layers/x: expected a layer number 0-31 as the key"},
      {"physics ignored pairs", [](auto& t) { (void)PhysicsSettings::FromJson(t, "p.json"); },
       R"({"ignoreLayerCollisions":[[6,40]]})", "p.json: /ignoreLayerCollisions/0/1: 40 is out of range 0..31"},
      {"physics syntax", [](auto& t) { (void)PhysicsSettings::FromJson(t, "p.json"); }, "{nope",
       "p.json: /: JSON syntax error at line 1 column 3: syntax error while parsing object key - invalid literal; "
       "last read: '{no'; expected string literal"},
      {"input actions", [](auto& t) { (void)InputActionAsset::FromJson(t, "controls.json"); },
       R"({"maps":[{"name":"Gameplay","actions":[{"name":"Jump","type":"Toggle"}]}]})",
       "controls.json: /maps/0/actions/0/type: unknown action type 'Toggle' (Value, Button or PassThrough)"},
      {"input schemes", [](auto& t) { (void)InputActionAsset::FromJson(t, "controls.json"); },
       R"({"controlSchemes":[{"name":"Pad","devices":[{"devicePath":"<Gamepad>","isOptional":"no"}]}]})",
       "controls.json: /controlSchemes/0/devices/0/isOptional: expected true or false, got a string"},
      {"binding overrides", [](auto& t) { Controls()->LoadBindingOverridesFromJson(t); },
       R"({"bindings":[{"action":"Gameplay/Jump","id":"x","path":7}]})",
       "binding overrides: /bindings/0/path: expected a string, got an integer"},
      {"clip", [](auto& t) { (void)AnimationAssets::ParseClip(t, "run.clip.json"); },
       R"({"frameRate":0,"tracks":[]})", "run.clip.json: /frameRate: frameRate must be above 0"},
      {"clip key", [](auto& t) { (void)AnimationAssets::ParseClip(t, "run.clip.json"); },
       R"({"tracks":[{"component":"Transform","property":"localScale","type":"vector","keys":[{"time":0,"value":[1,1]}]}]})",
       "run.clip.json: /tracks/0/keys/0/value: expected 3 numbers, got 2"},
      {"controller", [](auto& t) { (void)AnimationAssets::ParseController(t, "bad.controller.json"); },
       R"({"layers":[{"states":[{"name":"Idle","transitions":[{"to":"Fly"}]}]}]})",
       "bad.controller.json: /layers/0/states/0/transitions/0/to: state 'Idle': transition to unknown state 'Fly'"},
      {"controller field", [](auto& t) { (void)AnimationAssets::ParseController(t, "bad.controller.json"); },
       R"({"layers":[{"states":[{"name":"Idle","spead":2}]}]})", "bad.controller.json: /layers/0/states/0: unknown field 'spead'"},
      {"timeline", [](auto& t) { (void)TimelineAsset::Parse(t, "bad.timeline.json"); },
       R"({"tracks":[{"type":"signal","name":"Director","signals":[{"time":1,"method":"OnCue","float":"x"}]}]})",
       "bad.timeline.json: /tracks/0/signals/0/float: expected a number, got a string"},
      {"locales", LoadLocales, R"({"locales":[{"code":"en"},{"code":"../x"}]})",
       root + "/locales.json: /locales/1/code: bad locale code \"../x\""},
      {"build list", LoadBuildList, R"({"scenes":["scenes/Boot.json",4]})",
       "scenes/build.json: /scenes/1: expected a scene path inside the assets folder"},
      {"build list twice", LoadBuildList, R"({"scenes":["scenes/Boot.json","other/Boot.json"]})",
       "scenes/build.json: /scenes/1: scene name 'Boot' is used twice"},
      {"build list shape", LoadBuildList, R"({"scene":[]})", "scenes/build.json: /: expected {\"scenes\": [scene paths]}"},
      {"addresses", LoadAddresses, R"({"addresses":{"Props":"atlas/Props.json","Lamp":7}})",
       "addresses.json: /addresses/Lamp: expected an asset path inside the assets folder"},
      {"addresses shape", LoadAddresses, R"({"addresses":["atlas/Props.json"]})",
       "addresses.json: /: expected {\"addresses\": {name: asset path}}"},
      {"string table", LoadTable, R"({"hello":"Hello","bye":3})", root + "/UI/en.json: /bye: expected a string, got an integer"},
  };
  for (const auto& c : cases) {
    // The error count is shared by all loaders, so without a reset the second case would already
    // count 2.
    DataErrors::Reset();
    c.load(c.text);
    // Exactly one: a loader that reports the bad value and then complains again about its
    // consequences fails here. The last error is printed because it would be that extra one.
    EXPECT_EQ(DataErrors::Count(), 1u) << c.kind << ": " << DataErrors::Last();
    EXPECT_EQ(DataErrors::First(), c.expected) << c.kind;
  }
}

TEST(DataFileErrors, BadValuesKeepDefaultsWhereTheFormatAllowsIt) {
  // Settings and the input asset keep what they could read; clips, controllers and timelines are
  // load errors and give nothing.
  auto s = PhysicsSettings::FromJson(R"({"gravity":"down","gravity2D":[0,-5],"ignoreLayerCollisions":[[6,10]]})", "p.json");
  // "down" is no vector, so gravity stays as in a default-constructed object. The two fields after
  // it are still read, which shows that one bad value does not end the load.
  EXPECT_EQ(s.gravity, PhysicsSettings{}.gravity);
  EXPECT_EQ(s.gravity2D.y, -5.f);
  EXPECT_FALSE(s.LayersCollide(6, 10));
  auto asset = InputActionAsset::FromJson(R"({"name":"C","maps":[{"name":"M","actions":[{"name":"A","type":"Toggle"}]}]})");
  ASSERT_TRUE(asset);
  ASSERT_TRUE(asset->FindAction("M/A"));
  // The action with the unknown type "Toggle" is kept and falls back to Value instead of being
  // dropped.
  EXPECT_EQ(asset->FindAction("M/A")->type(), InputActionType::Value);
  // Well-formed JSON, but a list at the top leaves nothing to keep, so even the lenient input
  // asset gives null.
  EXPECT_FALSE(InputActionAsset::FromJson("[1]"));
  EXPECT_FALSE(AnimationAssets::ParseClip(R"({"length":-1})", "c.clip.json"));
  // One track without a "type" is enough to reject the whole timeline.
  EXPECT_FALSE(TimelineAsset::Parse(R"({"tracks":[{"name":"X"}]})", "t.timeline.json"));
}

}  // namespace
