// Typed settings: change events on apply, storage through a hook, reset to the last save.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "engine/core/Log.h"
#include "engine/settings/OptionsList.h"
#include "engine/settings/SettingsProvider.h"

using namespace Engine;

namespace {
// A store standing in for the game's save store: key to text, counting writes.
struct MemoryStore {
  // Keyed by provider name, such as "lib"; each entry holds one provider's whole JSON text.
  std::map<std::string, std::string> texts;
  int saves = 0;
  // The three lambdas capture this store's address, so the store must outlive each provider that
  // holds the hook. Hooks taken from the same store share one map, which is how a test hands data
  // from one provider to the next.
  std::shared_ptr<SettingsStorage> Hook() {
    return std::make_shared<FunctionSettingsStorage>(
        [this](const std::string& key, SettingsProvider& s) {
          auto it = texts.find(key);
          // A missing or empty entry leaves the provider as it was, so a first load without an
          // earlier save is not an error.
          if (it != texts.end() && !it->second.empty()) s.FromJson(it->second);
        },
        [this](const std::string& key, SettingsProvider& s) {
          texts[key] = s.ToJson();
          ++saves;
        },
        [this](const std::string& key, SettingsProvider&) { texts.erase(key); });
  }
};
}  // namespace

TEST(Settings, ChangeEventsFireOnApplyOnlyWhenChangedUnlessAll) {
  SettingsProvider p;
  p.SetStorage(nullptr);
  auto* grain = p.GetOrCreate("grain", false);
  auto* volume = p.GetOrCreate("audioMasterVolume", 0.8f);
  std::vector<bool> grainEvents;
  int volumeEvents = 0;
  grain->OnValueChanged += Callback<bool>::Lambda(this, [&](bool v) { grainEvents.push_back(v); });
  volume->OnValueChanged += Callback<float>::Lambda(this, [&](float) { ++volumeEvents; });

  EXPECT_FALSE(grain->HasUserValue());
  grain->SetValue(true);
  EXPECT_TRUE(grain->HasUserValue());
  EXPECT_TRUE(grain->IsChanged());
  EXPECT_TRUE(grainEvents.empty());  // not applied yet
  p.Apply();
  EXPECT_EQ(grainEvents, std::vector<bool>{true});
  EXPECT_EQ(volumeEvents, 0);
  p.Apply();  // nothing changed since
  EXPECT_EQ(grainEvents.size(), 1u);
  // Passing false raises the event for unchanged settings too: grain goes from 1 event to 2 and
  // volume from 0 to 1.
  p.Apply(/*onlyChanged=*/false);
  EXPECT_EQ(grainEvents.size(), 2u);
  EXPECT_EQ(volumeEvents, 1);
  grain->SetValue(true);  // same value: no event
  grain->Apply();
  EXPECT_EQ(grainEvents.size(), 2u);
}

// A key has one setting, whose type comes from the first GetOrCreate. Both an unknown key and a
// wrong type give null; the wrong type must also log an error that names the key.
TEST(Settings, TypedLookupAndWrongType) {
  SettingsProvider p;
  p.SetStorage(nullptr);
  auto* mode = p.GetOrCreate("mode", 0);
  EXPECT_EQ(p.GetOrCreate("mode", 5), mode);  // existing one, default ignored
  EXPECT_EQ(p.Get<int>("mode"), mode);
  EXPECT_EQ(p.Get<int>("missing"), nullptr);
  Log::Clear();
  EXPECT_EQ(p.Get<float>("mode"), nullptr);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "mode"));
}

