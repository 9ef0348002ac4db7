// The stage's own flows reaching the players' slots on Stage1: a removed unit leaving its
// player's input under the manager, a player out of lives, the game over, the level end, the
// keyboard not taking a returning pad's seat, "in play" as the game manager says it, and the
// players' presses keeping the menu's attract intro away.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/time/Time.h"
#include "game/character/Unit.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/Controller.h"
#include "game/combat/DyingHandler.h"
#include "game/combat/GrappleHandler.h"
#include "game/stage/CharacterSpawner.h"
#include "game/stage/StageSO.h"
#include "game/character/CharacterServices.h"
#include "game/progression/DifficultyLevel.h"
#include "game/progression/PointsCounter.h"
#include "game/core/scenes/SceneChangeComponents.h"
#include "game/core/scenes/SceneLoader.h"
#include "game/stage/GameManager.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/Stage.h"
#include "game/stage/StageServices.h"
#include "game/ui/CharacterIndicator.h"
#include "game/ui/WidgetHelpers.h"
#include "engine/ui/Text.h"
#include "tests/game/input/InputFixture.h"

using namespace InputTesting;
using UI::SelectState;

namespace {

/// Pads plugged in the menu, then Stage1: the stage spawns a hero for each of them.
struct StageWithPads : InputRun {
  // Begin fills this in order, and the tests rely on pads[i] belonging to the player in slot i.
  std::vector<Engine::Gamepad*> pads;
  Core::GameManager* gm = nullptr;
  // The pads are plugged in before the stage is loaded, so each already has a player when the
  // heroes are handed out. Every slot from 0 to count - 1 must be in Spawn on return, so the tests
  // can use Hero(i) for those slots straight away. It returns void because the ASSERT macros need
  // that.
  void Begin(int count) {
    Start(Porting::PlatformKind::PC);
    for (int i = 0; i < count; ++i) pads.push_back(scripted().AddGamepad("Pad " + std::to_string(i + 1)));
    tw.Step(1);
    LoadStage("Stage1");
    gm = world().FindObjectOfType<Core::GameManager>();
    ASSERT_TRUE(gm);
    for (int i = 0; i < count; ++i) ASSERT_EQ(State(i), SelectState::Spawn) << "slot " << i;
  }
  // Reads the slot's lasting record through its card. The pointer is followed unchecked, so the
  // card must have a record.
  Core::PlayerSlot& Record(int i) { return *Slot(i)->Card().Slot; }
  // Null once the slot has let its unit go, so a test that needs the same unit later takes a Ref
  // first.
  Core::Character::Unit* Hero(int i) { return Record(i).Unit(); }
  /// The hero of slot `i` dies with its last life; true once the death reached the slot.
  bool KillLastLife(int i) {
    // Lives are put at 1 so that this single death brings the count to 0. The wait watches the
    // record, not the unit, because the death has to run its course before the slot hears of it;
    // after 300 steps without that the result is false.
    Record(i).SetLives(1);
    Hero(i)->QuickKill();
    return tw.StepUntil([&] { return Record(i).Lives() == 0; }, 300);
  }
};

// Takes the place of the real scene load, so that the idle test can see how often the intro would
// start without leaving its scene.
struct CountingLoader : Core::SceneLoader {
  int runs = 0;
  void LoadScenes() override { ++runs; }
};

}  // namespace

// Decommission is called directly on a living hero, so no death or lost life takes part. The input
// starts as a child of the hero and would go down with it unless it is moved back under the
// manager first.
TEST_F(StageWithPads, ARemovedUnitLeavesItsPlayersInputWithTheManager) {
  Begin(1);
  Core::Character::Unit* hero = Hero(0);
  ASSERT_EQ(InputOf(pads[0])->transform()->parent(), hero->transform());
  // A Ref reads null once its object is destroyed, so it can tell whether this very input
  // survived, where a raw pointer could not.
  Engine::Ref<Engine::PlayerInput> input(InputOf(pads[0]));
  auto* dying = dynamic_cast<Core::DyingHandler*>(hero->MyDyingHandler());
  ASSERT_TRUE(dying);
  dying->Decommission();  // the stage takes the unit away
  tw.Step(2);
  ASSERT_TRUE(input.Get()) << "the pad's player is not lost with the unit";
  EXPECT_EQ(input->transform()->parent(), im->transform());
  EXPECT_EQ(InputOf(pads[0]), input.Get()) << "still paired with its pad";
  EXPECT_EQ(LiveInputs(), 1);
}

