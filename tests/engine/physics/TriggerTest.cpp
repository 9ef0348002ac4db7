#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/testing/PhysicsScenes.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;
using namespace Engine::Testing;

namespace {

constexpr int kHitbox = 6;
constexpr int kBody = 7;

// A layer-6 attack box and a layer-7 body box, apart until moved together.
struct TriggerPair {
  TestWorld tw{0.02};  // one fixed step per frame
  BoxCollider* attack;
  BoxCollider* body;
  ContactRecorder* attackRec;
  ContactRecorder* bodyRec;
  TriggerPair() {
    attack = MakeTriggerBox(tw.world(), "Attack", {0, 1, 0}, {1, 1, 1}, kHitbox);
    body = MakeTriggerBox(tw.world(), "Body", {5, 1, 0}, {1, 2, 1}, kBody);
    attackRec = attack->gameObject()->AddComponent<ContactRecorder>();
    bodyRec = body->gameObject()->AddComponent<ContactRecorder>();
  }
  void Touch() { attack->transform()->SetPosition({4.6f, 1, 0}); }
  void Apart() { attack->transform()->SetPosition({0, 1, 0}); }
};

// Takes only the enter and exit callbacks; the rest stay the defaults.
class EnterExitOnly : public Component {
 public:
  std::vector<std::string> events;
  void OnTriggerEnter(Collider* c) override { events.push_back("enter:" + c->gameObject()->name()); }
  void OnTriggerExit(Collider* c) override { events.push_back("exit:" + c->gameObject()->name()); }
};

// Logs its object's trigger callbacks as "receiver kind:other" into a list its neighbours share.
class SharedLog : public Component {
 public:
  std::vector<std::string>* log = nullptr;
  void OnTriggerEnter(Collider* c) override { Add("enter", c); }
  void OnTriggerStay(Collider* c) override { Add("stay", c); }
  void OnTriggerExit(Collider* c) override { Add("exit", c); }

 private:
  void Add(const char* kind, Collider* c) { log->push_back(gameObject()->name() + " " + kind + ":" + c->gameObject()->name()); }
};

std::vector<std::string> Sorted(std::vector<std::string> v) {
  std::sort(v.begin(), v.end());
  return v;
}

}  // namespace

// The physics skips a callback a class leaves at the default; the ones it takes keep coming,
// for it and for the other components of its object.
TEST(Triggers, ACallbackLeftAtTheDefaultDoesNotSilenceTheOthers) {
  TriggerPair p;
  auto* only = p.body->gameObject()->AddComponent<EnterExitOnly>();
  for (int round = 0; round < 2; ++round) {
    p.Touch();
    p.tw.Step(3);
    p.Apart();
    p.tw.Step(2);
  }
  EXPECT_EQ(only->events, (std::vector<std::string>{"enter:Attack", "exit:Attack", "enter:Attack", "exit:Attack"}));
  EXPECT_EQ(p.bodyRec->Count("stay:Attack"), 4);
  EXPECT_EQ(p.bodyRec->Count("enter:Attack"), 2);
}

// A side whose receivers all leave a kind of contact at the default hears none of it; a receiver
// that takes it, joining on the collider's object or on the body's object above, hears the very
// next one.
TEST(Triggers, AReceiverJoiningASideNobodyHeardHearsTheNextContact) {
  for (bool onBody : {false, true}) {
    SCOPED_TRACE(onBody ? "on the body's object" : "on the collider's object");
    TestWorld tw(0.02);
    GameObject* unit = tw.Create("Unit");
    unit->transform()->SetPosition({0, 1, 0});
    unit->AddComponent<Rigidbody>()->isKinematic = true;
    GameObject* hitbox = tw.Create("Hitbox", unit->transform());
    hitbox->SetLayer(kBody);
    hitbox->AddComponent<BoxCollider>()->isTrigger = true;
    auto* only = hitbox->AddComponent<EnterExitOnly>();
    MakeTriggerBox(tw.world(), "Zone", {0, 1, 0}, {2, 2, 2}, kHitbox);
    tw.Step(3);  // the enter, then stays nobody on this side takes
    auto* late = (onBody ? unit : hitbox)->AddComponent<ContactRecorder>();
    tw.Step(1);
    EXPECT_EQ(late->events, std::vector<std::string>{"stay:Zone"});
    EXPECT_EQ(only->events, std::vector<std::string>{"enter:Zone"});
  }
}