TEST(Settings, StoredThroughHookAndLoadedIntoAFreshProvider) {
  MemoryStore store;
  {
    SettingsProvider p("lib");
    p.SetStorage(store.Hook());
    // SetAndApply does both steps, while the next two settings are set without an Apply call and
    // must still be stored. The single Save writes them together, hence one write for three
    // values.
    p.GetOrCreate("language", 0)->SetAndApply(3);
    // The value is itself JSON text, so its quotes must survive being nested in the provider's own
    // JSON.
    p.GetOrCreate<std::string>("binding", "")->SetValue("{\"x\":1}");
    p.GetOrCreate("audioMusicVolume", 1.0f)->SetValue(0.25f);
    p.GetOrCreate("shakes", true);  // default only: not stored
    p.Save();
  }
  EXPECT_EQ(store.saves, 1);
  ASSERT_TRUE(store.texts.count("lib"));

  SettingsProvider q("lib");
  q.SetStorage(store.Hook());
  auto* language = q.GetOrCreate("language", 0);
  int languageEvents = 0;
  // Adding up the values checks both the value and the number of events: one event with 3 gives 3,
  // while a repeated one would give 6.
  language->OnValueChanged += Callback<int>::Lambda(this, [&](int v) { languageEvents += v; });
  q.Load();
  EXPECT_EQ(language->AppliedValue(), 3);
  EXPECT_EQ(languageEvents, 3);  // the loaded value was applied with an event
  EXPECT_TRUE(language->HasUserValue());
  // Settings created after the load pick up their stored value.
  auto* music = q.GetOrCreate("audioMusicVolume", 1.0f);
  EXPECT_FLOAT_EQ(music->Value(), 0.25f);
  EXPECT_TRUE(music->HasUserValue());
  EXPECT_FALSE(q.GetOrCreate("shakes", true)->HasUserValue());
  // Values of settings never created this run survive the next save.
  q.Save();
  // q loaded "binding" but never created a setting for it. Finding it in r shows that q's save
  // wrote the loaded entry back instead of dropping it.
  SettingsProvider r("lib");
  r.SetStorage(store.Hook());
  r.Load();
  EXPECT_EQ(r.GetOrCreate<std::string>("binding", "")->Value(), "{\"x\":1}");
  r.Delete();
  EXPECT_FALSE(store.texts.count("lib"));
}

TEST(Settings, ResetToSavedRestoresAndRaisesEvents) {
  MemoryStore store;
  SettingsProvider p;
  p.SetStorage(store.Hook());
  auto* fps = p.GetOrCreate("fps", 0);
  auto* grain = p.GetOrCreate("grain", false);
  // The saved state is fps 1 and no grain. The later values 0 and true are applied but not saved,
  // so the reset has to undo both.
  fps->SetAndApply(1);
  p.Save();
  fps->SetAndApply(0);
  grain->SetAndApply(true);
  // Handlers are attached after the setup calls, so just the reset is counted: one event for fps
  // (0 to 1) and one for grain (true to false).
  int events = 0;
  fps->OnValueChanged += Callback<int>::Lambda(this, [&](int) { ++events; });
  grain->OnValueChanged += Callback<bool>::Lambda(this, [&](bool) { ++events; });
  p.ResetToSaved();
  EXPECT_EQ(fps->AppliedValue(), 1);
  EXPECT_FALSE(grain->AppliedValue());  // never saved: back to default
  EXPECT_FALSE(grain->HasUserValue());
  EXPECT_EQ(events, 2);
  // Defaults lie behind the saved state: fps goes to 0 although 1 is what the store holds.
  p.ResetToDefaults();
  EXPECT_EQ(fps->AppliedValue(), 0);
}

TEST(Settings, BadStoredTextKeepsDefaults) {
  // Each row breaks the text at some level: the document, its outer shape, an entry's value or
  // type, or the entry itself. The default must stay in force and the log must say why.
  struct Case {
    const char* text;
    const char* log;
  } cases[] = {
      {"not json", "not valid"},
      {"[1,2]", "not valid"},
      {R"({"settings":{"mode":{"type":"string","value":"x"}}})", "wrong type"},
      {R"({"settings":{"mode":{"type":"int","value":1.5}}})", "wrong type"},
      {R"({"settings":{"mode":{"type":"colour","value":1}}})", "unknown type"},
      {R"({"settings":{"mode":7}})", "malformed"},
  };
  for (auto& c : cases) {
    MemoryStore store;
    // A provider built without a name uses this key, so this is the text that Load will read.
    store.texts["GameSettings"] = c.text;
    SettingsProvider p;
    p.SetStorage(store.Hook());
    // The default 2 differs from each number in the rows, so a value accepted by mistake would
    // show.
    auto* mode = p.GetOrCreate("mode", 2);
    Log::Clear();
    p.Load();
    EXPECT_EQ(mode->Value(), 2) << c.text;
    EXPECT_FALSE(mode->HasUserValue()) << c.text;
    EXPECT_TRUE(Log::Contains(c.log)) << c.text;
  }
}