// Two players are needed here: with slot 0 still in Spawn, the death in slot 1 must end that
// player's run and not the game. The input goes back under the manager with the UI map, ready for
// menus again.
TEST_F(StageWithPads, APlayerOutOfLivesLeavesItsSlotDeadAndKeepsItsInput) {
  Begin(2);
  Engine::Ref<Core::Character::Unit> second(Hero(1));
  // Cleared so that the later check for a missing game over line covers just what follows the
  // death.
  Engine::Log::Clear();
  ASSERT_TRUE(KillLastLife(1));
  tw.Step(2);
  EXPECT_EQ(State(1), SelectState::Dead);
  EXPECT_FALSE(second.Get()) << "the unit is decommissioned";
  Engine::PlayerInput* input = InputOf(pads[1]);
  ASSERT_TRUE(input) << "the player stays with its pad";
  EXPECT_EQ(input->transform()->parent(), im->transform());
  EXPECT_EQ(Map(input), "UI");
  EXPECT_EQ(State(0), SelectState::Spawn) << "the other player goes on";
  EXPECT_TRUE(UI::SlotManager::CanContinueGame(world()));
  EXPECT_FALSE(Engine::Testing::TestWorld::LogContains("GameManager: game over"));
}

// KillLastLife changes the current lives to 1 and then 0, while the stage-start snapshot stays at
// 3. If the game over took a new snapshot, the lost stage's zero would replace it.
TEST_F(StageWithPads, AtGameOverTheStageStartSnapshotSurvivesAndEveryPlayerLeaves) {
  Begin(1);
  ASSERT_EQ(Record(0).StageLives(), 3);
  // Any amount above zero will do: it makes the final 0 prove a reset and not a counter that never
  // moved.
  Record(0).AddPointsRaw(120);
  Engine::Log::Clear();
  ASSERT_TRUE(KillLastLife(0));
  ASSERT_TRUE(tw.StepUntil([] { return Engine::Testing::TestWorld::LogContains("GameManager: game over"); }, 10));
  EXPECT_EQ(Record(0).StageLives(), 3) << "no snapshot of the lost stage";
  EXPECT_FALSE(UI::SlotManager::SavingBlocked(world())) << "cleared after the before-stage-change list";
  EXPECT_EQ(State(0), SelectState::Dead);
  EXPECT_EQ(Record(0).PointsAmount(), 0) << "the counters start over";
  Engine::PlayerInput* input = InputOf(pads[0]);
  ASSERT_TRUE(input);
  EXPECT_EQ(input->transform()->parent(), im->transform());
  EXPECT_EQ(Map(input), "UI");
  EXPECT_FALSE(UI::SlotManager::CanContinueGame(world()));
}

// The level end is called on the game manager with no stage data, so no section has to be played.
// Each slot logs its own closing, which lets the test tell the two occupied slots from the free
// one.
TEST_F(StageWithPads, TheWonLevelsEndClosesEveryOccupiedSlotsLevel) {
  Begin(2);
  Engine::Log::Clear();
  gm->OnLevelCompleted(std::shared_ptr<Core::Stages::StageSO>{}, false, true);
  tw.Step(1);
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("Slot 0: level completed"));
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("Slot 1: level completed"));
  EXPECT_FALSE(Engine::Testing::TestWorld::LogContains("Slot 2: level completed")) << "a free slot adds nothing";
  EXPECT_TRUE(UI::SlotManager::IsWaiting(world())) << "the players wait for the next stage";
}