// A collider switched on in the place another just freed, with nothing else changed, hears its
// own contacts, though the one before it took none of them.
TEST(Triggers, AColliderInAFreedPlaceHearsWhatTheLastOneThereDidNot) {
  TestWorld tw(0.02);
  for (float x : {-0.5f, 0.5f}) MakeTriggerBox(tw.world(), "Zone", {x, 1, 0}, {2, 2, 2}, kHitbox);
  BoxCollider* heard = MakeTriggerBox(tw.world(), "Heard", {0, 1, 0}, {1, 1, 1}, kBody);
  auto* rec = heard->gameObject()->AddComponent<ContactRecorder>();
  heard->SetEnabled(false);
  // Nobody on this side takes any contact (two of each kind show it); it takes the place just
  // freed, and leaves it to the first.
  BoxCollider* deaf = MakeTriggerBox(tw.world(), "Deaf", {0, 1, 0}, {1, 1, 1}, kBody);
  tw.Step(3);
  deaf->SetEnabled(false);
  heard->SetEnabled(true);
  tw.Step(2);
  EXPECT_EQ(rec->Count("enter:Zone"), 2);
  EXPECT_EQ(rec->Count("stay:Zone"), 2);
}

TEST(Triggers, EnterStayExitOnBothSides) {
  TriggerPair p;
  p.tw.Step(2);
  EXPECT_TRUE(p.attackRec->events.empty());
  p.Touch();
  p.tw.Step(1);
  EXPECT_EQ(p.attackRec->events, std::vector<std::string>{"enter:Body"});
  EXPECT_EQ(p.bodyRec->events, std::vector<std::string>{"enter:Attack"});
  p.tw.Step(3);
  EXPECT_EQ(p.bodyRec->Count("stay:Attack"), 3);
  p.Apart();
  p.tw.Step(2);
  EXPECT_EQ(p.attackRec->Count("exit:Body"), 1);
  EXPECT_EQ(p.bodyRec->Count("exit:Attack"), 1);
  EXPECT_EQ(p.bodyRec->events.size(), 5u);
}

TEST(Triggers, ExitWhenDisabledDeactivatedOrDestroyed) {
  enum How { Disable, Deactivate, Destroy };
  for (How how : {Disable, Deactivate, Destroy}) {
    SCOPED_TRACE(how);
    TriggerPair p;
    p.Touch();
    p.tw.Step(2);
    ASSERT_EQ(p.bodyRec->Count("enter:Attack"), 1);
    p.attackRec->Clear();
    p.bodyRec->Clear();
    if (how == Disable) p.attack->SetEnabled(false);
    if (how == Deactivate) p.attack->gameObject()->SetActive(false);
    if (how == Destroy) p.tw->Destroy(p.attack->gameObject());
    p.tw.Step(3);
    EXPECT_EQ(p.bodyRec->events, std::vector<std::string>{"exit:Attack"});
    if (how != Destroy) {
      EXPECT_TRUE(p.attackRec->events.empty());  // the side that left hears nothing
      // Coming back enters again.
      if (how == Disable) p.attack->SetEnabled(true);
      if (how == Deactivate) p.attack->gameObject()->SetActive(true);
      p.tw.Step(1);
      EXPECT_EQ(p.bodyRec->Count("enter:Attack"), 1);
    }
  }
}