TEST(Settings, DefaultFileStorageKeepsKeyInsideFolder) {
  auto dir = std::filesystem::temp_directory_path() / ("brawler-settings-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  {
    // The name tries to climb out of the folder. Storage must turn it into a file name inside dir,
    // and into the same one for p and q, or q would not read back false.
    SettingsProvider p("../../escape/me");
    p.SetStorage(std::make_shared<FileSettingsStorage>(dir.string()));
    p.GetOrCreate("vSync", true)->SetValue(false);
    p.Save();
    SettingsProvider q("../../escape/me");
    q.SetStorage(std::make_shared<FileSettingsStorage>(dir.string()));
    auto* v = q.GetOrCreate("vSync", true);
    q.Load();
    EXPECT_FALSE(v->Value());
  }
  size_t files = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(dir)) ++files;
  EXPECT_EQ(files, 1u);
  std::filesystem::remove_all(dir);
}

TEST(Settings, OptionsListStepsAndWraps) {
  OptionsList list({"Low", "Medium", "High"}, 1);
  std::vector<int> seen;
  list.OnIndexChanged += Callback<int>::Lambda(this, [&](int i) { seen.push_back(i); });
  // From index 1 the steps give 2, then wrap to 0, back to 2, then 1 and 0.
  list.Next();
  list.Next();
  list.Previous();
  list.Previous();
  list.Previous();
  EXPECT_EQ(seen, (std::vector<int>{2, 0, 2, 1, 0}));
  EXPECT_EQ(list.Current(), "Low");
  OptionsList clamped({"a", "b"}, 0, /*wrap=*/false);
  // Previous at index 0 stays there, where a wrapping list would move to 1. The larger step below
  // likewise ends at the last index.
  clamped.Previous();
  EXPECT_EQ(clamped.Index(), 0);
  clamped.Step(5);
  EXPECT_EQ(clamped.Index(), 1);
  OptionsList empty;
  empty.Next();
  EXPECT_EQ(empty.Current(), "");
}

TEST(Settings, ScreenChangesReachTheAttachedTarget) {
  // Keeps a copy of each state it is given, so that their number and content can be checked later.
  struct Recorder : ScreenTarget {
    std::vector<ScreenState> got;
    void ApplyScreen(const ScreenState& s) override { got.push_back(s); }
  } rec;
  SettingsProvider p;
  p.SetStorage(nullptr);
  auto& screen = p.Screen();
  ASSERT_GE(screen.Resolutions().size(), 2u);
  screen.SetResolution(1280, 720, FullScreenMode::ExclusiveFullScreen, 60, 1);  // no target yet: kept
  screen.SetTarget(&rec);
  // Attaching a target sends the kept state at once, and just once.
  ASSERT_EQ(rec.got.size(), 1u);
  EXPECT_EQ(rec.got[0].resolution, (Resolution{1280, 720, 60}));
  screen.SetVSyncCount(1);
  screen.SetMaxQueuedFrames(1);
  screen.SetTargetFrameRate(30);
  // Each call sends a complete state, so the newest one has the frame rate from the last call, the
  // queue length from the call before and the mode from SetResolution.
  EXPECT_EQ(rec.got.back().targetFrameRate, 30);
  EXPECT_EQ(rec.got.back().maxQueuedFrames, 1);
  EXPECT_EQ(rec.got.back().mode, FullScreenMode::ExclusiveFullScreen);
  Log::Clear();
  // A width of 0 is refused with an error, and the previous width stays in force.
  screen.SetResolution(0, 720, FullScreenMode::Windowed);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "bad resolution"));
  EXPECT_EQ(screen.State().resolution.width, 1280);
  screen.SetTarget(nullptr);
}
