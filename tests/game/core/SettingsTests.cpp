/*
 * Runs the settings components over a temporary save store and checks what reaches the store, the
 * screen state and the post-process volume. Start opens a run with a fresh provider and wakes the
 * components that tie it to the save manager and fill in the language; Loader then adds a volume
 * with its preset loader. Tests change values through SetAndApply and read the effect. The data
 * folder lasts for the whole test, so a second Start sees what the first one saved.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "game/core/settings/LanguagesHelper.h"
#include "game/core/settings/SaturationHandler.h"
#include "game/core/settings/SettingsComponents.h"
#include "tests/game/core/ServicesFixture.h"

using Engine::Log;
using Porting::PlatformKind;

namespace {
/// Notes the locale the language step selects.
struct LocaleRecorder : Engine::Component, ILocaleSelector {
  // Points to a variable of the test and has to be set before the language step runs, since
  // SelectLocale writes through it unchecked.
  int* selected = nullptr;
  void Awake() override { world()->services().Provide<ILocaleSelector>(this); }
  void SelectLocale(int index) override { *selected = index; }
};
std::shared_ptr<Core::Presets::ColorPreset> Look(float saturation) {
  auto p = std::make_shared<Core::Presets::ColorPreset>();
  p->adjustments.saturation = saturation;
  return p;
}
}  // namespace

class Settings : public CoreTesting::ServicesRun {
 protected:
  void SetUp() override {
    CoreTesting::ServicesRun::SetUp();
    // Copied at once, because the setenv call below may invalidate the text getenv returned.
    if (const char* l = std::getenv("LANG")) savedLang = l;
    ::setenv("LANG", "de_DE.UTF-8", 1);
    ::unsetenv("LC_ALL");
    ::unsetenv("LC_MESSAGES");
  }
  void TearDown() override {
    ::setenv("LANG", savedLang.c_str(), 1);
    CoreTesting::ServicesRun::TearDown();
  }
  // One start: the store is read, the settings hooked into it, the language filled in.
  Engine::SettingsProvider& Start() {
    StartRun(PlatformKind::PC);
    // Replaced only after StartRun has destroyed the old world, so no component of the earlier run
    // is left holding the old provider.
    provider = std::make_unique<Engine::SettingsProvider>();
    auto* go = tw->Create("Settings");
    go->SetActive(false);  // scene data sets the provider before the components wake
    go->AddComponent<SettingsSaveOverride>()->provider = provider.get();
    go->AddComponent<VsyncInit>()->provider = provider.get();
    go->AddComponent<LanguageInit>()->provider = provider.get();
    // Waking happens here, with the provider already set on all three components.
    go->SetActive(true);
    tw->Step();
    return *provider;
  }
  // Preset i has a saturation of -10 * i, so the five defaults run from 0 to -40 and a value on
  // the volume tells which preset was applied. Of the two graphical presets only the second has
  // scan lines.
  PostProcessLoader* Loader(Engine::SettingsProvider& p, int presets = 5, bool withVolume = true) {
    auto* go = tw->Create("Volume");
    if (withVolume) {
      auto* v = go->AddComponent<Core::PostProcessVolume>();
      // The profile needs a film grain entry for the grain setting to switch on and off.
      v->profile.filmGrain = Core::FilmGrain{};
    }
    auto* l = go->AddComponent<PostProcessLoader>();
    l->provider = &p;
    for (int i = 0; i < presets; ++i) l->colorPresets.push_back(Look(-10.0f * i));
    l->graphicalPresets = {std::make_shared<Core::Presets::GraphicalPreset>(),
                           std::make_shared<Core::Presets::GraphicalPreset>()};
    l->graphicalPresets[1]->effects.scanLines = true;
    return l;
  }
  // Owned by the fixture, so it still exists while TearDown destroys the world whose components
  // point to it.
  std::unique_ptr<Engine::SettingsProvider> provider;
  std::string savedLang;
};

TEST_F(Settings, FirstStartFillsLanguageFromTheSystemAndStoresSettingsInTheSaveStore) {
  auto& p = Start();
  int selected = -1;
  auto recordLocale = [&] { tw->Create("Locales")->AddComponent<LocaleRecorder>()->selected = &selected; };
  recordLocale();
  EXPECT_EQ(p.Get<int>(SettingsID::LanguageID)->Value(), 3);  // German
  EXPECT_FALSE(p.Get<bool>(SettingsID::vSync)->Value());
  // The language is already set in memory, but the write waits for the next frame.
  EXPECT_EQ(writes, 0);
  tw->Step();
  EXPECT_EQ(writes, 1);  // the language choice, written a frame later
  auto* save = Porting::GameServices::SaveManager;
  // The settings are kept as one JSON text under the provider's key, not as separate save entries.
  const std::string json = save->Get<std::string>(p.Key(), "");
  EXPECT_NE(json.find("\"language\""), std::string::npos) << json;

  ::setenv("LANG", "fr_FR", 1);
  auto& again = Start();
  recordLocale();
  // Start has already run its own language step before the recorder existed. This second one runs
  // with the recorder in place, so the selected locale can be seen.
  tw->Create("late")->AddComponent<LanguageInit>()->provider = &again;
  tw->Step();
  // The system language is French by now, which would give 4; the stored German choice wins.
  EXPECT_EQ(again.Get<int>(SettingsID::LanguageID)->Value(), 3);  // kept from the store
  EXPECT_EQ(selected, 3);
  // Start set the count to 0, and a language read from the store causes no new write.
  EXPECT_EQ(writes, 0);
  again.Delete();
  EXPECT_FALSE(Porting::GameServices::SaveManager->Exists(again.Key()));
}

TEST_F(Settings, LanguageIndexTable) {
  struct Case {
    const char* code;
    LanguagesHelper::Region region;
    // Some languages depend on the region: "es" gives 7 for US and 6 for EU. Others depend on the
    // full code: "pt_BR" gives 9 and "pt" gives 8. "C" names no language and ends up as English, 1
    // for US.
    int index;
  } cases[] = {{"zh_TW", LanguagesHelper::Region::EU, 13}, {"fr", LanguagesHelper::Region::EU, 4},
               {"fr_CA", LanguagesHelper::Region::US, 5},  {"de", LanguagesHelper::Region::EU, 3},
               {"it", LanguagesHelper::Region::EU, 10},    {"ja", LanguagesHelper::Region::EU, 11},
               {"ko", LanguagesHelper::Region::EU, 12},    {"pl", LanguagesHelper::Region::EU, 2},
               {"pt_BR", LanguagesHelper::Region::US, 9},  {"pt", LanguagesHelper::Region::EU, 8},
               {"es", LanguagesHelper::Region::US, 7},     {"es", LanguagesHelper::Region::EU, 6},
               {"en_GB", LanguagesHelper::Region::EU, 0},  {"C", LanguagesHelper::Region::US, 1}};
  for (auto& c : cases) {
    // The region is shared static state, so it is set anew for each case.
    LanguagesHelper::_currentRegion = c.region;
    EXPECT_EQ(LanguagesHelper::IndexForLanguage(c.code), c.index) << c.code;
  }
  // The last case left the region at US, so EU can only come from this call.
  LanguagesHelper::SetRegion();
  EXPECT_EQ(LanguagesHelper::_currentRegion, LanguagesHelper::Region::EU);
}

TEST_F(Settings, PostProcessLoaderCreatesDefaultsAppliesAndFollowsChanges) {
  auto& p = Start();
  auto* loader = Loader(p);
  // The loader finds the volume on its own object and creates the missing settings during this
  // step.
  tw->Step();
  auto* volume = loader->volume.Get();
  ASSERT_NE(volume, nullptr);
  for (const char* id : {SettingsID::ColorPresetID, SettingsID::GraphicalPresetID, SettingsID::modeID, SettingsID::fpsID})
    EXPECT_EQ(p.Get<int>(id)->Value(), 0) << id;
  EXPECT_FALSE(p.Get<bool>(SettingsID::GrainID)->Value());
  ASSERT_TRUE(volume->profile.colorAdjustments);
  EXPECT_FLOAT_EQ(volume->profile.colorAdjustments->saturation, 0.0f);
  EXPECT_EQ(p.Screen().State().targetFrameRate, 30);

  p.Get<bool>(SettingsID::GrainID)->SetAndApply(true);
  EXPECT_TRUE(volume->profile.filmGrain->active);
  // Preset 2 has a saturation of -10 * 2 = -20, which must show both on the volume and as the
  // loader's default.
  p.Get<int>(SettingsID::ColorPresetID)->SetAndApply(2);
  EXPECT_FLOAT_EQ(volume->profile.colorAdjustments->saturation, -20.0f);
  EXPECT_FLOAT_EQ(loader->GetDefaultSaturation(), -20.0f);
  p.Get<int>(SettingsID::GraphicalPresetID)->SetAndApply(1);
  EXPECT_TRUE(volume->profile.retro.scanLines);

  Log::Clear();
  // Only 0 to 4 exist. An index outside the list is logged and the volume keeps the look of the
  // last valid preset.
  p.Get<int>(SettingsID::ColorPresetID)->SetAndApply(7);
  EXPECT_TRUE(Log::Contains(Engine::LogLevel::Error, "RefreshColorPreset: ERROR"));
  EXPECT_FLOAT_EQ(volume->profile.colorAdjustments->saturation, -20.0f);
  p.Get<int>(SettingsID::GraphicalPresetID)->SetAndApply(5);
  EXPECT_TRUE(Log::Contains("RefreshGraphicalPreset: ERROR"));

  p.Screen().SetResolutions({{1280, 720, 60}, {1920, 1080, 60}});
  // The value is an index into the resolution list, so 1 picks 1920 x 1080.
  p.Get<int>(SettingsID::modeID)->SetAndApply(1);
  EXPECT_EQ(p.Screen().State().resolution.width, 1920);
  p.Get<int>(SettingsID::fpsID)->SetAndApply(1);
  auto state = p.Screen().State();
  EXPECT_EQ(state.targetFrameRate, 60);
  EXPECT_EQ(state.refreshNumerator, 60);
  EXPECT_EQ(state.mode, Engine::FullScreenMode::ExclusiveFullScreen);
  EXPECT_EQ(state.vSyncCount, 1);
  EXPECT_EQ(state.maxQueuedFrames, 1);
  EXPECT_EQ(state.resolution.width, 1920);
  p.Get<int>(SettingsID::fpsID)->SetAndApply(2);  // not a frame-rate choice: nothing changes
  EXPECT_EQ(p.Screen().State().targetFrameRate, 60);
  // Called directly, without the setting, to go back from 60 to 30.
  loader->RefreshFPS(0);
  EXPECT_EQ(p.Screen().State().targetFrameRate, 30);

  tw->world().Destroy(loader->gameObject());
  // The loader must have unhooked itself from the provider by now, because the next change would
  // otherwise call into a destroyed component.
  tw->Step();
  p.Get<bool>(SettingsID::GrainID)->SetAndApply(false);  // the gone loader is no longer called
}

TEST_F(Settings, PostProcessLoaderWithoutVolumeDoesNothingAndRefreshesLogErrors) {
  auto& p = Start();
  auto* loader = Loader(p, 5, false);
  tw->Step();
  // Without a volume the loader stops before it creates its settings, so the store gets no
  // defaults.
  EXPECT_FALSE(p.Exists(SettingsID::GrainID));
  Log::Clear();
  loader->RefreshGrain(true);
  loader->RefreshColorPreset(0);
  EXPECT_TRUE(Log::Contains("RefreshGrain: ERROR"));
  EXPECT_TRUE(Log::Contains("RefreshColorPreset: ERROR"));
}

TEST_F(Settings, SaturationBaseFollowsPresetChangesOneFrameLater) {
  auto& p = Start();
  auto* loader = Loader(p);
  tw->Step();
  // Scene data sets the fields before the handlers wake.
  auto make = [&](const char* name, Engine::SettingsProvider* with) {
    auto* go = tw->Create(name);
    go->SetActive(false);
    auto* h = go->AddComponent<SaturationHandler>();
    h->volume = loader->volume;
    h->provider = with;
    // No preset has this value, so a 0 afterwards proves that the base was read from the volume.
    h->baseSaturationValue = 99;
    go->SetActive(true);
    return h;
  };
  auto* handler = make("handler", &p);
  auto* handler2 = make("noProvider", nullptr);
  EXPECT_FLOAT_EQ(handler->baseSaturationValue, 0.0f);  // taken when enabled

  p.Get<int>(SettingsID::ColorPresetID)->SetAndApply(1);
  // A copy of the handle to the pending refresh, because the second change replaces the one in the
  // handler.
  auto first = handler->refreshBaseSaturationValueCoroutine;
  p.Get<int>(SettingsID::ColorPresetID)->SetAndApply(3);
  EXPECT_FALSE(first.IsRunning());  // two changes in one frame leave one refresh
  EXPECT_FLOAT_EQ(handler->baseSaturationValue, 0.0f);
  tw->Step();
  // Preset 3 gives -10 * 3 = -30. The refresh waits a frame, so it reads the volume after the last
  // change of the frame has been applied.
  EXPECT_FLOAT_EQ(handler->baseSaturationValue, -30.0f);
  loader->volume->profile.colorAdjustments->saturation = -100;  // a temporary effect
  // Writes the remembered base back and does not read the volume, which holds the effect's -100 at
  // this point.
  handler->ResetSaturation();
  EXPECT_FLOAT_EQ(loader->volume->profile.colorAdjustments->saturation, -30.0f);
  // It read 0 from the same volume when enabled, but it has no setting to follow.
  EXPECT_FLOAT_EQ(handler2->baseSaturationValue, 0.0f);  // without a provider the base stays

  auto* bare = tw->Create("bare")->AddComponent<SaturationHandler>();
  bare->ResetSaturation();  // no volume: nothing happens
  EXPECT_EQ(bare->ca(), nullptr);
}
