/*
 * Runs the small event components in test worlds and reads a log or counter to see what they
 * raised and in what order. The lifecycle, input, trigger and signal tests subscribe callbacks or
 * receivers, then drive the component by activating, stepping or moving objects. Event order
 * matters in most of them, so the logs are compared whole. The timer format and the restarting of
 * a unique routine are checked as well.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/routines/Waits.h"
#include "engine/testing/PhysicsScenes.h"
#include "engine/testing/TestWorld.h"
#include "game/core/MonoExtensions.h"
#include "game/core/events/LifecycleEventComponents.h"
#include "game/core/events/SmallEventComponents.h"

using Engine::Testing::TestWorld;

namespace {
// The callback keeps a reference to the log and uses its address as owner, so the log must outlive
// the component. The text is copied into it.
Engine::Callback<> Push(std::vector<std::string>& log, std::string what) {
  return Engine::Callback<>::Lambda(&log, [&log, what] { log.push_back(what); });
}

struct Receiver : Engine::Component, Core::Universal::ISignalReceiver {
  std::vector<std::string>* log = nullptr;
  std::string name;
  void Signal() override { log->push_back(name); }
};
}  // namespace

TEST(EventComponents, BasicEventsRaiseEachMomentInEngineOrder) {
  TestWorld tw;
  std::vector<std::string> log;
  auto* go = tw.Create("watched");
  // The object is inactive while the component is added, which holds back its awake and enable
  // events until the listeners are in place.
  go->SetActive(false);
  auto* e = go->AddComponent<BasicEvents>();
  e->OnAwake += Push(log, "awake");
  e->OnAwakeUV += Push(log, "awakeUV");
  e->OnEnableAction += Push(log, "enable");
  e->OnStart += Push(log, "start");
  e->OnDisableAction += Push(log, "disable");
  e->OnDestroyAction += Push(log, "destroy");
  e->OnDestroyedUV += Push(log, "destroyUV");
  go->SetActive(true);
  tw.Step();
  go->SetActive(false);
  // The object is already inactive, so its disable event came from the line above and this adds
  // just the two destroy events.
  tw->Destroy(go);
  tw.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"awake", "awakeUV", "enable", "start", "disable", "destroy", "destroyUV"}));
}

TEST(EventComponents, DestroyOnStartAndDestroyIfNotDebugRemoveTheirObjects) {
  TestWorld tw;
  tw.Create("onStart")->AddComponent<DestroyOnStart>();
  tw.Create("debugOnly")->AddComponent<Core::Universal::DestroyIfNotDebug>();
  tw.Step(2);
  EXPECT_EQ(tw->Find("onStart"), nullptr);
  // The test world does not count as a debug run for this component, so its object goes.
  EXPECT_EQ(tw->Find("debugOnly"), nullptr);
}

TEST(EventComponents, InputDeviceChangedMapsEveryControllerType) {
  TestWorld tw;
  using T = Core::ControllerType;
  // Sets the type before the component exists; the pad entry logged on enabling comes from this
  // value and not from a change.
  Core::ControllerTypeSource::Set(T::Mobile);
  std::vector<std::string> log;
  auto* go = tw.Create("hint");
  go->SetActive(false);
  auto* c = go->AddComponent<OnInputDeviceChanged>();
  c->OnKeyboard += Push(log, "kb");
  c->OnPad += Push(log, "pad");
  go->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"pad"}));  // checks the current type on enable
  log.clear();
  // The kinds by their numbers, as the icon handler and the stored settings give them.
  for (int n = 0; n <= 8; ++n) Core::ControllerTypeSource::Set(static_cast<T>(n));
  // One entry per number from 0 to 8: 0 and 5 call the keyboard event, the other seven the pad
  // event.
  EXPECT_EQ(log, (std::vector<std::string>{"kb", "pad", "pad", "pad", "pad", "kb", "pad", "pad", "pad"}));
  go->SetActive(false);
  log.clear();
  Core::ControllerTypeSource::Set(T::Keyboard);
  EXPECT_TRUE(log.empty());
}

// Each world hears only its own controller changes, and keeps its own last type.
TEST(EventComponents, InputDeviceChangesStayInTheirWorld) {
  using T = Core::ControllerType;
  TestWorld a, b;
  std::vector<std::string> log;
  auto hint = [&log](TestWorld& tw, const std::string& name) {
    auto* go = tw.Create(name);
    go->SetActive(false);
    auto* c = go->AddComponent<OnInputDeviceChanged>();
    c->checkCurrentOnEnable = false;
    c->OnKeyboard += Push(log, name + " kb");
    c->OnPad += Push(log, name + " pad");
    go->SetActive(true);
    return c;
  };
  auto* inA = hint(a, "a");
  auto* inB = hint(b, "b");
  // The second argument picks the world through a component that lives in it, so the change
  // reaches the hint in that world alone.
  Core::ControllerTypeSource::Set(T::PS5, inA);
  Core::ControllerTypeSource::Set(T::Keyboard, inB);
  EXPECT_EQ(log, (std::vector<std::string>{"a pad", "b kb"}));
  EXPECT_EQ(Core::ControllerTypeSource::Current(inA), T::PS5);
  EXPECT_EQ(Core::ControllerTypeSource::Current(inB), T::Keyboard);
}

// The zone is a real trigger: bodies on other layers pass through unheard; a body on the mask
// raises the event once (and switches the zone off) or on every entry.
TEST(EventComponents, TriggerEventFiresOnARealContactOnTheMaskedLayers) {
  for (bool disable : {true, false}) {
    TestWorld tw(0.02);  // one fixed step per frame
    auto* zone = Engine::Testing::MakeTriggerBox(tw.world(), "Zone", {0, 1, 0}, {1, 1, 1}, 6);
    auto* t = zone->gameObject()->AddComponent<Core::Universal::OnTriggerEnterEvent>();
    // The mask has bit 7 set. Body is on layer 7 and matches; Stranger is on layer 3 and does not.
    t->layer = 1u << 7;
    t->disableAfterInvoked = disable;
    int raised = 0;
    t->onTriggerEnter += Engine::Callback<>::Lambda(nullptr, [&] { ++raised; });
    auto* stranger = Engine::Testing::MakeTriggerBox(tw.world(), "Stranger", {5, 1, 0}, {1, 1, 1}, 3);
    auto* body = Engine::Testing::MakeTriggerBox(tw.world(), "Body", {-5, 1, 0}, {1, 1, 1}, 7);
    tw.Step(2);
    // Overlaps the zone by half a unit, so there is a real contact that the mask has to reject.
    stranger->transform()->SetPosition({0.5f, 1, 0});
    tw.Step(2);
    EXPECT_EQ(raised, 0) << "a contact on a layer outside the mask";
    // Enters and leaves twice. Moving out to x = -5 ends the contact, without which the second
    // move in would not be a new entry.
    for (int entry = 0; entry < 2; ++entry) {
      body->transform()->SetPosition({-0.5f, 1, 0});
      tw.Step(2);
      body->transform()->SetPosition({-5, 1, 0});
      tw.Step(2);
    }
    // With the switch-off set, the first entry deactivates the zone and the second one finds
    // nothing to touch: 1 instead of 2.
    EXPECT_EQ(raised, disable ? 1 : 2);
    EXPECT_EQ(zone->gameObject()->activeSelf(), !disable);
  }
}

TEST(EventComponents, SignalEmitterCallsReceiversInListOrder) {
  TestWorld tw;
  std::vector<std::string> log;
  auto* emitter = tw.Create("emitter")->AddComponent<Core::Universal::SignalEmitter>();
  // The names run against the list order, so sorting by name would show up in the log.
  for (std::string n : {"second", "first"}) {
    auto* r = tw.Create(n)->AddComponent<Receiver>();
    r->log = &log;
    r->name = n;
    emitter->signalReceivers.push_back(r);
  }
  // An empty slot in the list must be passed over without ending the call badly.
  emitter->signalReceivers.push_back(nullptr);
  emitter->EmitSignal();
  EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
}

TEST(EventComponents, TimerFormatsTwoSignificantDigits) {
  struct Case {
    double t;
    // 0.1 is still shown in milliseconds, and 100 does not fit in two significant digits, so it
    // becomes an exponent. 0.1234 is already shown in seconds, as 0.12.
    const char* text;
  } cases[] = {{0.05, "50ms"}, {2.5, "2.5s"}, {0.1, "1e+02ms"}, {0.1234, "0.12s"}, {0.0012, "1.2ms"}};
  for (auto& c : cases) {
    std::string expected = c.text;
    // The table is written with a small e, while the timer prints a capital E in its exponent.
    for (auto& ch : expected)
      if (ch == 'e') ch = 'E';
    EXPECT_EQ(Timer::GetTime(c.t), expected) << c.t;
  }
}

TEST(UniqueRoutine, RestartsInsteadOfRunningTwo) {
  TestWorld tw;
  auto* host = tw.Create("host")->AddComponent<BasicEvents>();
  Engine::RoutineHandle handle;
  std::vector<int> ends;
  // The routine reads its captures from this lambda after each wait, so the lambda and the list
  // must live until the last step. The id is a parameter and is kept by the routine itself.
  auto timed = [&](int id) -> Engine::Routine {
    co_await Engine::WaitForSeconds(0.1);
    ends.push_back(id);
  };
  MonoExtensions::PlayUniqueCoroutine(host, handle, timed(1));
  EXPECT_TRUE(handle.IsRunning());
  // A copy is needed because the next call replaces the handle it is given, and the old routine
  // could not be checked afterwards.
  auto firstHandle = handle;
  tw.Step(2);
  MonoExtensions::PlayUniqueCoroutine(host, handle, timed(2));
  EXPECT_FALSE(firstHandle.IsRunning());
  EXPECT_NE(handle, firstHandle);
  // Long enough for either routine to finish, so the missing 1 shows that the first was stopped
  // and not merely late.
  tw.Step(20);
  EXPECT_EQ(ends, (std::vector<int>{2}));
}