TEST_F(StageWithPads, TheKeyboardPressedBeforeASeatFreedDoesNotTakeTheReturningPadsSeat) {
  // All four seats are taken, so the keyboard has nowhere to go until a pad is pulled.
  Begin(4);
  auto* keyboard = scripted().AddKeyboard();
  scripted().Press(keyboard, "space");  // refused: four players
  tw.Step(1);
  scripted().Release(keyboard, "space");
  tw.Step(1);
  EXPECT_EQ(InputOf(keyboard), nullptr);
  Engine::Ref<Core::Character::Unit> hero(Hero(1));
  // Copied before the pad is removed, because the pad plugged in later is matched to its old
  // player by this identity.
  const std::string identity = pads[1]->identity();
  scripted().Remove(pads[1]);
  // Several frames pass with the seat's pad gone, so that a remembered key press would have had
  // time to join.
  tw.Step(5);
  EXPECT_EQ(InputOf(keyboard), nullptr) << "an old press joins nobody";
  EXPECT_EQ(State(1), SelectState::WaitingForConnect);

  auto* back = scripted().PlugGamepadBack(identity, "Pad 2");
  tw.Step(1);
  Tap(back, "start");
  EXPECT_EQ(State(1), SelectState::Spawn);
  EXPECT_EQ(Hero(1), hero.Get()) << "the same hero";
  ASSERT_TRUE(InputOf(back));
  EXPECT_EQ(InputOf(back)->transform()->parent(), hero->transform());
  // The returning pad took up its seat without a fifth player being made.
  EXPECT_EQ(LiveInputs(), 4);
}

// Two frames with the keyboard plugged in show that its presence joins nobody; the key press does.
TEST_F(StageWithPads, AKeyPressedNowJoinsTheKeyboardToAFreeSeat) {
  Begin(1);
  auto* keyboard = scripted().AddKeyboard();
  tw.Step(2);
  EXPECT_EQ(InputOf(keyboard), nullptr) << "plugged in, not pressed";
  Tap(keyboard, "space");
  ASSERT_TRUE(InputOf(keyboard));
  EXPECT_EQ(LiveInputs(), 2);
}

// Loads the scene by hand and not through Begin, which returns when the slots have already
// spawned. The frames before play are the ones of interest here, because a manager that judged by
// the stage being present would differ from the game manager there.
TEST_F(StageWithPads, TheManagerIsInPlayExactlyWhenTheGameManagerIs) {
  Start(Porting::PlatformKind::PC);
  pads.push_back(scripted().AddGamepad("Pad 1"));
  tw.Step(1);
  Engine::SceneManager::Of(world()).LoadScene("Stage1", Engine::LoadSceneMode::Additive);
  tw.Step(1);
  Engine::Scene* s = world().GetSceneByName("Stage1");
  ASSERT_TRUE(s);
  // The scene is looked up a frame after the additive load and then made active by hand, since the
  // menu scene is still loaded beside it.
  world().SetActiveScene(s);
  gm = world().FindObjectOfType<Core::GameManager>();
  ASSERT_TRUE(gm);
  // Counts the frames in which spawner, stage and stage data were all there while play had not
  // begun. Above zero, it proves that the comparison in the loop really met that state.
  int preparedNotInPlay = 0;
  ASSERT_TRUE(tw.StepUntil(
      [&] {
        EXPECT_EQ(im->IsInPlay(), gm->InPlay);
        auto* stage = world().FindObjectOfType<Core::Stages::Stage>();
        if (gm->Spawner() && stage && stage->stageSO && !gm->InPlay) ++preparedNotInPlay;
        return gm->InPlay;
      },
      120));
  EXPECT_GT(preparedNotInPlay, 0) << "the stage was prepared a while before play began";
  EXPECT_TRUE(im->IsInPlay());
}

