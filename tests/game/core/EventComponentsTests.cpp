#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/routines/Waits.h"
#include "engine/testing/PhysicsScenes.h"
#include "engine/testing/TestWorld.h"
#include "game/core/MonoExtensions.h"
#include "game/core/events/LifecycleEventComponents.h"
#include "game/core/events/SmallEventComponents.h"

using Engine::Testing::TestWorld;

namespace {
Engine::Callback<> Push(std::vector<std::string>& log, std::string what) {
  return Engine::Callback<>::Lambda(&log, [&log, what] { log.push_back(what); });
}

struct FakeGraphic : Engine::Component, Core::Universal::IColorGraphic {
  bool on = false;
  Engine::Color color;
  std::vector<float> alphas;
  void SetGraphicEnabled(bool e) override { on = e; }
  void SetGraphicColor(Engine::Color c) override {
    color = c;
    alphas.push_back(c.a);
  }
};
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
  EXPECT_EQ(tw->Find("debugOnly"), nullptr);
}

TEST(EventComponents, InputDeviceChangedMapsEveryControllerType) {
  TestWorld tw;
  using T = Core::ControllerType;
  Core::ControllerTypeSource::Current() = T::Mobile;
  std::vector<std::string> log;
  auto* go = tw.Create("hint");
  go->SetActive(false);
  auto* c = go->AddComponent<OnInputDeviceChanged>();
  c->OnKeyboard += Push(log, "kb");
  c->OnPad += Push(log, "pad");
  go->SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"pad"}));  // checks the current type on enable
  log.clear();
  for (T t : {T::None, T::Keyboard, T::Xbox, T::PS4, T::PS5, T::Switch, T::SteamDeck, T::SwitchSingle, T::Mobile})
    Core::ControllerTypeSource::Set(t);
  EXPECT_EQ(log, (std::vector<std::string>{"kb", "kb", "pad", "pad", "pad", "pad", "pad", "pad", "pad"}));
  go->SetActive(false);
  log.clear();
  Core::ControllerTypeSource::Set(T::Keyboard);
  EXPECT_TRUE(log.empty());
}

TEST(EventComponents, TriggerEventFiltersLayersAndOptionallyDisables) {
  // A trigger zone listening for layer 7; a body box on layer 3, then on 7, walks into it.
  for (bool disable : {true, false}) {
    SCOPED_TRACE(disable);
    TestWorld tw{0.02};  // one fixed step per frame
    auto* zone = Engine::Testing::MakeTriggerBox(tw.world(), "Zone", {0, 1, 0}, {1, 1, 1}, 6);
    auto* t = zone->gameObject()->AddComponent<Core::Universal::OnTriggerEnterEvent>();
    t->layer = 1u << 7;
    t->disableAfterInvoked = disable;
    int raised = 0;
    t->onTriggerEnter += Engine::Callback<>::Lambda(nullptr, [&] { ++raised; });
    auto* body = Engine::Testing::MakeTriggerBox(tw.world(), "Body", {5, 1, 0}, {1, 1, 1}, 3);
    auto walkIn = [&] {
      body->transform()->SetPosition({5, 1, 0});
      tw.Step(2);
      body->transform()->SetPosition({0.2f, 1, 0});
      tw.Step(2);
    };
    walkIn();
    EXPECT_EQ(raised, 0) << "layer 3 is not listened to";
    body->gameObject()->SetLayer(7);
    walkIn();
    walkIn();
    EXPECT_EQ(raised, disable ? 1 : 2);
    EXPECT_EQ(zone->gameObject()->activeSelf(), !disable);
  }
}

TEST(EventComponents, SignalEmitterCallsReceiversInListOrder) {
  TestWorld tw;
  std::vector<std::string> log;
  auto* emitter = tw.Create("emitter")->AddComponent<Core::Universal::SignalEmitter>();
  for (std::string n : {"second", "first"}) {
    auto* r = tw.Create(n)->AddComponent<Receiver>();
    r->log = &log;
    r->name = n;
    emitter->signalReceivers.push_back(r);
  }
  emitter->signalReceivers.push_back(nullptr);
  emitter->EmitSignal();
  EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
}

TEST(EventComponents, GraphicSwapperFadesSecondInOverDurationAfterDelay) {
  TestWorld tw(0.1);
  auto* main = tw.Create("main")->AddComponent<FakeGraphic>();
  auto* second = tw.Create("second")->AddComponent<FakeGraphic>();
  auto* s = tw.Create("swapper")->AddComponent<Core::Universal::GraphicSwapper>();
  s->mainRenderer = main;
  s->secondRenderer = second;
  s->delay = 0.5f;
  s->animationDuration = 1.0f;
  tw.Step();
  s->Signal();
  tw.Step(3);
  EXPECT_FALSE(second->on);  // still waiting out the delay
  tw.Step(4);
  EXPECT_TRUE(main->on);
  EXPECT_TRUE(second->on);
  EXPECT_GT(second->color.a, 0.0f);
  EXPECT_LT(second->color.a, 1.0f);
  tw.Step(15);
  EXPECT_FALSE(main->on);
  EXPECT_FLOAT_EQ(second->color.a, 1.0f);
  EXPECT_FLOAT_EQ(second->alphas.front(), 0.0f);
  EXPECT_TRUE(std::is_sorted(second->alphas.begin(), second->alphas.end()));
}

TEST(EventComponents, TimerFormatsTwoSignificantDigits) {
  struct Case {
    double t;
    const char* text;
  } cases[] = {{0.05, "50ms"}, {2.5, "2.5s"}, {0.1, "1e+02ms"}, {0.1234, "0.12s"}, {0.0012, "1.2ms"}};
  for (auto& c : cases) {
    std::string expected = c.text;
    for (auto& ch : expected)
      if (ch == 'e') ch = 'E';
    EXPECT_EQ(Timer::GetTime(c.t), expected) << c.t;
  }
  Timer timer("scope");
  timer.Checkpoint("x");
  timer.Dispose();
}

TEST(UniqueRoutine, RestartsInsteadOfRunningTwo) {
  TestWorld tw;
  auto* host = tw.Create("host")->AddComponent<BasicEvents>();
  Engine::RoutineHandle handle;
  std::vector<int> ends;
  auto timed = [&](int id) -> Engine::Routine {
    co_await Engine::WaitForSeconds(0.1);
    ends.push_back(id);
  };
  MonoExtensions::PlayUniqueCoroutine(host, handle, timed(1));
  EXPECT_TRUE(handle.IsRunning());
  auto firstHandle = handle;
  tw.Step(2);
  MonoExtensions::PlayUniqueCoroutine(host, handle, timed(2));
  EXPECT_FALSE(firstHandle.IsRunning());
  EXPECT_NE(handle, firstHandle);
  tw.Step(20);
  EXPECT_EQ(ends, (std::vector<int>{2}));
}
