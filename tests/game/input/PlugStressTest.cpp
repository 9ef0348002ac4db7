// Four pads plugged and unplugged 1,000 times at random moments during Stage1, their players
// joining, picking, leaving and coming back: no player-input object is leaked or doubled,
// and a returning pad whose slot still waits gets its own player back.
#include <gtest/gtest.h>

#include <array>
#include <random>
#include <set>

#include "engine/input/InputSystem.h"
#include "game/stage/PlayerSlot.h"
#include "game/stage/StageServices.h"
#include "tests/game/input/InputFixture.h"

using namespace InputTesting;
using UI::SelectState;

namespace {

// Runs a seeded mix of unplugging, replugging, button taps, section ends and idle frames, and
// checks the player objects and slots after each event. A null entry in pads means that pad is
// out, while its identity is kept so that the same pad can be plugged back. waitingSlot carries
// the slot a spawned player held from the unplug to the return, where it decides whether the pad
// is owed its old player.
struct PlugStress : InputRun {
  void SetUp() override {
    Start(Porting::PlatformKind::PC);
    LoadStage("Stage1");
  }
};

}  // namespace

TEST_F(PlugStress, AThousandPlugsLeakNothingAndReturningPadsGetTheirOwnPlayers) {
  // No pause menu: a forced pause nobody can leave would end the run early (the forced
  // pause has its own tests).
  auto* slots = world().services().Get<Core::ISlotManager>();
  // The fixed seed draws the same events in each run, so a failing event number can be reproduced.
  std::mt19937 rng(30);
  std::array<Engine::Gamepad*, 4> pads{};
  std::array<std::string, 4> identity;
  std::array<UI::SlotManager*, 4> waitingSlot{};
  int returns = 0;
  for (int i = 0; i < 4; ++i) {
    pads[i] = scripted().AddGamepad("Pad " + std::to_string(i + 1));
    identity[i] = pads[i]->identity();
  }
  tw.Step(1);

  auto check = [&](int event) {
    int plugged = 0;
    for (int i = 0; i < 4; ++i) {
      if (!pads[i]) continue;
      ++plugged;
      Engine::PlayerInput* p = InputOf(pads[i]);
      ASSERT_TRUE(p) << "event " << event << ": pad " << i << " has no player";
      ASSERT_EQ(p->devices().size(), 1u) << "event " << event;
    }
    ASSERT_EQ(LiveInputs(), plugged) << "event " << event << ": a player-input object leaked or doubled";
    int selects = 0;
    for (Engine::PlayerInput* p : Engine::InputSystem::Of(world()).players())
      selects += p->GetComponent<UI::PlayerSelect>() ? 1 : 0;
    ASSERT_EQ(selects, plugged) << "event " << event;
    // insert reports false for an object already in the set, which means that two cards point at
    // the same player.
    std::set<const Engine::PlayerInput*> held;
    for (UI::SlotManager* s : UI::SlotManager::GetSlots(world())) {
      if (const Engine::PlayerInput* in = s->Card().Input.Get()) {
        ASSERT_TRUE(held.insert(in).second) << "event " << event << ": one object holds two slots";
      }
    }
  };

  for (int event = 0; event < 1000; ++event) {
    const int i = static_cast<int>(rng() % 4);
    // For a plugged pad this gives about 35% unplug, 25% start, 20% south button, 10% section end
    // and 10% idle: 34 unplugs, 35 taps start. A pad that is out ignores the roll.
    const int roll = static_cast<int>(rng() % 100);
    if (!pads[i]) {  // plugged back
      pads[i] = scripted().PlugGamepadBack(identity[i], "Pad " + std::to_string(i + 1));
      tw.Step(1 + static_cast<int>(rng() % 3));
      UI::SlotManager* own = waitingSlot[i];
      // Read before the tap, because a successful return moves the slot out of WaitingForConnect.
      // A slot that left that state while the pad was away owes it nothing.
      const bool stillWaits = own && own->Card().State == SelectState::WaitingForConnect;
      Tap(pads[i], "start");
      if (stillWaits) {
        ++returns;
        ASSERT_EQ(own->Card().Input.Get(), InputOf(pads[i])) << "event " << event << ": pad " << i
                                                             << " did not get its own player back";
      }
      waitingSlot[i] = nullptr;
    } else if (roll < 35) {
      Engine::PlayerInput* p = InputOf(pads[i]);
      UI::SlotManager* held = p ? UI::SlotManager::GetSlot(world(), p) : nullptr;
      // Has to be read before the pad is removed. Only a spawned player's slot is remembered.
      waitingSlot[i] = held && held->Card().State == SelectState::Spawn ? held : nullptr;
      scripted().Remove(pads[i]);
      pads[i] = nullptr;
      tw.Step(1 + static_cast<int>(rng() % 3));
    } else if (roll < 60) {
      Tap(pads[i], "start");
    } else if (roll < 80) {
      Tap(pads[i], "buttonSouth");
    } else if (roll < 90) {
      slots->OnSectionCompleted();
      tw.Step(2);
    } else {
      tw.Step(1 + static_cast<int>(rng() % 20));
    }
    check(event);
    // A fatal assertion in the lambda returns only from the lambda, so the loop must stop itself
    // here.
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(returns, 20) << "the run exercised returning players";
}