// Four rounds of 5 s make 20 s in all, longer than the 13 s that later start the intro. The zero
// after them therefore comes from the presses restarting the count and not from too short a wait.
TEST_F(StageWithPads, PlayersPressingInTheMenuKeepTheAttractIntroAway) {
  Start(Porting::PlatformKind::PC);
  auto* pad = scripted().AddGamepad("Pad 1");
  tw.Step(1);
  Engine::GameObject* page = tw.Create("MainPage");
  auto* loader = tw.Create("IntroLoader")->AddComponent<CountingLoader>();
  auto* idle = tw.Create("Idle")->AddComponent<IntroIdleLoader>();
  idle->introSceneLoader = Engine::Ref<Core::SceneLoader>(loader);
  // The idle loader is tied to this object, which stays active for the whole test, so the presses
  // are what holds the intro back.
  idle->requiredActiveObj = {Engine::Ref<Engine::GameObject>(page)};
  for (int i = 0; i < 4; ++i) {
    tw.StepSeconds(5);
    Tap(pad, "dpad/down");
  }
  EXPECT_EQ(loader->runs, 0) << "a press every 5 s restarts the count";
  tw.StepSeconds(13);
  EXPECT_EQ(loader->runs, 1) << "idle long enough, the intro plays";
}

TEST_F(StageWithPads, ARespawnOnAStageThatHidesTheWaitHidesItAfterItsDelay) {
  Begin(1);
  auto* stage = world().FindObjectOfType<Core::Stages::Stage>();
  ASSERT_TRUE(stage && stage->stageSO);
  stage->stageSO->instantHideWait = true;  // this world's copy of the stage data
  // Brings the slots into the waiting state, without which there would be nothing for the respawn
  // to hide.
  gm->StartBossIntro();
  ASSERT_TRUE(UI::SlotManager::IsWaiting(world()));
  gm->RespawnPlayer(Hero(0));
  tw.StepSeconds(1.5);
  EXPECT_TRUE(UI::SlotManager::IsWaiting(world())) << "still within the delay";
  tw.StepSeconds(0.5);
  EXPECT_FALSE(UI::SlotManager::IsWaiting(world()));
}

namespace {
// Null when the unit has no grapple handler, so callers check it before use.
Core::GrappleHandler* Hands(Core::Character::Unit* u) { return u->GetComponentInChildren<Core::GrappleHandler>(true); }

/// Stands in for the game modifiers, which are not built yet.
class NoContinuesModifier : public Engine::Component, public Core::IMutatorSystem {
 public:
  // Lets a test lift the rule while the component stays registered.
  bool on = true;
  bool CustomLives() const override { return false; }
  int NumberOfLives() const override { return 3; }
  bool NoContinues() const override { return on; }
  // Being registered exactly while enabled keeps the services from holding a pointer to a
  // component that is gone.
  void OnEnable() override { world()->services().Provide<Core::IMutatorSystem>(this); }
  void OnDisable() override { world()->services().Withdraw<Core::IMutatorSystem>(this); }
};
}  // namespace

// Puts the hero in every state that could keep it from being placed: held, parented to another
// object, blocked and off the player list. One Respawn of its slot has to undo all four, and the
// hero is the same unit throughout.
TEST_F(StageWithPads, TheSlotsSpawnFreesItsHeldCarriedHeroAndPlacesItAgainThroughTheGameManager) {
  Begin(2);
  Core::Character::Unit* hero = Hero(0);
  Core::Character::Unit* other = Hero(1);
  const Engine::Vector3 start = hero->transform()->position();
  // The other hero holds it, a carrier takes it far off, something blocks it, it left the list.
  ASSERT_TRUE(Hands(hero) && Hands(other));
  // The target is set first, because GrappleEnemy takes no unit of its own.
  Hands(other)->SetEnemyToGrapple(Hands(hero));
  Hands(other)->GrappleEnemy(5, true, Core::GrappleAnimationVariant::Variant1, true);
  tw.Step(2);
  ASSERT_TRUE(Hands(hero)->IsGrappled());
  Engine::GameObject* carrier = tw.Create("Carrier");
  hero->transform()->SetParent(carrier->transform(), true);
  // The hero moves along as a child of the carrier. The 30 units are far beyond the tolerance of 3
  // checked at the end, so a hero left where it was would fail.
  carrier->transform()->SetPosition(carrier->transform()->position() + Engine::Vector3{30, 0, 0});
  auto* ctr = hero->GetComponent<Core::Character::Controller>();
  ASSERT_TRUE(ctr);
  // The carrier is the named blocker, and nothing in the test unblocks it; the count of 0 must
  // come from the respawn.
  ctr->SetControllerBlocked(carrier, Core::Character::Controller::BlockMode::StartBlock);
  gm->Spawner()->RemovePlayer(hero);
  ASSERT_EQ(gm->Players().size(), 1u);

  Slot(0)->Respawn();  // the slot's stage-play spawn
  tw.Step(2);
  EXPECT_FALSE(Hands(hero)->IsGrappled()) << "freed from the grab";
  EXPECT_EQ(hero->transform()->parent(), nullptr) << "detached from the carrier";
  EXPECT_EQ(ctr->BlockerCount(), 0u);
  EXPECT_EQ(gm->Players().size(), 2u) << "back in the player list";
  EXPECT_LT(std::abs(hero->transform()->position().x - start.x), 3.f) << "at the player start again";
  EXPECT_EQ(State(0), SelectState::Spawn);
  EXPECT_EQ(Map(InputOf(pads[0])), "Gameplay");
}

