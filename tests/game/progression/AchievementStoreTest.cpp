// The achievement store: flags per user in the save store, counters, the phone's reporting to
// the platform game service and the desktop's local reporting service, and the unlock flags of
// unlockable content.
#include <gtest/gtest.h>

#include <map>

#include "game/character/CharacterSelectSO.h"
#include "engine/localization/Localization.h"
#include "game/progression/AndroidAchievementsMiddleman.h"
#include "game/progression/MutatorSO.h"
#include "game/progression/UnlockableModule.h"
#include "tests/game/core/TempAssets.h"
#include "tests/game/progression/ProgressionFixtures.h"

using namespace ProgressionTesting;
using Flags = std::map<std::string, bool>;

namespace {

// The data folder lives as long as the test body, longer than a ProgressionRun opened in an inner
// block. Tests with several runs rely on this: what one run stores is what the next one finds.
struct AchievementStoreTest : ::testing::Test {
  DataDir data;
};

// Each row puts a raw value under one key, optionally unlocks, then reads through the middleman
// and compares the whole stored map. This shows that other users' entries survive and that a read
// also writes.
TEST_F(AchievementStoreTest, FlagsLiveInTheSaveStorePerUser) {
  ProgressionRun run;
  AchievementsAPI_Middleman& m = *run.achievements().Middleman();
  // First unlock with an empty save and no user known yet.
  run.Ach("ACH_KILL_1")->Unlock();
  // The key is "ACHIEVEMENT_" plus nameInAPI, and the value maps a user to a flag. Without a
  // platform user the entry is named "@Local".
  EXPECT_EQ(run.store->Get("ACHIEVEMENT_ACH_KILL_1", Flags{}), (Flags{{"@Local", true}}));
  EXPECT_TRUE(run.Ach("ACH_KILL_1")->Unlocked());

  struct Row {
    const char* what;
    Engine::Nrbf::Value stored;
    bool unlock;
    // The complete map expected afterwards. In the first row a mere read turns {other: true} into
    // {other: true, @Local: false}, so reading has a side effect on the save store.
    Flags after;
    bool status;
  } rows[] = {
      {"a map without this user, read", Porting::SaveValue<Flags>::To({{"other", true}}), false,
       {{"other", true}, {"@Local", false}}, false},
      {"a map without this user, unlocked", Porting::SaveValue<Flags>::To({{"other", false}}), true,
       {{"other", false}, {"@Local", true}}, true},
      {"old data of another type, read", Engine::Nrbf::Value(int32_t{3}), false, {{"@Local", false}}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    run.store->Set("ACHIEVEMENT_X", r.stored);
    // Starts as the opposite of the expected answer, so a call that leaves the output untouched
    // fails the row.
    bool status = !r.status;
    if (r.unlock) m.TryUnlockAchievement("X");
    // The return value says that an answer was given, and the flag itself comes back in status.
    // Both a missing user and data of the wrong type give true with status false.
    EXPECT_TRUE(m.TryGetAchievementUnlocked("X", status));
    EXPECT_EQ(status, r.status);
    EXPECT_EQ(run.store->Get("ACHIEVEMENT_X", Flags{}), r.after);
  }

  int value = 0;
  EXPECT_FALSE(m.TryGetStat("Never", value));
  // The variable began at 0, so -1 proves that a failed read still writes its output. Callers must
  // look at the return value before using the number.
  EXPECT_EQ(value, -1);
  auto blocked = Engine::CreateAsset<Achievement>("Blocked");
  blocked->nameInAPI = "ACH_BLOCKED";
  blocked->blockFromUse = true;
  blocked->Unlock();
  EXPECT_FALSE(run.store->Exists("ACHIEVEMENT_ACH_BLOCKED"));
  // The block is lifted first, so the blank name alone decides the next result. A name made of
  // spaces counts as no name, and the achievement then has no status.
  blocked->blockFromUse = false;
  blocked->nameInAPI = "  ";
  blocked->Unlock();
  EXPECT_FALSE(blocked->HasStatus());
  // "0" is the answer for a name without an id, so a real id must differ from it.
  EXPECT_EQ(AndroidAchievementsMiddleman::GetAchievementIdFromName("ACH_UNKNOWN"), "0");
  EXPECT_NE(AndroidAchievementsMiddleman::GetAchievementIdFromName("ACH_SECRET"), "0");
}

// Follows one unlock through sign-out, the pending queue and sign-in. The success event belongs to
// the platform report, not to the local flag, so the counter stays at 0 until the service is back.
TEST_F(AchievementStoreTest, PhoneUnlocksWhileSignedOutAreReportedOnceWhenTheServiceIsBack) {
  ProgressionRun run(Porting::PlatformKind::Phone);
  LocalAchievementsService* service = run.service();
  ASSERT_TRUE(service);
  service->userId = "player-7f3a-secret";
  service->SignOut();
  int events = 0;
  run.achievements().OnAchievementUnlocked.Add(Engine::Callback<>::Lambda(&events, [&] { ++events; }));
  // Cleared before the first unlock, so the search for the user id further down covers the
  // signed-out unlock, the late report and the signed-in unlock.
  Engine::Log::Clear();

  run.Ach("ACH_KILL_1")->Unlock();
  const std::string id = AndroidAchievementsMiddleman::GetAchievementIdFromName("ACH_KILL_1");
  EXPECT_TRUE(run.Unlocked("ACH_KILL_1")) << "stored locally";
  EXPECT_FALSE(service->IsAchievementUnlocked(id));
  EXPECT_EQ(events, 0) << "no success without the platform";
  EXPECT_EQ(run.achievements().PendingReports(), 1u);

  service->Authenticate();
  // The owed report is given two steps after the sign-in before it is checked.
  run.tw.Step(2);
  EXPECT_TRUE(service->IsAchievementUnlocked(id));
  EXPECT_EQ(events, 1) << "counted once, when reported";
  EXPECT_EQ(run.achievements().PendingReports(), 0u);
  // The achievement is now both stored and reported. Unlocking it again must neither raise the
  // event nor queue another report.
  run.Ach("ACH_KILL_1")->Unlock();
  run.tw.Step(2);
  EXPECT_EQ(events, 1) << "nothing twice";

  // Signed in now: the platform user names the flags, but never appears in the log.
  run.Ach("ACH_KILL_250")->Unlock();
  bool status = false;
  run.achievements().Middleman()->TryGetAchievementUnlocked("ACH_KILL_250", status);
  EXPECT_TRUE(status);
  EXPECT_FALSE(Engine::Log::Contains("player-7f3a-secret"));
  run.tw.Step(1);
  const std::string listing = LocalAchievementsService::Listing(LocalAchievementsService::FilePath());
  EXPECT_NE(listing.find("unlocked " + id + "\n"), std::string::npos) << listing;
  // Equal first and last positions mean a single occurrence. Two failed searches would be equal as
  // well, which is why the line above first proves that the entry exists.
  EXPECT_EQ(listing.find("unlocked " + id), listing.rfind("unlocked " + id)) << "listed once";
}

// Three runs share nothing but the data folder. The first owes a report, the second pays it from
// the stored flag, and the third must find nothing left to do.
TEST_F(AchievementStoreTest, PhoneUnlocksOfASignedOutRunAreReportedOnceInALaterRun) {
  const std::string id = AndroidAchievementsMiddleman::GetAchievementIdFromName("ACH_KILL_1");
  {
    ProgressionRun run(Porting::PlatformKind::Phone);
    run.service()->SignOut();
    run.Ach("ACH_KILL_1")->Unlock();
    // The flag is filed under "@Local" because nobody is signed in. The next run has a platform
    // user and must still take this entry into account.
    EXPECT_EQ(run.store->Get("ACHIEVEMENT_ACH_KILL_1", Flags{}), (Flags{{"@Local", true}}));
    EXPECT_EQ(run.achievements().PendingReports(), 1u) << "owed, but the run ends before a sign-in";
  }
  EXPECT_EQ(LocalAchievementsService::Listing(LocalAchievementsService::FilePath()).find(id), std::string::npos);
  {
    ProgressionRun run(Porting::PlatformKind::Phone);  // signs in as it starts
    ASSERT_TRUE(run.service()->IsAuthenticated());
    run.tw.Step(3);
    EXPECT_TRUE(run.service()->IsAchievementUnlocked(id));
    // One achievement of the 26 was unlocked locally but unknown to the service, hence 1 tried and
    // 1 corrected. The log text is matched letter for letter, so changing its wording breaks this
    // test.
    EXPECT_TRUE(Engine::Log::Contains("Checked 26 achievements, tried to correct 1 achivements, corrected 1 achievements"));
    EXPECT_TRUE(run.Ach("ACH_KILL_1")->Unlocked()) << "the signed-in player holds it now";
  }
  {
    // Emptied so that the summary found below must come from the third run.
    Engine::Log::Clear();
    ProgressionRun run(Porting::PlatformKind::Phone);
    run.tw.Step(3);
    EXPECT_TRUE(Engine::Log::Contains("Checked 26 achievements, tried to correct 0 achivements, corrected 0 achievements"))
        << "nothing twice";
  }
  const std::string listing = LocalAchievementsService::Listing(LocalAchievementsService::FilePath());
  EXPECT_EQ(listing.find("unlocked " + id), listing.rfind("unlocked " + id)) << listing;
  EXPECT_NE(listing.find("unlocked " + id), std::string::npos) << listing;
}

TEST_F(AchievementStoreTest, StartUpPartsOfTheManagersScene) {
  ProgressionRun run(Porting::PlatformKind::Phone);
  AchievementManager& m = run.achievements();
  EXPECT_TRUE(m.Initialized());
  AchievementsAPI_Middleman* first = m.Middleman();
  // Init has already run during start-up. Calling it again must keep the same object, since
  // pointers to the middleman may already be held, as first is here.
  m.Init();
  EXPECT_EQ(m.Middleman(), first) << "a second start-up keeps the middleman";
  EXPECT_NE(dynamic_cast<AndroidAchievementsMiddleman*>(first), nullptr);
  auto* instance = run.managers->GetComponent<PlatformGameServiceInstance>();
  ASSERT_NE(instance, nullptr) << "placed by the managers' template";
  // The cast to the interface gives both sides the same pointer type, so the comparison is about
  // the same service object.
  EXPECT_EQ(instance->Instance(), static_cast<IPlatformGameService*>(run.service()));
  EXPECT_TRUE(run.service()->IsAuthenticated()) << "signed in by the sign-in component";
}

// The first run has no service and leaves just a local flag. The second has one and reports the
// flag from its start-up check, without a new Unlock call.
TEST_F(AchievementStoreTest, DesktopReportsToTheLocalServiceAndCatchesUpOnAnEarlierRunsUnlocks) {
  {
    ProgressionRun run(Porting::PlatformKind::PC, /*withService=*/false);
    run.Ach("ACH_SECRET")->Unlock();
    EXPECT_TRUE(run.Unlocked("ACH_SECRET"));
  }
  EXPECT_EQ(LocalAchievementsService::Listing(LocalAchievementsService::FilePath()), "");
  {
    ProgressionRun run;
    run.tw.Step(3);  // the backup check once the manager is ready
    // On the desktop the service knows the achievement by its API name, while the phone tests go
    // through GetAchievementIdFromName.
    EXPECT_TRUE(run.service()->IsAchievementUnlocked("ACH_SECRET"));
    EXPECT_TRUE(Engine::Log::Contains("Checked 26 achievements, tried to correct 1 achivements, corrected 1 achievements"));
    run.achievements().TrySetStat("Kill_Count", 7);
  }
  const std::string listing = LocalAchievementsService::Listing(LocalAchievementsService::FilePath());
  // The three entries must follow each other in this order: the achievement is revealed, then
  // unlocked, and the counter set after the check comes last.
  EXPECT_NE(listing.find("revealed ACH_SECRET\nunlocked ACH_SECRET\nstat Kill_Count 7\n"), std::string::npos) << listing;
}

TEST_F(AchievementStoreTest, ReplacingCountersReadinessTheStateLogAndTheTestMiddleman) {
  ProgressionRun run;
  AchievementManager& m = run.achievements();
  EXPECT_TRUE(AchievementManager::IsReady(&m));
  int old = 0;
  // A counter that was never stored reads as -1, so 5 replaces it and the call returns true. The
  // later 3 does not replace 5: it returns false, but still hands back the stored 5 in old.
  EXPECT_TRUE(m.TryReplace(5, "Best", old));
  EXPECT_EQ(old, -1) << "never stored: the int form writes";
  EXPECT_FALSE(m.TryReplace(3, "Best", old));
  EXPECT_EQ(old, 5);
  EXPECT_EQ(run.Stat("Best"), 5);
  float oldF = 0;
  EXPECT_FALSE(m.TryReplace(2.5f, "BestTime", oldF));
  EXPECT_FALSE(run.store->Exists("STATS_BestTime")) << "the float form leaves a never-stored counter unwritten";

  auto a = run.Ach("ACH_KILL_5000");
  Engine::Log::Clear();
  // Logged before and after the unlock, so both wordings appear. The blank asset gets no API name
  // and gives the third, "null".
  a->LogUnlocked();
  a->Unlock();
  a->LogUnlocked();
  auto blank = Engine::CreateAsset<Achievement>("Blank");
  blank->LogUnlocked();
  EXPECT_TRUE(Engine::Log::Contains("Achievement " + a->name() + " is unlocked = locked"));
  EXPECT_TRUE(Engine::Log::Contains("Achievement " + a->name() + " is unlocked = unlocked"));
  EXPECT_TRUE(Engine::Log::Contains("Achievement Blank is unlocked = null"));

  TestAchievementMiddleman test(run.store, &m);
  test.useDebugUser = true;
  EXPECT_EQ(test.User(), "-1Default");
  test.useDebugUnlocks = true;
  test.unlocked = {run.Ach("ACH_SECRET")};
  // mockSuccess sets the return value, while the unlocked list sets status. The two are
  // independent, so a call can return false and still report an unlock.
  test.mockSuccess = false;
  bool status = false;
  EXPECT_FALSE(test.TryGetAchievementUnlocked("ACH_SECRET", status)) << "the mocked answer";
  EXPECT_TRUE(status) << "a debug unlock";
  // status still holds true from the call before, so the false checked next must have been written
  // by this call.
  EXPECT_FALSE(test.TryGetAchievementUnlocked("ACH_STAGE_2", status));
  EXPECT_FALSE(status);
}

TEST_F(AchievementStoreTest, UnlockFlagsOfContent) {
  UnlockableModule m;
  EXPECT_TRUE(m.Unlocked()) << "unlocked until the stored flag is loaded";
  m.SetUnlockedState(false);
  EXPECT_FALSE(m.Unlocked());
  m.unlockedByDefault = true;
  // The same call that locked the module a moment ago has no effect once unlockedByDefault is set.
  m.SetUnlockedState(false);
  EXPECT_TRUE(m.Unlocked()) << "content unlocked by default stays so";
  struct Row {
    const char* value;
    // Of these values just "0" counts as not set. The empty string counts as set, so a test for
    // emptiness could not replace this rule.
    bool set;
  } rows[] = {{"0", false}, {"", true}, {"3", true}};
  for (const Row& r : rows) {
    m.SetValueToDisplay(r.value);
    EXPECT_EQ(m.IsVariableSet(), r.set) << '"' << r.value << '"';
  }
  ProgressionRun run;
  auto hero = Engine::AssetDatabase::Of(run.tw.world()).Load<Core::Character::CharacterSelectSO>(
      "characters/heroes/Vava/VavaSelect.json");
  ASSERT_TRUE(hero);
  const IUnlockable& content = *hero;
  EXPECT_TRUE(content.Unlockable().Unlocked());
  Engine::Localization& loc = Engine::Localization::Of(run.tw.world());
  EXPECT_EQ(content.Unlockable().DisplayText(loc), "Vava") << "a name stored as plain text still reads";
}

TEST_F(AchievementStoreTest, TheUnlockCodeSetsAModifiersFlagThroughItsContentAndNamesAreLocalised) {
  ProgressionRun run;
  CoreTesting::TempAssets files;
  files.LinkGameAssets();
  files.Use(run.tw.world());
  // The first name part has a table and is looked up there; the second has none and its entry is
  // used as it stands. unlockedByDefault must be false here, because otherwise
  // SetUnlockedState(false) would leave the content unlocked.
  files.Write("mutators/Tough.json", R"({"type": "Core.MutatorSO", "name": "Tough",
    "unlockableModule": {"displayName": [{"table": "Menu", "entry": "Options"}, {"entry": "+1"}],
                         "unlockedByDefault": false, "variableToDisplay": "0"}})");
  auto mutator = Engine::AssetDatabase::Of(run.tw.world()).Load<Core::MutatorSO>("mutators/Tough.json");
  ASSERT_TRUE(mutator);
  IUnlockable& content = *mutator;
  EXPECT_TRUE(content.Unlockable().Unlocked()) << "until the stored flag is loaded";
  content.Unlockable().SetUnlockedState(false);
  // Written through the interface and read through the mutator's own field, which proves that both
  // reach the same module and not a copy.
  EXPECT_FALSE(mutator->unlockableModule.Unlocked());
  ASSERT_EQ(content.Unlockable().DisplayName().size(), 2u);
  Engine::Localization& loc = Engine::Localization::Of(run.tw.world());
  // The expected text is built from the same lookup instead of a fixed word, so it holds in
  // whichever language is active. The parts are joined with one space.
  EXPECT_EQ(content.Unlockable().DisplayText(loc), loc.GetString("Menu", "Options", {}, {}) + " +1");
}

}  // namespace
