// The achievement rules and co-op scaling in real play on Stage1: players drop in with pads and
// are spawned by the stage, the game manager's level end reports the win, and a player joining
// or leaving rescales the live heroes.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterSelectSO.h"
#include "game/character/Unit.h"
#include "game/progression/AchievementChecks.h"
#include "game/progression/AchievementManager.h"
#include "game/progression/DifficultyManager.h"
#include "game/progression/StatsManager.h"
#include "engine/storage/DataFolder.h"
#include "game/core/StageChangeRegistry.h"
#include "game/core/porting/GameServices.h"
#include "game/core/porting/PlatformBackends.h"
#include "game/core/porting/SaveManager.h"
#include "game/core/scenes/LoadingManager.h"
#include "game/stage/GameManager.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/Stage.h"
#include "game/stage/StageServices.h"
#include "tests/game/input/InputFixture.h"

using UI::SelectState;

namespace {

// Each test starts from a freshly loaded Stage1. The run must be started before the stage is
// loaded, and the game manager can be looked up only after that. The helpers look their manager up
// again on each call and dereference it unchecked, so they need the loaded stage.
struct StagePlay : InputTesting::InputRun {
  Core::GameManager* gm = nullptr;
  InputTesting::PauseMenuStandIn* pause = nullptr;
  void SetUp() override {
    Start(Porting::PlatformKind::PC);
    LoadStage("Stage1");
    gm = world().FindObjectOfType<Core::GameManager>();
    pause = tw.Create("PauseMenu")->AddComponent<InputTesting::PauseMenuStandIn>();
  }
  /// A pad's player joins, picks and is spawned when the section is completed.
  Core::Character::Unit* DropIn(Engine::Gamepad* pad, int slot) {
    tw.Step(1);
    Tap(pad, "start");
    Tap(pad, "buttonSouth");
    // Calling the slot manager directly spawns the player without a section having to be cleared
    // in play first.
    world().services().Get<Core::ISlotManager>()->OnSectionCompleted();  // as the game manager calls it
    tw.Step(2);
    // An ASSERT cannot be used in a function that returns a value, so a wrong state is recorded
    // and the code goes on. Callers therefore assert the returned unit themselves.
    EXPECT_EQ(State(slot), SelectState::Spawn);
    return Slot(slot)->Card().Slot->Unit();
  }
  AchievementChecks& Checks() { return *world().FindObjectOfType<AchievementChecks>(); }
  DifficultyManager& Difficulty() { return *world().FindObjectOfType<DifficultyManager>(); }
  std::shared_ptr<Achievement> Ach(const std::string& name) {
    return Engine::AssetDatabase::Of(world()).Load<Achievement>("progression/achievements/" + name + ".json");
  }
  bool Unlocked(const std::string& name) {
    // Starts as false, so a query that leaves it untouched reads as locked.
    bool status = false;
    world().FindObjectOfType<AchievementManager>()->Middleman()->TryGetAchievementUnlockedBase(name, status);
    return status;
  }
};

TEST_F(StagePlay, TheLevelEndOfTwoPlayersChecksTheBestStagePointsAndEachSpawnedHerosFinish) {
  auto* pad1 = scripted().AddGamepad("Pad 1");
  auto* pad2 = scripted().AddGamepad("Pad 2");
  ASSERT_TRUE(DropIn(pad1, 0));
  ASSERT_TRUE(DropIn(pad2, 1));
  const auto stageSO = gm->Stage()->stageSO;
  ASSERT_TRUE(stageSO && stageSO->IsLastLevel());
  // Score entries of this stage: the best player's stage points count, not the sum.
  AchievementChecks& checks = Checks();
  // The thresholds are chosen around 3000 and 5000 points: 5000 is met exactly, so reaching the
  // limit is enough; 5001 misses by one point; 8000 could be met by the sum alone.
  checks.scoreLevel = {{stageSO, 5000, Ach("ACH_SCORE_TOTAL")}, {stageSO, 5001, Ach("ACH_SCORE_BONUS_1")},
                       {stageSO, 8000, Ach("ACH_SCORE_BONUS_2")}};
  Slot(0)->Card().Slot->AddPointsRaw(3000);
  Slot(1)->Card().Slot->AddPointsRaw(5000);
  // The points must be exactly 5000 here: a single extra point from play would also unlock the
  // 5001 entry.
  ASSERT_EQ(Slot(1)->Card().Slot->CurrentStagePoints(), 5000);

  gm->OnLevelCompleted(std::shared_ptr<Core::Stages::StageSO>(), false, true);
  tw.Step(2);
  EXPECT_TRUE(Unlocked("ACH_STAGE_1")) << "the stage's own win achievement";
  EXPECT_TRUE(Unlocked("ACH_FINISH_ANY"));
  EXPECT_TRUE(Unlocked("ACH_SCORE_TOTAL")) << "5000 reached by the second player";
  EXPECT_FALSE(Unlocked("ACH_SCORE_BONUS_1"));
  EXPECT_FALSE(Unlocked("ACH_SCORE_BONUS_2")) << "3000 + 5000 is not what counts";
  // Each spawned hero's finish entry, and no other.
  int finishes = 0;
  for (const auto& e : checks.charactersFinish) {
    // Two players who picked the same hero match the same entry, which is why the count below asks
    // for at least one finish and not two.
    const bool played = e.character == Slot(0)->Card().Selected || e.character == Slot(1)->Card().Selected;
    SCOPED_TRACE(e.achievement->NameInAPI());
    EXPECT_EQ(Unlocked(e.achievement->NameInAPI()), played);
    finishes += played ? 1 : 0;
  }
  // Without a match the loop would have checked locked entries alone and still passed.
  EXPECT_GE(finishes, 1);
}

TEST_F(StagePlay, AJoinAndALeaveThroughTheSpawnerRescaleALiveHero) {
  // Set before the first hero spawns, so that he starts with the Hard factors. The leading colons
  // are needed because the fixture's method of the same name hides the enum.
  Difficulty().difficulty = static_cast<int>(::Difficulty::Hard);
  auto* pad1 = scripted().AddGamepad("Pad 1");
  auto* pad2 = scripted().AddGamepad("Pad 2");
  Core::Character::Unit* first = DropIn(pad1, 0);
  ASSERT_TRUE(first);
  const DifficultyLevel& level = Difficulty().SelectedDifficultyLevel();
  const CoopDifficultyLevel* two = level.GetCurrentDifficulty(2);
  ASSERT_TRUE(two) << "the authored Hard table has a two-player entry";
  // Held by reference across the join and the leave, so the later checks read the same live hero's
  // values, not those of a respawned one.
  auto& stats = *first->MyStats();
  EXPECT_FLOAT_EQ(stats.DmgEnemyMultipler, level.receiveDamageMultiplier) << "one player";
  ASSERT_TRUE(DropIn(pad2, 1));
  // The co-op part is added to the level's factor, not multiplied, and the sum is then clamped:
  // 1.5 and 0.5 give 2, while 9.8 and 0.5 stop at 10.
  EXPECT_FLOAT_EQ(stats.DmgEnemyMultipler,
                  std::clamp(level.receiveDamageMultiplier + two->ReceiveDamageMultiplier, 0.1f, 10.f))
      << "the first hero, already in play, takes the two-player factor";
  // This factor may fall to 0, where the damage factor stops at 0.1: a sum of -0.2 gives 0 here
  // and 0.1 there.
  EXPECT_FLOAT_EQ(stats.HpReduceMultipler,
                  std::clamp(level.reduceHpMultiplier + two->SuperReduceHpMultiplier, 0.f, 10.f));

  scripted().Remove(pad2);
  tw.Step(2);
  ASSERT_TRUE(pause->Resume()) << "the first player goes on alone";
  tw.Step(2);
  EXPECT_FLOAT_EQ(stats.DmgEnemyMultipler, level.receiveDamageMultiplier) << "back to one player";
  EXPECT_FLOAT_EQ(stats.HpReduceMultipler, level.reduceHpMultiplier);
}

TEST_F(StagePlay, AHerosWalkAndJumpWithThePadReachTheStatistics) {
  auto* pad = scripted().AddGamepad("Pad 1");
  Core::Character::Unit* hero = DropIn(pad, 0);
  ASSERT_TRUE(hero);
  tw.StepSeconds(1);
  auto* stats = world().FindObjectOfType<StatsManager>();
  ASSERT_TRUE(stats);
  // A reference to the live record, so the baselines below have to be copied out before the hero
  // acts.
  const auto& record = stats->Stats(hero->MyCharacterPlaystyle()).data;
  const int jumps = record.jumps;
  Tap(pad, "buttonEast");  // the pad's jump
  tw.StepSeconds(1);
  EXPECT_EQ(record.jumps, jumps + 1);
  // Taken after the jump's second has passed and together with the start position, so that both
  // measure the same stretch of walking.
  const float before = record.distance;
  const Engine::Vector3 from = hero->transform()->position();
  scripted().Press(pad, "dpad/right");
  tw.StepSeconds(1);
  scripted().Release(pad, "dpad/right");
  // Time for the hero to come to rest before the position and the summed distance are compared.
  tw.StepSeconds(1.5);
  const float walked = (hero->transform()->position() - from).magnitude();
  // A hero who stood still would meet both limits below with 0 against 0.
  ASSERT_GT(walked, 0.5f);
  // Summed a piece at a time: at least the straight line, a little more where the path bends.
  EXPECT_GE(record.distance - before, walked - 0.01f);
  // A straight walk of 4 may be recorded as anything from 3.99 to 4.2.
  EXPECT_LE(record.distance - before, walked * 1.05f);
}

TEST_F(StagePlay, TheStatisticsAreCopiedEverySecondAndWrittenBeforeTheStageChanges) {
  auto* pad = scripted().AddGamepad("Pad 1");
  Core::Character::Unit* hero = DropIn(pad, 0);
  ASSERT_TRUE(hero);
  auto* stats = world().FindObjectOfType<StatsManager>();
  ASSERT_TRUE(stats);
  Porting::SaveManager* store = Porting::GameServices::SaveManager;
  const auto& record = stats->Stats(hero->MyCharacterPlaystyle()).data;
  const std::string prefix =
      StatsManager::Key(Core::Character::IDifficultyService::SelectedOrNormal(stats).difficulty) +
      StatsManager::CHARACTERS;
  // The hero's record as a store holds it (one hero, one record).
  auto jumpsIn = [&](const Porting::SaveManager& s) {
    const auto keys = s.GetKeys(prefix, StatsManager::StatsPerCharacter::DATA);
    // Returning -1 keeps a missing or ambiguous record apart from a hero with 0 jumps.
    if (keys.size() != 1) return -1;
    StatsManager::StatsPerCharacter r;
    // Load takes the record's own prefix, so the suffix is cut off the found key: 30 characters
    // with a suffix of 5 leave the first 25.
    r.Load(s, keys[0].substr(0, keys[0].size() - std::string(StatsManager::StatsPerCharacter::DATA).size()));
    return r.data.jumps;
  };
  auto jumpsOnDisk = [&] {
    // Lets writes already asked for reach the file before it is read. It must not ask for a save
    // itself, or the check that the periodic copy stays off the disk would fail.
    store->Flush();
    std::ifstream in(Engine::DataFolder::Path() + "/data.sav", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string error;
    auto value = Porting::SaveStream::Read(bytes, error);
    // No readable save counts as -1, which is below any real jump count, so the check after the
    // periodic copy also holds when nothing has been written yet.
    if (!value) return -1;
    // The file is unpacked into a separate manager, which leaves the live store's data as it is.
    Porting::SaveManager disk(nullptr);
    disk.data = std::move(*value);
    return jumpsIn(disk);
  };

  tw.StepSeconds(1);  // spawned and in play
  Tap(pad, "buttonEast");  // the pad's jump
  tw.StepSeconds(1.1);
  ASSERT_GE(record.jumps, 1);
  EXPECT_EQ(jumpsIn(*store), record.jumps) << "copied to the store within a second";
  EXPECT_LT(jumpsOnDisk(), record.jumps) << "the periodic copy does not write the file";

  // A long period from the next wait on: the jump after it stays out of the store until the change.
  stats->autoSavePeriod = 1000;
  // The wait already running still ends after its old one-second period and copies once more. The
  // next jump has to come after that, or it would be copied too.
  tw.StepSeconds(1.1);
  Tap(pad, "buttonEast");
  tw.StepSeconds(1.1);
  const int jumps = record.jumps;
  // Exactly one behind: the second jump was counted in the record but has not been copied.
  ASSERT_EQ(jumpsIn(*store), jumps - 1);

  const std::string list = Core::StageChangeRegistry::Instance()->BeforeStageChange.DumpText();
  const size_t at = list.find(" order 1000(");
  ASSERT_NE(at, std::string::npos) << list;
  // Cuts out the text from this order's entry up to the next one, so a ForceSave listed under
  // another order does not count. If this is the last entry, the cut runs to the end of the text.
  EXPECT_NE(list.substr(at, list.find(" order ", at + 1) - at).find("(ForceSave/"), std::string::npos) << list;
  // The stage restarts: the before-stage-change list runs as the loading starts.
  gm->OnLevelCompleted(gm->CurrentStage(), true, false);
  // Polled, because the list runs when loading starts and not within the call above.
  EXPECT_TRUE(tw.StepUntil([&] { return jumpsIn(*store) == jumps; }, 600));
  EXPECT_EQ(jumpsOnDisk(), jumps) << "and written to the file";
}

TEST_F(StagePlay, CounterWritesDuringAStageWaitForTheNextSceneChangeOnce) {
  auto* loading = Core::LoadingManager::Instance();
  ASSERT_TRUE(loading);
  AchievementManager& m = *world().FindObjectOfType<AchievementManager>();
  Porting::SaveManager* store = Porting::GameServices::SaveManager;
  // Others may be listening already, so the test compares against this count and not against zero.
  const size_t before = loading->OnLoadingStart().ListenerCount();
  m.TrySetStat("Kill_Count", 5);
  // The second write replaces the value, 5 by 6, but must not add a second listener.
  m.TrySetStat("Kill_Count", 6);
  EXPECT_EQ(loading->OnLoadingStart().ListenerCount(), before + 1) << "the store's write is put on once";
  EXPECT_EQ(store->Get<int32_t>("STATS_Kill_Count", -1), 6);
  // The count alone does not tell who was added; this matches the store and its Save method.
  EXPECT_TRUE(loading->OnLoadingStart().code.Contains(
      Engine::Callback<>(store, &Porting::SaveManager::Save, "Save")));
}

}  // namespace
