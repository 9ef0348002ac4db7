// Loading hints: each hint for its own duration, then fade out, a half-second gap and the next.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/testing/TestWorld.h"
#include "engine/time/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/localization/Localization.h"
#include "game/core/scenes/LoadingHints.h"
#include "game/core/settings/LanguagesHelper.h"
#include "tests/game/core/TempAssets.h"

using namespace Engine;

TEST(LoadingHints, HintsFollowEachOtherInOrderWithTheirDurations) {
  Testing::TestWorld tw;
  auto set = std::make_shared<Core::LoadingHintsSet>();
  // All three durations differ, so the time between two changes shows whose duration was used.
  const std::vector<float> durations = {4, 6, 2};
  for (int i = 0; i < 3; ++i) {
    auto h = std::make_shared<Core::LoadingHint>();
    // The headers become A, B and C, which ties the visible text to the hint's index.
    h->hintHeader.entry = std::string(1, char('A' + i));
    h->hintText.entry = "text";
    h->hintDuration = durations[size_t(i)];
    set->hints.push_back(h);
  }
  GameObject* go = tw.Create("Hints");
  auto* group = go->AddComponent<CanvasGroup>();
  auto* text = go->AddComponent<Text>();
  auto* hints = go->AddComponent<Core::LoadingHintsController>();
  hints->setOfHints = set;
  hints->hintCanvas = Ref<CanvasGroup>(group);
  hints->hintMainText = Ref<Text>(text);
  hints->StartGeneratingHints();
  // The starting index is read, not assumed, since any of the three may come first. An index of -1
  // would mean that no hint is showing.
  const int first = hints->CurrentIndex();
  ASSERT_GE(first, 0);
  EXPECT_EQ(text->text(), std::string("<B>") + char('A' + first) + " -</B>  text");
  EXPECT_FLOAT_EQ(group->alpha, 1.f) << "the first hint shows at once";
  // The first entry is the hint already showing, so five entries mean four changes.
  std::vector<std::pair<int, float>> changes{{first, Time::time()}};
  // The condition doubles as a recorder: it notes the index and the time whenever the index
  // differs from the last one noted. The 3000 only bounds the wait; if it runs out first, the size
  // check below fails.
  tw.StepUntil([&] {
    if (hints->CurrentIndex() != changes.back().first) changes.emplace_back(hints->CurrentIndex(), Time::time());
    return changes.size() == 5;
  }, 3000);
  ASSERT_EQ(changes.size(), 5u);
  for (size_t i = 1; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i].first, (changes[i - 1].first + 1) % 3) << "next index, wrapping";
    // Shown for its duration, 0.5 s fade-out, 0.5 s gap; the next fade-in follows the change.
    const float expected = durations[size_t(changes[i - 1].first)] + 1.0f + (i > 1 ? 0.5f : 0.f);
    // A hint of 4 s that was first on screen changes after 4 + 1 = 5 s. Later in the sequence the
    // same hint takes 5.5 s, because its own half-second fade-in is added. The tolerance is four
    // frames at 60 per second.
    EXPECT_NEAR(changes[i].second - changes[i - 1].second, expected, 4.f / 60) << i;
  }
  hints->StopGeneratingHints();
  const int stopped = hints->CurrentIndex();
  // Ten seconds is longer than the longest hint with its fades and gap, so a sequence still
  // running would have moved on.
  tw.StepSeconds(10);
  EXPECT_EQ(hints->CurrentIndex(), stopped);
}

