// Locales, string tables with fallback, change events and the text binder, in a headless world.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/localization/Localization.h"
#include "engine/localization/LocalizedTextBinder.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;
namespace fs = std::filesystem;

namespace {
// A small localisation folder: three locales and one table with partial translations.
class LocalizationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folders.
    root_ = fs::temp_directory_path() / ("brawler-loc-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    // This creates root_ as well as UI, and it has to come before the Write calls, because opening
    // an output stream does not create folders.
    fs::create_directories(root_ / "UI");
    Write("locales.json",
          R"J({"locales":[{"code":"en-GB","name":"English (United Kingdom)"},{"code":"fr-FR","name":"French (France)"},
              {"code":"fr-CA","name":"French (Canada)"},{"code":"../x","name":"bad"}]})J");
    // The three UI files overlap on purpose: "only" exists just in English, "hello" stops at fr,
    // and "bye" has a version in each file. A lookup's result therefore shows which file supplied
    // it.
    Write("UI/en.json", R"({"hello":"Hello {0}!","bye":"Bye {player}","only":"Only English","brace":"{{0}} {1}"})");
    Write("UI/fr.json", R"({"hello":"Bonjour {0} !","bye":"Au revoir {player}"})");
    Write("UI/fr-CA.json", R"({"bye":"Salut {player}"})");
  }
  void TearDown() override { fs::remove_all(root_); }
  // The stream is a temporary, so it is flushed and closed when the statement ends, and the file
  // is complete before a Localization reads it.
  void Write(const std::string& rel, const std::string& text) { std::ofstream(root_ / rel) << text; }
  fs::path root_;
};
}  // namespace

TEST(LocalizationAssets, CarriesTheFourteenLocalesInOrderWithEnglishNames) {
  Localization loc(fs::path(BRAWLER_SOURCE_DIR) / "assets/localization");
  const std::vector<std::string> codes = {"en-GB", "en-US", "pl",    "de",    "fr-FR", "fr-CA", "es-ES",
                                          "es-MX", "pt-PT", "pt-BR", "it",    "ja",    "ko",    "zh-Hans"};
  // A fatal check, because the loop below indexes AvailableLocales() by the length of codes.
  ASSERT_EQ(loc.AvailableLocales().size(), codes.size());
  for (size_t i = 0; i < codes.size(); ++i) {
    const Locale& l = loc.AvailableLocales()[i];
    EXPECT_EQ(l.code, codes[i]);
    // The language row shows "Language " + the name up to the first blank or "(".
    std::string first = l.name.substr(0, l.name.find_first_of(" ("));
    loc.SelectLocale(static_cast<int>(i));
    // For "English (United Kingdom)" the cut leaves "English" and the key is "Language English". A
    // name with neither a blank nor a bracket is used whole, since find_first_of then returns npos
    // and substr takes everything.
    EXPECT_TRUE(loc.Find("Languages", "Language " + first)) << l.name;
  }
}

TEST_F(LocalizationTest, SwitchingLocaleFallsBackToLanguageThenEnglish) {
  Localization loc(root_);
  ASSERT_EQ(loc.AvailableLocales().size(), 3u);  // the unsafe code is dropped
  EXPECT_EQ(loc.SelectedLocale(), nullptr);
  EXPECT_EQ(loc.GetString("UI", "hello", {"Axel"}), "Hello Axel!");  // nothing selected: English
  struct Case {
    const char* code;
    const char* hello;
    const char* bye;
  } cases[] = {{"en-GB", "Hello Axel!", "Bye P1"},
               {"fr-FR", "Bonjour Axel !", "Au revoir P1"},
               {"fr-CA", "Bonjour Axel !", "Salut P1"}};
  // With fr-CA, "bye" comes from fr-CA.json, "hello" is absent there and comes from fr.json, and
  // "only" is in neither and comes from en.json. There is no fr-FR.json or en-GB.json, so those
  // locales start from their language file.
  for (auto& c : cases) {
    loc.SelectLocale(c.code);
    EXPECT_EQ(loc.GetString("UI", "hello", {"Axel"}), c.hello) << c.code;
    EXPECT_EQ(loc.GetString("UI", "bye", {}, {{"player", "P1"}}), c.bye) << c.code;
    EXPECT_EQ(loc.GetString("UI", "only"), "Only English") << c.code;
  }
  // Emptied so that the count below covers just the two lookups of "missing". Each returns the key
  // itself, but the warning is logged once.
  Log::Clear();
  EXPECT_EQ(loc.GetString("UI", "missing"), "missing");
  EXPECT_EQ(loc.GetString("UI", "missing"), "missing");
  EXPECT_EQ(Log::Count("No translation found for 'missing'"), 1u);
  EXPECT_EQ(loc.GetString("../UI", "hello"), "hello");  // table names cannot leave the folder
  // With three locales the valid indexes are 0 to 2. An index outside them logs an error and
  // leaves the selection where the loop above ended, on fr-CA.
  loc.SelectLocale(9);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "no locale at index 9"));
  EXPECT_EQ(loc.SelectedLocale()->code, "fr-CA");
}