// Hit points are cut to a quarter and the wait text is switched on beforehand, so both checks see
// a change made by the stage start.
TEST_F(StageWithPads, AtStageStartASlotWithItsHeroIsReadyWithFreshStats) {
  Begin(1);
  auto* stats = Hero(0)->MyStats();
  ASSERT_TRUE(stats);
  const float full = stats->hp;
  stats->SetHP(full / 4, true, false);
  ASSERT_LT(stats->hp, full);
  Slot(0)->waitText->SetActive(true);
  Core::StageChangeRegistry::Instance()->OnStageStartedInvoke();  // as the stage intro ends
  EXPECT_EQ(State(0), SelectState::Ready);
  EXPECT_FLOAT_EQ(stats->hp, full);
  EXPECT_FALSE(Slot(0)->waitText->activeSelf());
}

// Slot 1's hero stands and never dies, so counting living heroes would keep the game going. The
// game over has to come from the card states, where slot 0 was the last one in Spawn.
TEST_F(StageWithPads, TheGameOverReadsTheSlotsCards) {
  Begin(2);
  // Slot 1's player lost its pad: the hero stands but its card no longer plays.
  scripted().Remove(pads[1]);
  tw.Step(2);
  ASSERT_EQ(State(1), SelectState::WaitingForConnect);
  ASSERT_TRUE(Hero(1));
  const auto cards = gm->Cards();
  // Free slots have cards too, so the index of a card is the index of its slot.
  ASSERT_EQ(cards.size(), 4u);
  EXPECT_EQ(cards[0].state, Core::SlotCardState::Spawn);
  EXPECT_EQ(cards[1].state, Core::SlotCardState::WaitingForConnect);
  EXPECT_EQ(cards[2].state, Core::SlotCardState::Inactive);
  Engine::Log::Clear();
  ASSERT_TRUE(KillLastLife(0));
  EXPECT_TRUE(tw.StepUntil([] { return Engine::Testing::TestWorld::LogContains("GameManager: game over"); }, 10))
      << "no card in Spawn has a life left";
}

