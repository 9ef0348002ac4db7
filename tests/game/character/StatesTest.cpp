/*
 * Checks how animation records drive a unit's logic states through its state table, and how the
 * small move and attack value types compare. A record reports its entry, the table finds the logic
 * state registered for that layer and name, and the old state hears its exit before the new one
 * hears its entry. Recording states write each hook into one log, which the tests compare as a
 * whole, so a missing, extra or misplaced call fails. No test steps the world: entries and frame
 * hooks are called by hand.
 */
#include <gtest/gtest.h>

#include "game/character/CharacterBehaviour.h"
#include "tests/game/character/CharacterFixtures.h"

using namespace CharacterTesting;

namespace {

// Records the hooks it hears, in order.
struct RecordingState : CharacterAnimationState {
  // Borrowed from the fixture and shared by its states, so the entries of different states keep
  // their true order.
  std::vector<std::string>* log;
  int layer;
  RecordingState(IUnit* u, std::vector<std::string> names, std::vector<std::string>* l, int layer_ = 0)
      : CharacterAnimationState(u, std::move(names)), log(l), layer(layer_) {}
  int AnimatorLayer() const override { return layer; }
  void OnStateEnter(bool rep) override {
    CharacterAnimationState::OnStateEnter(rep);
    // Writes the first registered name, not the name that was entered: a state registered as
    // Attack and Attack2 logs Attack for both.
    log->push_back(stateName[0] + (rep ? ".enter(again)" : ".enter"));
  }
  void OnStateExit(bool rep) override { log->push_back(stateName[0] + (rep ? ".exit(again)" : ".exit")); }
  void OnStateUpdate() override { log->push_back(stateName[0] + ".update"); }
  void OnBeforeParseParametersToController() override { log->push_back(stateName[0] + ".before"); }
  void OnDestroy() override { log->push_back(stateName[0] + ".destroy"); }
};

struct StatesTest : ::testing::Test {
  CharacterWorld w;
  // Members are initialised in the order they are declared, so the world must come before the unit
  // and the unit before the reference to its table.
  FakeUnit* unit = w.MakeCharacter("Hero").first;
  std::vector<std::string> log;
  StateTable& table = unit->table;
};

TEST_F(StatesTest, EntryReportsSwapLogicStatesExitFirst) {
  table.AddState(std::make_shared<RecordingState>(unit, std::vector<std::string>{"Idle"}, &log));
  table.AddState(std::make_shared<RecordingState>(unit, std::vector<std::string>{"Attack", "Attack2"}, &log));
  RunningAnimOptimize idle("Idle"), attack("Attack"), attack2("Attack2"), unknown("Unregistered");

  idle.OnStateEnter(unit, 0);
  EXPECT_EQ(idle.context, unit) << "found on first entry";
  attack.OnStateEnter(unit, 0);
  table.LastAttackWasSuccesful = true;
  // The same record entered again counts as a repeat: the state hears exit and enter with the
  // repeat flag, and the success flag survives.
  attack.OnStateEnter(unit, 0);  // a transition to itself
  EXPECT_TRUE(table.LastAttackWasSuccesful) << "a repeated entry keeps the flag";
  // Another record of the same logic state is a fresh entry, not a repeat. The hooks run without
  // the repeat mark and the success flag is reset.
  attack2.OnStateEnter(unit, 0);  // same logic state, other name
  EXPECT_FALSE(table.LastAttackWasSuccesful);
  // With no logic state to enter, the old one still gets its exit, which is why the log ends with
  // Attack.exit.
  unknown.OnStateEnter(unit, 0);
  EXPECT_EQ(table.CurrentRecord(0), &unknown) << "a record without logic still becomes current";
  EXPECT_EQ(log, (std::vector<std::string>{"Idle.enter", "Idle.exit", "Attack.enter", "Attack.exit(again)",
                                           "Attack.enter(again)", "Attack.exit", "Attack.enter", "Attack.exit"}));
}

TEST_F(StatesTest, FrameHooksRunPerLayerAndDestroyReachesLayerZeroOnly) {
  table.AddState(std::make_shared<RecordingState>(unit, std::vector<std::string>{"Walk"}, &log, 0));
  table.AddState(std::make_shared<RecordingState>(unit, std::vector<std::string>{"Aura"}, &log, 1));
  RunningAnimOptimize walk("Walk"), aura("Aura");
  walk.OnStateEnter(unit, 0);
  aura.OnStateEnter(unit, 1);
  // Drops the two entry lines so that only the frame hooks and the destroy call are compared.
  log.clear();
  table.BeforeParseParameters();
  table.Update();
  table.Destroy();
  EXPECT_EQ(log, (std::vector<std::string>{"Walk.before", "Aura.before", "Walk.update", "Aura.update", "Walk.destroy"}));
  // Destroy does not empty layer 1: its state is still current and still knows the record that
  // entered it.
  auto* aState = table.CurrentState(1);
  ASSERT_NE(aState, nullptr);
  EXPECT_EQ(aState->CurrentStateData(), &aura);
}

TEST_F(StatesTest, DuplicateNamesNeedReplace) {
  EXPECT_TRUE(table.AddState(std::make_shared<RecordingState>(unit, std::vector<std::string>{"Hit"}, &log)));
  // The free name comes before the taken one, so a table that registered names while checking them
  // would leave Fall behind after the refusal.
  auto second = std::make_shared<RecordingState>(unit, std::vector<std::string>{"Fall", "Hit"}, &log);
  try {
    table.AddState(second);
    ADD_FAILURE() << "a duplicate name is an error for the behaviour's Init";
  } catch (const DuplicateStateName& e) {
    EXPECT_NE(std::string(e.what()).find("An item with the same key has already been added"), std::string::npos);
  }
  EXPECT_EQ(table.GetState(0, StringToHash("Fall")), nullptr) << "a refused state registers none of its names";
  // The refused object can be offered again. With replace it takes over Hit from the first state.
  EXPECT_TRUE(table.AddState(second, /*replace*/ true));
  EXPECT_EQ(table.GetState(0, StringToHash("Hit")), second.get());
  EXPECT_EQ(table.GetState(1, StringToHash("Hit")), nullptr) << "layers are separate tables";
}

TEST_F(StatesTest, RecordsAndSmallTypes) {
  RunningAnimOptimize r;
  EXPECT_FALSE(r.CanDoAction(MoveType::A)) << "no exits, no action";
  r.exits = {MoveType::A, MoveType::Jump};
  EXPECT_TRUE(r.CanDoAction(MoveType::Jump));
  EXPECT_EQ(r.BlockAnyState, -1);
  // An empty name is filled even without force; once a name is there, only a forced call changes
  // it, and the hash changes along with it.
  r.SetFakeNameAndHash("Idle", false);
  EXPECT_EQ(r.stateName, "Idle");
  r.SetFakeNameAndHash("Run", false);
  EXPECT_EQ(r.stateName, "Idle") << "kept unless forced";
  r.SetFakeNameAndHash("Run", true);
  EXPECT_EQ(r.nameHash, StringToHash("Run"));

  StunSource stun;
  stun.chargeTimeUntilBecomesDizzy = 2;
  EXPECT_FALSE(stun.IsDizzy(2)) << "exactly the limit is not dizzy";
  EXPECT_TRUE(stun.IsDizzy(2.01f));

  ChargeBoolAccessor charge;
  // A charge matches on the move and on the kind of value. A released A passes although the stored
  // value is pressed, while a vector for the same A does not.
  charge.moveValue = MoveBoolValue(MoveType::A, true);
  MoveBoolValue released(MoveType::A, false);
  MoveVectorValue vector(MoveType::A, {1, 0});
  EXPECT_TRUE(charge.IsValid(&released)) << "pressed or released does not matter";
  EXPECT_FALSE(charge.IsValid(&vector));
  EXPECT_FALSE(charge.IsValid(nullptr));

  SimpleIAttack toss(12, 0);
  EXPECT_EQ(toss.Damage(), 12);
  EXPECT_EQ(toss.DamageDelay(), 0);
}

TEST_F(StatesTest, MoveValuesCompareExactly) {
  // Near 0.5 neighbouring floats lie about 6e-8 apart, so adding 1e-7 gives a different number
  // that even a tiny tolerance would accept as equal.
  MoveVectorValue a(MoveType::Direction, {0.5f, 0}), b(MoveType::Direction, {0.5f + 1e-7f, 0});
  EXPECT_FALSE(a.Equals(b)) << "no tolerance";
  EXPECT_TRUE(a.Equals(MoveVectorValue(MoveType::Direction, {0.5f, 0})));
  EXPECT_FALSE(a.Equals(MoveVectorValue(MoveType::Jump, {0.5f, 0})));
  EXPECT_TRUE(a.HasSameMoveType(MoveBoolValue(MoveType::Direction, true)));
  EXPECT_FALSE(MoveBoolValue(MoveType::A, true).Equals(MoveBoolValue(MoveType::A, false)));
  EXPECT_EQ(MoveBoolValue(MoveType::A, true).ToString(), "(A, True)");

  auto v = MakeMove(MoveType::B, true);
  // The first two instances share one value object; the third holds an equal value in an object of
  // its own, which separates identity from equality.
  MoveInstance one(1, v), two(1, v), other(1, MakeMove(MoveType::B, true));
  EXPECT_TRUE(one == two) << "the same value object";
  EXPECT_FALSE(one == other) << "== is identity";
  EXPECT_TRUE(one.Equals(other)) << "Equals is value and time";
}

}  // namespace