// A trigger leaving between two steps ends each of its pairs at once, on the side that stays, in
// the order the steps report pairs (by the pair's ids); leaving again, a partner that left first
// or a collider taking the freed place hear nothing more of them; coming back before the next
// step enters again; the partners' own pair only stays.
TEST(Triggers, ALeavingTriggerEndsEachPairOnceWhateverHappensBeforeTheNextStep) {
  enum Case { Leave, LeaveAndReturn, LeaveReturnLeave, PartnerLeftFirst, PlaceTaken };
  for (Case how : {Leave, LeaveAndReturn, LeaveReturnLeave, PartnerLeftFirst, PlaceTaken}) {
    SCOPED_TRACE(how);
    std::vector<std::string> log;  // outlives the world, whose teardown still ends pairs
    TestWorld tw(0.02);
    auto box = [&](const char* name, Vector3 at, Vector3 size, int layer) {
      BoxCollider* b = MakeTriggerBox(tw.world(), name, at, size, layer);
      b->gameObject()->AddComponent<SharedLog>()->log = &log;
      return b;
    };
    // X spans all three; P1 and P2 also touch each other.
    BoxCollider* p0 = box("P0", {-1.5f, 1, 0}, {1, 1, 1}, kBody);
    BoxCollider* x = box("X", {0, 1, 0}, {4, 1, 1}, kHitbox);
    BoxCollider* p1 = box("P1", {1.5f, 1, 0}, {1, 1, 1}, kBody);
    BoxCollider* p2 = box("P2", {1.6f, 1, 0}, {1, 1, 1}, kBody);
    tw.Step(2);
    ASSERT_EQ(std::count(log.begin(), log.end(), "X stay:P2"), 1);
    std::vector<BoxCollider*> partners{p0, p1, p2};
    if (how == PartnerLeftFirst) {
      p1->SetEnabled(false);
      partners.erase(partners.begin() + 1);
    }
    log.clear();
    auto key = [&](const Collider* p) {
      const uint64_t a = p->GetId().Packed(), b = x->GetId().Packed();
      return std::pair{std::min(a, b), std::max(a, b)};
    };
    std::sort(partners.begin(), partners.end(), [&](auto* a, auto* b) { return key(a) < key(b); });
    std::vector<std::string> exits;
    for (auto* p : partners) exits.push_back(p->gameObject()->name() + " exit:X");

    x->SetEnabled(false);
    EXPECT_EQ(log, exits);
    if (how == LeaveAndReturn || how == LeaveReturnLeave) x->SetEnabled(true);
    if (how == LeaveReturnLeave) x->SetEnabled(false);
    if (how == PlaceTaken) {
      // Takes the place X freed, touching P0, and leaves before any step.
      box("Z", {-1.5f, 1, 0}, {1, 1, 1}, kHitbox)->SetEnabled(false);
      x->SetEnabled(true);
    }
    EXPECT_EQ(log, exits);
    log.clear();
    tw.Step(1);
    const std::vector<std::string> pairStays{"P1 stay:P2", "P2 stay:P1"};
    std::vector<std::string> next = how == PartnerLeftFirst ? std::vector<std::string>{} : pairStays;
    if (how == LeaveAndReturn || how == PlaceTaken)
      next.insert(next.end(), {"P0 enter:X", "P1 enter:X", "P2 enter:X", "X enter:P0", "X enter:P1", "X enter:P2"});
    EXPECT_EQ(Sorted(log), Sorted(next));
  }
}

TEST(Triggers, NothingForMaskedOrIgnoredPairs) {
  {
    TriggerPair p;
    PhysicsSystem::Of(p.tw.world()).SetLayersCollide(kHitbox, kBody, false);
    p.Touch();
    p.tw.Step(3);
    EXPECT_TRUE(p.attackRec->events.empty());
    EXPECT_TRUE(p.bodyRec->events.empty());
    // Turning the pair back on finds the overlap.
    PhysicsSystem::Of(p.tw.world()).SetLayersCollide(kHitbox, kBody, true);
    p.tw.Step(1);
    EXPECT_EQ(p.bodyRec->Count("enter:Attack"), 1);
  }
  {
    TriggerPair p;
    p.Touch();
    p.tw.Step(1);
    Physics::IgnoreCollision(p.attack, p.body);
    EXPECT_TRUE(Physics::GetIgnoreCollision(p.body, p.attack));
    p.bodyRec->Clear();
    p.tw.Step(3);
    EXPECT_EQ(p.bodyRec->events, std::vector<std::string>{"exit:Attack"});
    Physics::IgnoreCollision(p.attack, p.body, false);
    p.tw.Step(1);
    EXPECT_EQ(p.bodyRec->Count("enter:Attack"), 1);
  }
}

