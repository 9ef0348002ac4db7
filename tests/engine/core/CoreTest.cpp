/*
 * Checks the engine's small building blocks one by one: event lists, creation by class name,
 * random numbers, math helpers and calls by method name. The listener and receiver types count
 * their calls, and the tests compare those counts. Only the message test needs a world, because
 * its receiver is a component on an object.
 */
#include <gtest/gtest.h>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Multicast.h"
#include "engine/core/Random.h"
#include "engine/math/Bounds.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Messages.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;

namespace {
// Some of its methods change the event list while that list is being called. They use owner and
// other unchecked, so a test must set these first.
struct Listener {
  int calls = 0;
  Multicast<int>* owner = nullptr;
  Listener* other = nullptr;
  void OnValue(int) { ++calls; }
  void RemoveSelf(int) {
    ++calls;
    // Removal builds a new Callback, so entries have to match by object and method.
    owner->Remove(Callback<int>(this, &Listener::RemoveSelf));
  }
  void RemoveOther(int) {
    ++calls;
    owner->Remove(Callback<int>(other, &Listener::OnValue));
  }
  void AddAnother(int) {
    ++calls;
    owner->Add(Callback<int>(other, &Listener::OnValue));
  }
};

struct BaseThing : Reflected {};
struct DerivedThing : BaseThing {};
// Registered but not derived from BaseThing, so creating it as a BaseThing must give null.
struct Unrelated : Reflected {};
ENGINE_REGISTER_CLASS(DerivedThing, "Test.DerivedThing");
ENGINE_REGISTER_CLASS(Unrelated, "Test.Unrelated");

struct Receiver : Component {
  float got = 0;
  int pings = 0;
  void Hit(float v) { got = v; }
  void Ping() { ++pings; }
};
ENGINE_REGISTER_MESSAGE(Receiver, Hit);
ENGINE_REGISTER_MESSAGE(Receiver, Ping);
}  // namespace

TEST(MulticastTest, InvokesOverASnapshot) {
  Multicast<int> ev;
  Listener a, b, c;
  a.owner = b.owner = c.owner = &ev;
  a.other = &b;
  c.other = &c;
  ev += Callback<int>(&a, &Listener::RemoveOther);  // removes b before its turn
  ev += Callback<int>(&b, &Listener::OnValue);
  ev += Callback<int>(&c, &Listener::RemoveSelf);
  // a runs and removes b, which is then skipped although the call has begun; c runs and removes
  // itself. Only a is left, so Count is 1.
  ev(1);
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 0);
  EXPECT_EQ(c.calls, 1);
  EXPECT_EQ(ev.Count(), 1u);

  Multicast<int> ev2;
  Listener d, e;
  d.owner = &ev2;
  d.other = &e;
  ev2 += Callback<int>(&d, &Listener::AddAnother);
  ev2(1);  // the listener added during the call waits for the next one
  EXPECT_EQ(e.calls, 0);
  // e was added by the first call and runs now. d adds it once more during this call, but that
  // entry waits again, so e has 1 call and not 2.
  ev2(1);
  EXPECT_EQ(e.calls, 1);
}

TEST(ClassRegistryTest, CreatesByNameAndChecksTheBase) {
  EXPECT_NE(ClassRegistry::Create<BaseThing>("Test.DerivedThing"), nullptr);
  Log::Clear();
  EXPECT_EQ(ClassRegistry::Create<BaseThing>("Test.Unrelated"), nullptr);
  EXPECT_EQ(ClassRegistry::Create<BaseThing>("Test.Missing"), nullptr);
  EXPECT_TRUE(Log::Contains(LogLevel::Error, "Test.Missing"));
  EXPECT_EQ(ClassRegistry::NameOf(DerivedThing{}), "Test.DerivedThing");
}