TEST_F(StageWithPads, TheWonLevelsEndGivesEveryOccupiedSlotItsTimeBonus) {
  Begin(2);
  // The free slots get the same curves, so that slot 2's zero is due to being free and not to a
  // missing curve. Constant curves make the result independent of the time played.
  for (int i = 0; i < 4; ++i) {
    auto* counter = Slot(i)->Card().Slot->Points();
    counter->TimeFractionToPointsMultiplier = Engine::AnimationCurve::Constant(0, 10, 0.5f);
    // The curve would give 333 for any average from 0 to 1, so the logged bonus of 0 shows that a
    // player without moves is not put through it.
    counter->StyleAverageToBonus = Engine::AnimationCurve::Constant(0, 1, 333.f);
  }
  auto* difficulty = world().services().Get<Core::Character::IDifficultyService>();
  const float multiplier = difficulty ? difficulty->SelectedDifficultyLevel().ScoreMultiplier() : 1.f;
  // Half of 10000 is 5000 before the difficulty's multiplier; with a multiplier of 1 the bonus is
  // 5000. Slot 0 then ends at 5120, which shows that the bonus is added to earlier points.
  const int bonus = Core::PointsCounter::RoundupByTen(0.5f * 10000 * multiplier);
  Record(0).AddPointsRaw(120);
  Engine::Log::Clear();
  gm->OnLevelCompleted(std::shared_ptr<Core::Stages::StageSO>{}, false, true);
  tw.Step(1);
  EXPECT_EQ(Record(0).PointsAmount(), 120 + bonus);
  EXPECT_EQ(Record(1).PointsAmount(), bonus);
  EXPECT_EQ(Slot(2)->Card().Slot->PointsAmount(), 0) << "a free slot adds nothing";
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("Style: sum 0, max 0, avg 0, bonus 0")) << "no move used";
  EXPECT_FALSE(Engine::Testing::TestWorld::LogContains("LevelCompleted before actual finish"));
}

// The same press is tried under a bonus stage, then under a no-continues rule, then under neither.
// The last one counts, which proves that the press works and that the rules stopped the first two.
TEST_F(StageWithPads, WithoutContinuesOrOnABonusStageAnAwaitingPlayerDoesNotStartChoosing) {
  Begin(1);
  auto* pad = scripted().AddGamepad("Pad 2");
  tw.Step(1);
  Engine::PlayerInput* input = InputOf(pad);
  ASSERT_TRUE(input);
  auto* select = input->GetComponent<UI::PlayerSelect>();
  select->ConnectToSlot(Slot(1), false, false);  // holds slot 1, no choice yet
  ASSERT_EQ(State(1), SelectState::Awaiting);
  int selecting = 0;
  Slot(1)->onSelecting += Engine::Callback<>::Lambda(this, [&] { ++selecting; }, "count");

  auto* stage = world().FindObjectOfType<Core::Stages::Stage>();
  stage->stageSO->isBonusLevel = true;  // this world's copy of the stage data
  Tap(pad, "buttonSouth");
  EXPECT_EQ(selecting, 0) << "a bonus stage";
  // Taken back before the modifier comes in, so the next press is stopped by one rule alone.
  stage->stageSO->isBonusLevel = false;
  auto* modifiers = tw.Create("Modifiers")->AddComponent<NoContinuesModifier>();
  Tap(pad, "buttonSouth");
  EXPECT_EQ(selecting, 0) << "no continues";
  modifiers->on = false;
  Tap(pad, "buttonSouth");
  EXPECT_EQ(selecting, 1);
}

TEST_F(StageWithPads, EachHerosMarkerTakesItsSlotsColour) {
  Begin(2);
  // If both slots shared a colour, a marker wearing the wrong slot's colour would pass unnoticed.
  ASSERT_NE(Slot(0)->PlayerColorSo(), Slot(1)->PlayerColorSo());
  for (int i = 0; i < 2; ++i) {
    const auto& colour = Slot(i)->PlayerColorSo();
    ASSERT_TRUE(colour) << "slot " << i;
    EXPECT_EQ(Slot(i)->Card().PlayerColor, colour) << "the card carries its slot's colour";
    auto* marker = dynamic_cast<Core::CharacterIndicator*>(Hero(i)->CharacterIndicator());
    ASSERT_TRUE(marker) << "hero " << i << " wears the player marker";
    EXPECT_EQ(marker->playerColor, colour);
    ASSERT_TRUE(marker->textColor.Get());
    ASSERT_TRUE(colour->PlayerTextMaterial());
    EXPECT_EQ(marker->textColor->fontMaterial, colour->PlayerTextMaterial()) << "the number takes the colour";
    // Players are numbered from 1 and slots from 0.
    EXPECT_EQ(marker->PlayerNumber(), i + 1);
  }
}