TEST(Triggers, BodyOwnerHearsChildTriggersAndControllersCount) {
  TestWorld tw(0.02);
  MakeFloor(tw.world());
  // A body object with a child hitbox: the parent owning the body hears the child's contacts.
  GameObject* unit = tw.Create("Unit");
  unit->transform()->SetPosition({0, 1, 0});
  auto* rb = unit->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  auto* unitRec = unit->AddComponent<ContactRecorder>();
  GameObject* hitbox = tw.Create("Hitbox", unit->transform());
  hitbox->SetLayer(kBody);
  auto* hb = hitbox->AddComponent<BoxCollider>();
  hb->isTrigger = true;
  auto* zone = MakeTriggerBox(tw.world(), "Zone", {3, 1, 0}, {2, 2, 2}, kHitbox);
  auto* zoneRec = zone->gameObject()->AddComponent<ContactRecorder>();
  unit->transform()->SetPosition({3, 1, 0});
  tw.Step(1);
  EXPECT_EQ(unitRec->Count("enter:Zone"), 1);
  EXPECT_EQ(zoneRec->Count("enter:Hitbox"), 1);

  // A character controller walking into a trigger enters it.
  auto* cc = MakeController(tw.world(), "Walker", {-3, 0, 0});
  auto* ccRec = cc->gameObject()->AddComponent<ContactRecorder>();
  auto* gate = MakeTriggerBox(tw.world(), "Gate", {-1, 1, 0}, {0.5f, 2, 4}, 0);
  gate->gameObject()->SetTag("BorderTrigger");
  for (int i = 0; i < 30; ++i) {
    cc->Move({0.1f, -0.01f, 0});
    tw.Step(1);
  }
  EXPECT_EQ(ccRec->Count("enter:Gate"), 1);
  EXPECT_EQ(ccRec->Count("exit:Gate"), 1);
}

TEST(Triggers, ControllerCarriesItsOwnVolumesWithoutContactsBetweenThem) {
  TestWorld tw(0.02);
  MakeFloor(tw.world());
  // A character: controller on the root, a body box below it, both overlapping a zone.
  auto* cc = MakeController(tw.world(), "Walker", {0, 0, 0});
  auto* ccRec = cc->gameObject()->AddComponent<ContactRecorder>();
  GameObject* body = tw.Create("OwnBody", cc->transform());
  body->SetLayer(kBody);
  body->transform()->SetLocalPosition({0, 1, 0});
  auto* box = body->AddComponent<BoxCollider>();
  box->isTrigger = true;
  auto* bodyRec = body->AddComponent<ContactRecorder>();
  MakeTriggerBox(tw.world(), "Zone", {0, 1, 0}, {3, 3, 3}, kHitbox);
  EXPECT_EQ(box->carrier(), cc->gameObject());
  tw.Step(1);
  EXPECT_EQ(ccRec->events, std::vector<std::string>{"enter:Zone"});
  EXPECT_EQ(bodyRec->events, std::vector<std::string>{"enter:Zone"});

  // A receiver added later hears the next contact; a box taken off the character meets it.
  auto* lateRec = body->AddComponent<ContactRecorder>();
  body->transform()->SetParent(nullptr);
  EXPECT_EQ(box->carrier(), nullptr);
  tw.Step(1);
  EXPECT_EQ(ccRec->Count("enter:OwnBody"), 1);
  EXPECT_EQ(bodyRec->Count("enter:Walker"), 1);
  EXPECT_EQ(lateRec->Count("stay:Zone"), 1);
  EXPECT_EQ(lateRec->Count("enter:Walker"), 1);
  // Put back under it, the pair ends.
  body->transform()->SetParent(cc->transform());
  tw.Step(1);
  EXPECT_EQ(bodyRec->Count("exit:Walker"), 1);
  EXPECT_EQ(ccRec->Count("exit:OwnBody"), 1);
}

TEST(Triggers, BodyFoundAgainWhenAddedOrRemovedAbove) {
  TestWorld tw(0.02);
  GameObject* unit = tw.Create("Unit");
  GameObject* child = tw.Create("Hitbox", unit->transform());
  auto* hb = child->AddComponent<BoxCollider>();
  hb->isTrigger = true;
  EXPECT_EQ(hb->attachedRigidbody(), nullptr);
  auto* rb = unit->AddComponent<Rigidbody>();
  rb->isKinematic = true;
  EXPECT_EQ(hb->attachedRigidbody(), rb);
  tw->DestroyImmediate(rb);
  EXPECT_EQ(hb->attachedRigidbody(), nullptr);
  // A parent carried onto a body and off again.
  GameObject* cart = tw.Create("Cart");
  auto* cartBody = cart->AddComponent<Rigidbody>();
  cartBody->isKinematic = true;
  unit->transform()->SetParent(cart->transform());
  EXPECT_EQ(hb->attachedRigidbody(), cartBody);
  unit->transform()->SetParent(nullptr);
  EXPECT_EQ(hb->attachedRigidbody(), nullptr);
}