TEST(LoadingHints, ASetWithAMissingHintShowsNothingAndSaysSo) {
  Testing::TestWorld tw;
  Log::Clear();
  auto set = std::make_shared<Core::LoadingHintsSet>();
  set->SetName("Broken");
  auto h = std::make_shared<Core::LoadingHint>();
  h->hintDuration = 0.1f;
  // The first hint is complete, yet one null in the list keeps the whole set from showing.
  set->hints = {h, nullptr};
  GameObject* go = tw.Create("Hints");
  auto* hints = go->AddComponent<Core::LoadingHintsController>();
  hints->setOfHints = set;
  hints->hintMainText = Ref<Text>(go->AddComponent<Text>());
  hints->StartGeneratingHints();
  // With a duration of 0.1 s, three seconds would be ample for a hint to follow or for the message
  // to repeat; neither may happen.
  tw.StepSeconds(3);
  EXPECT_EQ(hints->CurrentIndex(), -1);
  EXPECT_EQ(Log::Count("Loading hints Broken: a hint is missing"), 1);
}

TEST(LoadingHints, TheHeaderIsBoldExceptInTheThreeAsianLanguages) {
  Testing::TestWorld tw;
  auto& loc = *tw.world().AddSystem<Localization>(std::string(BRAWLER_SOURCE_DIR) + "/assets/localization");
  // These entries come out unchanged in every locale tested, so the bold tags are the only
  // difference between the expected strings.
  Core::LoadingHint hint;
  hint.hintHeader.entry = "Tip";
  hint.hintText.entry = "Block with F";
  const struct {
    const char* code;
    bool asian;
  } cases[] = {{"en-GB", false}, {"it", false}, {"ja", true}, {"ko", true}, {"zh-Hans", true}, {"pt-BR", false}};
  for (const auto& c : cases) {
    // The locale has to be chosen before both checks, as each depends on the current one.
    loc.SelectLocale(std::string(c.code));
    EXPECT_EQ(LanguagesHelper::IsCurrentLocalAsian(), c.asian) << c.code;
    EXPECT_EQ(Core::LoadingHintsController::Compose(hint),
              c.asian ? std::string("Tip -  Block with F") : std::string("<B>Tip -</B>  Block with F"))
        << c.code;
  }
}

// A hint's named variables are declared in its data with their types; the text shows them as
// written ("3", "1.5", "Vava"), and a set with the wrong type or an unknown name changes nothing.
TEST(LoadingHints, NamedVariablesComeFromDataAndPrintAsWritten) {
  Testing::TestWorld tw;
  CoreTesting::TempAssets files;
  files.Use(tw.world());
  // The names in braces are matched with the declared locals, and each local's kind decides which
  // form of SetLocalVariable it accepts.
  files.Write("hints/Lives.json", R"({"type": "Core.LoadingHint", "name": "Lives",
    "hintHeader": {"entry": "Lives"},
    "hintText": {"entry": "{who} starts with {lives} lives at {speed}x speed",
                 "locals": [{"name": "who", "kind": "String", "value": "Vava"},
                            {"name": "lives", "kind": "Int", "value": 2},
                            {"name": "speed", "kind": "Float", "value": 1.25}]},
    "hintDuration": 3})");
  auto hint = AssetDatabase::Of(tw.world()).Load<Core::LoadingHint>("hints/Lives.json");
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->HintText(), "Vava starts with 2 lives at 1.25x speed");
  // The int, float and string forms each reach the variable declared with that kind, and the next
  // reading of the text shows the new values.
  EXPECT_TRUE(hint->SetLocalVariable("lives", 3));
  EXPECT_TRUE(hint->SetLocalVariable("speed", 1.5f));
  EXPECT_TRUE(hint->SetLocalVariable("who", std::string("Zeziz")));
  EXPECT_EQ(hint->HintText(), "Zeziz starts with 3 lives at 1.5x speed");
  Log::Clear();
  EXPECT_FALSE(hint->SetLocalVariable("lives", 2.5f)) << "an int variable takes the int form only";
  // No variable called time is declared, and setting one must not create it.
  EXPECT_FALSE(hint->SetLocalVariable("time", 4));
  // One message for each refused set, both carrying the hint's name.
  EXPECT_EQ(Log::Count("Loading hint Lives"), 2u);
  EXPECT_EQ(hint->HintText(), "Zeziz starts with 3 lives at 1.5x speed");
}