TEST(RandomTest, RangesAndSeeding) {
  // The same seed must give the same sequence, as long as both generators make the same draws in
  // the same order.
  Rng a(42), b(42);
  bool sawMin = false;
  for (int i = 0; i < 2000; ++i) {
    int v = a.Range(3, 6);
    EXPECT_EQ(v, b.Range(3, 6));
    EXPECT_GE(v, 3);
    EXPECT_LT(v, 6);
    sawMin |= v == 3;
    float f = a.Range(-1.f, 1.f);
    // The result is not needed; the draw keeps b in step with a for the next comparison.
    b.Range(-1.f, 1.f);
    EXPECT_GE(f, -1.f);
    EXPECT_LE(f, 1.f);
  }
  EXPECT_TRUE(sawMin);
  // An empty range gives its lower bound.
  EXPECT_EQ(a.Range(5, 5), 5);
  EXPECT_NEAR(a.OnUnitSphere().magnitude(), 1.f, 1e-4f);
}

TEST(RandomTest, AChanceRollStaysBelowOneEvenOnTheLargestDraw) {
  // Value() reaches 1 on the largest draw; a chance of 1 compared with it could fail.
  EXPECT_EQ(Rng::FractionOf(0), 0.f);
  // As a float, 0xFFFFFFFF rounds up to 2^32, so a plain division by 2^32 would give exactly 1.
  EXPECT_LT(Rng::FractionOf(0xFFFFFFFFu), 1.f);
  EXPECT_GT(Rng::FractionOf(0xFFFFFFFFu), 0.9999f);
  EXPECT_EQ(Rng::FractionOf(0x80000000u), 0.5f);
}

TEST(MathTest, Helpers) {
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 4, 3), 0.5f);
  // Equal ends would mean a division by zero; the result is 0 instead.
  EXPECT_FLOAT_EQ(Mathf::InverseLerp(2, 2, 3), 0.f);
  EXPECT_FLOAT_EQ(Mathf::MoveTowards(0, 10, 3), 3.f);
  EXPECT_FLOAT_EQ(Mathf::Sign(0), 1.f);
  // The short way from 350 to 10 crosses 0: +20 and not -340.
  EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350, 10), 20.f);
  float v = 0;
  float x = 0;
  // v carries the velocity from call to call. 200 steps of 0.02 s are 4 s, long enough to settle
  // with a smoothing time of 0.3.
  for (int i = 0; i < 200; ++i) x = Mathf::SmoothDamp(x, 10, v, 0.3f, 1000, 0.02f);
  EXPECT_NEAR(x, 10, 0.01f);
  float p = Mathf::PerlinNoise(1.3f, 2.7f);
  EXPECT_GE(p, 0.f);
  EXPECT_LE(p, 1.f);
  EXPECT_FLOAT_EQ(Mathf::PerlinNoise(1.3f, 2.7f), p);
  Quaternion q = Quaternion::Euler(10, 20, 30);
  Vector3 e = q.eulerAngles();
  EXPECT_NEAR(e.x, 10, 1e-3);
  EXPECT_NEAR(e.y, 20, 1e-3);
  EXPECT_NEAR(e.z, 30, 1e-3);
  Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, q, {2, 2, 2});
  EXPECT_EQ(m.inverse().MultiplyPoint(m.MultiplyPoint({4, 5, 6})), (Vector3{4, 5, 6}));
  Bounds b({0, 0, 0}, {2, 2, 2});
  // A size of 2 reaches 1 from the centre, so this corner lies on the border, which counts as
  // inside.
  EXPECT_TRUE(b.Contains({1, 1, 1}));
  EXPECT_EQ(b.ClosestPoint({5, 0, 0}), (Vector3{1, 0, 0}));
  // The second box spans x from 1 to 2 and only touches the first at x = 1; touching counts.
  EXPECT_TRUE(b.Intersects(Bounds({1.5f, 0, 0}, {1, 1, 1})));
}

TEST(MessagesTest, CallsNamedMethodsWithArguments) {
  Testing::TestWorld tw;
  auto* r = tw.Create("r")->AddComponent<Receiver>();
  MessageArg arg;
  // kind says which value of the argument is in use, so it is set together with floatValue.
  arg.kind = MessageArg::Kind::Float;
  arg.floatValue = 2.5f;
  EXPECT_TRUE(Messages::Send(*r->gameObject(), "Hit", arg));
  EXPECT_FLOAT_EQ(r->got, 2.5f);
  EXPECT_TRUE(r->gameObject()->SendMessage("Ping"));
  EXPECT_EQ(r->pings, 1);
  // False means that no component on the object took the message.
  EXPECT_FALSE(r->gameObject()->SendMessage("Nobody"));
}