// A trigger moved into a box, a turned box, a controller and a long solid block (whose own
// contact threshold is far above the trigger's, like a floor's): clearly inside or apart is
// settled by geometry, within a few millimetres of the surface the exact narrow phase decides,
// and the events follow the shapes whichever way each step was settled.
TEST(Triggers, TouchingFollowsTheShapesDeepShallowAndJustApart) {
  enum class Obstacle { Box, TurnedBox, Controller, LongBlock };
  struct Case {
    const char* what;
    Obstacle obstacle;
    float contactX;  // the probe's x where the shapes start to meet
  };
  const Case cases[] = {
      {"box", Obstacle::Box, 1.f},
      {"turned box", Obstacle::TurnedBox, 0.5f + std::sqrt(0.5f)},
      {"controller", Obstacle::Controller, 1.f},
      {"long block", Obstacle::LongBlock, 1.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld tw(0.02);
    if (c.obstacle == Obstacle::Controller) {
      MakeController(tw.world(), "Obstacle", {0, 0, 0});
    } else if (c.obstacle == Obstacle::LongBlock) {
      MakeBlock(tw.world(), "Obstacle", {0, 1, 0}, {1, 2, 40});
    } else {
      auto* box = MakeTriggerBox(tw.world(), "Obstacle", {0, 1, 0}, {1, 2, 1}, kBody);
      if (c.obstacle == Obstacle::TurnedBox) box->transform()->SetRotation(Quaternion::Euler(0, 45, 0));
    }
    auto* probe = MakeTriggerBox(tw.world(), "Probe", {5, 1, 0}, {1, 1, 1}, kHitbox);
    auto* rec = probe->gameObject()->AddComponent<ContactRecorder>();
    struct Step {
      float offset;  // from the contact x: negative inside
      const char* event;
    };
    const Step steps[] = {{1.f, nullptr},        {0.01f, nullptr},      {-0.003f, "enter:Obstacle"},
                          {-0.7f, "stay:Obstacle"}, {-0.003f, "stay:Obstacle"}, {0.01f, "exit:Obstacle"},
                          {1.f, nullptr},        {-0.7f, "enter:Obstacle"}, {1.f, "exit:Obstacle"},
                          {-0.003f, "enter:Obstacle"}, {0.1f, "exit:Obstacle"}, {0.04f, nullptr}};
    for (const Step& s : steps) {
      SCOPED_TRACE(s.offset);
      rec->events.clear();
      probe->transform()->SetPosition({c.contactX + s.offset, 1, 0});
      tw.Step(1);
      if (s.event)
        EXPECT_EQ(rec->events, std::vector<std::string>{s.event});
      else
        EXPECT_TRUE(rec->events.empty());
    }
  }
}

// A unit rescales its volumes as it walks in depth: a resized trigger meets with its new size,
// and a pair that keeps touching through the resize only stays.
TEST(Triggers, AResizedTriggerMeetsWithItsNewSizeAndKeepsItsPair) {
  TriggerPair p;
  p.attack->transform()->SetPosition({3.9f, 1, 0});  // 0.1 short of the body
  p.tw.Step(2);
  EXPECT_TRUE(p.bodyRec->events.empty());
  p.attack->transform()->SetLocalScale({1.5f, 1.5f, 1.5f});
  p.tw.Step(1);
  EXPECT_EQ(p.bodyRec->events, std::vector<std::string>{"enter:Attack"});
  for (float s : {1.6f, 1.55f, 1.7f}) {
    p.attack->transform()->SetLocalScale({s, s, s});
    p.tw.Step(1);
  }
  EXPECT_EQ(p.bodyRec->Count("enter:Attack"), 1);
  EXPECT_EQ(p.bodyRec->Count("stay:Attack"), 3);
  EXPECT_EQ(p.bodyRec->Count("exit:Attack"), 0);
  p.attack->transform()->SetLocalScale({1, 1, 1});
  p.tw.Step(1);
  EXPECT_EQ(p.bodyRec->Count("exit:Attack"), 1);
  EXPECT_EQ(p.attackRec->events, (std::vector<std::string>{"enter:Body", "stay:Body", "stay:Body", "stay:Body", "exit:Body"}));
}