// Substitution never fails; what it can't resolve stays as written. With arguments a and b, "{{0}}
// {1}" becomes "{0} b": the doubled braces collapse to literal ones and are not treated as a
// placeholder. "{2}" has no argument and "{nope}" no local, so both remain, as does an unclosed
// "{0".
TEST(LocalizationFormat, ArgumentsLocalsAndBraces) {
  std::map<std::string, std::string> locals{{"who", "Blaze"}};
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {{"{0} and {1}", "a and b"}, {"{who} wins", "Blaze wins"}, {"{{0}} {1}", "{0} b"},
               {"{2} {nope}", "{2} {nope}"}, {"open {0", "open {0"}, {"}} }", "} }"}};
  for (auto& c : cases) EXPECT_EQ(FormatLocalized(c.text, {"a", "b"}, locals), c.expect) << c.text;
}

// The language part decides and an encoding suffix such as ".UTF-8" has no effect. The region
// matters for Chinese, where TW gives Traditional, CN gives Simplified and a bare "zh" gives the
// general value. A real language without an entry, like sv, is Other, while C, POSIX and an empty
// name say nothing about language and are Unknown.
TEST(LocalizationSystemLanguage, MapsEnvironmentNames) {
  struct Case {
    const char* name;
    SystemLanguage lang;
  } cases[] = {{"fr_CA.UTF-8", SystemLanguage::French}, {"de_DE", SystemLanguage::German},
               {"zh_TW.UTF-8", SystemLanguage::ChineseTraditional}, {"zh_CN", SystemLanguage::ChineseSimplified},
               {"zh", SystemLanguage::Chinese}, {"pt_BR.utf8", SystemLanguage::Portuguese},
               {"ja_JP.UTF-8", SystemLanguage::Japanese}, {"ko_KR", SystemLanguage::Korean},
               {"pl_PL", SystemLanguage::Polish}, {"es_MX", SystemLanguage::Spanish}, {"it_IT", SystemLanguage::Italian},
               {"en_US.UTF-8", SystemLanguage::English}, {"sv_SE", SystemLanguage::Other},
               {"C", SystemLanguage::Unknown}, {"POSIX", SystemLanguage::Unknown}, {"", SystemLanguage::Unknown}};
  for (auto& c : cases) EXPECT_EQ(SystemLanguageFromLocaleName(c.name), c.lang) << c.name;
}

TEST_F(LocalizationTest, InitializationCanBeAwaitedAndSelectsTheFirstLocale) {
  Testing::TestWorld tw;
  auto& loc = *tw->AddSystem<Localization>(root_);
  ASSERT_EQ(&Localization::Of(tw.world()), &loc);
  bool resumed = false;
  // The references are passed as parameters instead of being captured. The lambda object is a
  // temporary that dies at the end of this statement, while the coroutine stays suspended and
  // would be left with dangling captures.
  auto waiter = [](Localization& l, bool& flag) -> Task<void> {
    co_await l.InitializationOperation();
    flag = l.IsInitialized();
  }(loc, resumed);
  // Adding the system and awaiting it must not complete the operation on the spot; it takes
  // stepped frames to finish.
  EXPECT_FALSE(loc.IsInitialized());
  tw.Step(3);
  EXPECT_TRUE(loc.IsInitialized());
  EXPECT_TRUE(resumed);
  EXPECT_TRUE(waiter.IsCompletedSuccessfully());
  EXPECT_EQ(loc.SelectedIndex(), 0);
  EXPECT_TRUE(loc.InitializationOperation().IsCompleted());  // the same operation, already done
}

TEST_F(LocalizationTest, BinderFollowsLocaleChangesWhileEnabled) {
  Testing::TestWorld tw;
  auto& loc = *tw->AddSystem<Localization>(root_);
  // Selected before the counter subscribes, so this change is not part of the count checked below.
  loc.SelectLocale("en-GB");
  int changes = 0;
  loc.OnSelectedLocaleChanged += Callback<const Locale&>::Lambda(this, [&](const Locale&) { ++changes; });

  GameObject* label = tw.Create("Label");
  auto* binder = label->AddComponent<LocalizedTextBinder>();
  std::vector<std::string> shown;
  binder->OnUpdateString += Callback<const std::string&>::Lambda(this, [&](const std::string& s) { shown.push_back(s); });
  // The binder refreshes as soon as its reference is set, without waiting for a Step.
  binder->SetStringReference({"UI", "bye", {}, {{"player", "P2"}}});
  EXPECT_EQ(binder->CurrentText(), "Bye P2");

  loc.SelectLocale("fr-CA");
  EXPECT_EQ(binder->CurrentText(), "Salut P2");
  loc.SelectLocale("fr-CA");  // same locale: no event
  EXPECT_EQ(changes, 1);

  // While disabled the binder keeps its last text, so the switch to fr-FR leaves "Salut P2" in
  // place until it is enabled again.
  binder->SetEnabled(false);
  loc.SelectLocale("fr-FR");
  EXPECT_EQ(binder->CurrentText(), "Salut P2");
  binder->SetEnabled(true);  // catches up on enable
  EXPECT_EQ(binder->CurrentText(), "Au revoir P2");
  EXPECT_EQ(shown.back(), "Au revoir P2");

  tw->Destroy(label);
  tw.Step();
  loc.SelectLocale("en-GB");  // the destroyed binder is no longer called
  // The check reads the captured strings, because binder may no longer be used after the destroy.
  // A binder still subscribed would have added "Bye P2".
  EXPECT_EQ(shown.back(), "Au revoir P2");
}
