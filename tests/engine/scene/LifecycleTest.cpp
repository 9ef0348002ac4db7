/*
 * Checks the order in which a world calls its components and systems, and that look-ups, clones
 * and world poses stay right while objects change. Recorder components append their id and
 * callback name to the global g_calls, and the tests compare that list, or positions and counts in
 * it, after stepping the fixture's world. The fixture empties the list before each test, and tests
 * clear it again to look at a single frame. The pose tests compare transforms that were read
 * before a change with equal ones built apart, so that a value kept too long shows as a
 * difference.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/testing/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

namespace {
// Records the order of lifecycle callbacks across components.
std::vector<std::string> g_calls;

class Recorder : public Component {
 public:
  // Read anew by each callback, so setting it later changes the entries from then on.
  std::string id;
  void Awake() override { g_calls.push_back(id + ".Awake"); }
  void OnEnable() override { g_calls.push_back(id + ".OnEnable"); }
  void Start() override { g_calls.push_back(id + ".Start"); }
  void Update() override { g_calls.push_back(id + ".Update"); }
  void LateUpdate() override { g_calls.push_back(id + ".LateUpdate"); }
  void FixedUpdate() override { g_calls.push_back(id + ".FixedUpdate"); }
  void OnDisable() override { g_calls.push_back(id + ".OnDisable"); }
  void OnDestroy() override { g_calls.push_back(id + ".OnDestroy"); }
};

// On an active object Awake and OnEnable have already run when the id is set, so they are logged
// without it. On an inactive object, or under a WakeSuspension, they come later and carry the id.
Recorder* AddRecorder(GameObject* go, std::string id) {
  auto* r = go->AddComponent<Recorder>();
  r->id = std::move(id);
  return r;
}
// Gives the first position, or SIZE_MAX when the entry is missing. In a "less than" check a
// missing left side therefore fails, while a missing right side counts as later than everything.
size_t IndexOf(const std::string& s) {
  for (size_t i = 0; i < g_calls.size(); ++i)
    if (g_calls[i] == s) return i;
  return SIZE_MAX;
}
size_t CountOf(const std::string& s) { return std::count(g_calls.begin(), g_calls.end(), s); }
}  // namespace

class LifecycleTest : public ::testing::Test {
 protected:
  // The list is global and the previous test's world may have logged into it while it was torn
  // down.
  void SetUp() override { g_calls.clear(); }
  TestWorld tw;
};

TEST_F(LifecycleTest, WakeRunsInsideAddAndStartBeforeFirstUpdate) {
  auto* go = tw.Create("a");
  auto* r = go->AddComponent<Recorder>();
  // The id is set after the add, so the wake inside it recorded an empty id.
  EXPECT_EQ(g_calls, (std::vector<std::string>{".Awake", ".OnEnable"}));
  r->id = "a";
  g_calls.clear();
  tw.Step();
  ASSERT_NE(IndexOf("a.Start"), SIZE_MAX);
  EXPECT_LT(IndexOf("a.Start"), IndexOf("a.Update"));
  EXPECT_LT(IndexOf("a.Update"), IndexOf("a.LateUpdate"));
  EXPECT_EQ(CountOf("a.Start"), 1u);
  tw.Step();
  // Start is not repeated in the second frame, while Update goes on to 2.
  EXPECT_EQ(CountOf("a.Start"), 1u);
  EXPECT_EQ(CountOf("a.Update"), 2u);
}

TEST_F(LifecycleTest, EveryWakeAndEnableOfABuiltTreeRunsBeforeAnyStart) {
  GameObject* root;
  {
    // Holds back the wakes that AddComponent would otherwise run at once, so the tree can be built
    // and the ids set first. The block ends the suspension before WakeTree is called.
    World::WakeSuspension quiet(tw.world());
    root = tw.Create("root");
    AddRecorder(root, "r");
    auto* child = tw.Create("child", root->transform());
    AddRecorder(child, "c");
  }
  EXPECT_TRUE(g_calls.empty());
  tw->WakeTree(root);
  tw.Step();
  // Taking the largest position makes a missing wake count as SIZE_MAX, which fails the comparison
  // below.
  size_t lastWake = std::max({IndexOf("r.Awake"), IndexOf("r.OnEnable"), IndexOf("c.Awake"), IndexOf("c.OnEnable")});
  size_t firstStart = std::min(IndexOf("r.Start"), IndexOf("c.Start"));
  EXPECT_LT(lastWake, firstStart);
  EXPECT_LT(IndexOf("r.Awake"), IndexOf("r.OnEnable"));
}

TEST_F(LifecycleTest, InactiveParentHoldsWakeUntilActivated) {
  auto* parent = tw.Create("p");
  // Switched off before the child exists, so the child's own flag stays true and just its state in
  // the hierarchy is off.
  parent->SetActive(false);
  auto* child = tw.Create("c", parent->transform());
  AddRecorder(child, "c");
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  tw.Step();
  EXPECT_TRUE(g_calls.empty());
  parent->SetActive(true);
  // Activation wakes the child inside the call, with no frame in between; Start still waits for
  // the next step.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
  tw.Step();
  EXPECT_EQ(CountOf("c.Start"), 1u);
  parent->SetActive(false);
  // OnDisable also comes inside the call, and the frame after it must log nothing at all.
  EXPECT_EQ(g_calls.back(), "c.OnDisable");
  g_calls.clear();
  tw.Step();
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(LifecycleTest, DisabledComponentWakesButNeverStartsUntilEnabled) {
  auto* go = tw.Create("a");
  // The object must be inactive while the component is added: on an active one OnEnable would have
  // run before SetEnabled(false) could prevent it.
  go->SetActive(false);
  auto* r = AddRecorder(go, "a");
  r->SetEnabled(false);
  go->SetActive(true);
  // Awake depends on the object being active, OnEnable and Start on the component being enabled
  // too.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake"}));
  tw.Step();
  EXPECT_EQ(CountOf("a.Start"), 0u);
  r->SetEnabled(true);
  tw.Step();
  EXPECT_EQ(CountOf("a.OnEnable"), 1u);
  EXPECT_EQ(CountOf("a.Start"), 1u);
}

TEST_F(LifecycleTest, DestroyIsDeferredToEndOfFrameWithDisableBeforeDestroy) {
  auto* go = tw.Create("a");
  auto* child = tw.Create("b", go->transform());
  AddRecorder(go, "a");
  AddRecorder(child, "b");
  tw.Step();
  Ref<GameObject> ref(go);
  // A Ref turns false once its target is gone, so this one shows that the child's component goes
  // along with the destroyed parent.
  Ref<Recorder> childRec(child->GetComponent<Recorder>());
  tw->Destroy(go);
  EXPECT_TRUE(ref);  // still there until the end of the frame
  g_calls.clear();
  tw.Step();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(childRec);
  EXPECT_EQ(CountOf("a.Update"), 1u);  // it lived through its last frame
  // The order is pinned within each object; which of the two objects goes first is left open.
  EXPECT_LT(IndexOf("a.OnDisable"), IndexOf("a.OnDestroy"));
  EXPECT_LT(IndexOf("b.OnDisable"), IndexOf("b.OnDestroy"));
  EXPECT_EQ(tw->Find("a"), nullptr);
}

TEST_F(LifecycleTest, DestroyImmediateAndComponentDestroy) {
  auto* go = tw.Create("a");
  auto* r = AddRecorder(go, "a");
  Ref<Recorder> ref(r);
  tw->Destroy(r);
  tw.Step();
  EXPECT_FALSE(ref);
  // Destroying a component leaves its object in place, with the look-up no longer finding it.
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  Ref<GameObject> obj(go);
  tw->DestroyImmediate(go);
  // No step lies between the call and this check, in contrast to Destroy above.
  EXPECT_FALSE(obj);
}

TEST_F(LifecycleTest, FixedUpdateRunsPerFixedStepAndStopsAtTimeScaleZero) {
  auto* go = tw.Create("a");
  AddRecorder(go, "a");
  tw.SetFrameDelta(0.05);  // 2.5 fixed steps per frame on average
  tw.Step(4);              // 0.2 s = 10 fixed steps
  EXPECT_EQ(CountOf("a.FixedUpdate"), 10u);
  Time::SetTimeScale(0);
  g_calls.clear();
  tw.Step(4);
  EXPECT_EQ(CountOf("a.FixedUpdate"), 0u);
  EXPECT_EQ(CountOf("a.Update"), 4u);
  // Unscaled time counts all eight frames, 8 x 0.05 = 0.4 s. Scaled time stopped after the first
  // four, at 0.2 s.
  EXPECT_NEAR(tw->time().unscaledTime, 0.4, 1e-9);
  EXPECT_NEAR(tw->time().time, 0.2, 1e-9);
}

TEST_F(LifecycleTest, LookupsFindComponentsAcrossTheTree) {
  auto* root = tw.Create("root");
  auto* mid = tw.Create("mid", root->transform());
  auto* leaf = tw.Create("leaf", mid->transform());
  auto* r = AddRecorder(leaf, "leaf");
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), r);
  // The search upwards begins at the object itself, so the leaf finds its own transform and not
  // that of mid.
  EXPECT_EQ(leaf->GetComponentInParent<Transform>(), leaf->transform());
  // The leaf's own flag is untouched, yet it counts as inactive through mid. The look-ups below
  // skip it unless they are passed true.
  mid->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Recorder>(true), r);
  EXPECT_TRUE(tw->FindObjectsOfType<Recorder>().empty());
  EXPECT_EQ(tw->FindObjectsOfType<Recorder>(true).size(), 1u);
  // A path search goes by name and still gets through the inactive mid.
  EXPECT_EQ(root->transform()->Find("mid/leaf"), leaf->transform());
}

// A type query answers in creation order however components come and go around it, for a
// class, its base and an interface it shares with another class, asked before and after.
TEST_F(LifecycleTest, TypeQueriesFollowComponentsAddedAndRemoved) {
  // Not a component itself, so a query for it has to find objects by an interface that two
  // unrelated component classes share.
  struct Tagged {
    virtual ~Tagged() = default;
  };
  struct Special : Recorder, Tagged {};
  struct Other : Component, Tagged {};
  auto names = [](const auto& list) {
    std::vector<std::string> out;
    // Tagged has no link to Component, so the cast goes across the whole object to its component
    // side. It needs a polymorphic type, which the virtual destructor provides.
    for (auto* c : list) out.push_back(dynamic_cast<const Component*>(c)->gameObject()->name());
    return out;
  };
  using Names = std::vector<std::string>;
  auto* a = tw.Create("a");
  AddRecorder(a, "a");
  // Asked before Special exists, so any answer kept for Recorder has to take in a derived class
  // that turns up later.
  EXPECT_EQ(names(tw->FindObjectsOfType<Recorder>()), Names({"a"}));
  auto* b = tw.Create("b");
  auto* bs = b->AddComponent<Special>();
  auto* c = tw.Create("c");
  c->AddComponent<Other>();
  auto* d = tw.Create("d");
  AddRecorder(d, "d");
  EXPECT_EQ(names(tw->FindObjectsOfType<Recorder>()), Names({"a", "b", "d"}));
  EXPECT_EQ(names(tw->FindObjectsOfType<Tagged>()), Names({"b", "c"}));
  // The single look-up gives the first in creation order. The cast is needed because the Tagged
  // part may lie at another address than the object.
  EXPECT_EQ(tw->FindObjectOfType<Tagged>(), static_cast<Tagged*>(bs));
  // The removal leaves a gap between a and d, and the Special added next must go to the end: a, d,
  // e.
  tw->DestroyImmediate(bs);
  auto* e = tw.Create("e");
  e->AddComponent<Special>();
  EXPECT_EQ(names(tw->FindObjectsOfType<Recorder>()), Names({"a", "d", "e"}));
  EXPECT_EQ(names(tw->FindObjectsOfType<Tagged>()), Names({"c", "e"}));
  // Asked first now, over what is there already.
  EXPECT_EQ(names(tw->FindObjectsOfType<Special>()), Names({"e"}));
  tw->Destroy(a);
  d->SetActive(false);
  tw.Step(1);
  // a is destroyed and d is inactive, so e is left; with inactive ones included d comes back but a
  // does not.
  EXPECT_EQ(names(tw->FindObjectsOfType<Recorder>()), Names({"e"}));
  EXPECT_EQ(names(tw->FindObjectsOfType<Recorder>(true)), Names({"d", "e"}));
}

// An object's answer to a component look-up follows components added and removed after it
// was asked, for the class and for a base of it.
TEST_F(LifecycleTest, ComponentLookupsFollowAddedAndRemovedComponents) {
  struct Special : Recorder {};
  auto* go = tw.Create("go");
  // Asked while the object has neither, so a remembered "none" would show up after the add.
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(go->GetComponent<Special>(), nullptr);
  auto* special = go->AddComponent<Special>();
  EXPECT_EQ(go->GetComponent<Recorder>(), special);
  EXPECT_EQ(go->GetComponent<Special>(), special);
  auto* plain = AddRecorder(go, "plain");
  // With two matches the one added first wins.
  EXPECT_EQ(go->GetComponent<Recorder>(), special);
  tw->Destroy(special);
  EXPECT_EQ(go->GetComponent<Recorder>(), special);  // until the end of the frame
  tw.Step(1);
  // Once the first is gone the look-up moves on to the next match, while the derived class has
  // none left.
  EXPECT_EQ(go->GetComponent<Recorder>(), plain);
  EXPECT_EQ(go->GetComponent<Special>(), nullptr);
  tw->DestroyImmediate(plain);
  EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
}

TEST_F(LifecycleTest, InstantiateClonesTreeAndWakesCloneAtOnce) {
  struct Holder : Component {
    int value = 0;
    ENGINE_CLONEABLE(Holder)
  };
  auto* src = tw.Create("src");
  src->AddComponent<Holder>()->value = 7;
  auto* child = tw.Create("child", src->transform());
  child->transform()->SetLocalPosition({1, 2, 3});
  auto* clone = tw->Instantiate(*src, Vector3{10, 0, 0}, Quaternion::identity());
  ASSERT_NE(clone, src);
  EXPECT_EQ(clone->GetComponent<Holder>()->value, 7);
  // Awake already ran inside Instantiate, as no frame has been stepped.
  EXPECT_TRUE(clone->GetComponent<Holder>()->IsAwake());
  ASSERT_EQ(clone->transform()->childCount(), 1);
  // The child keeps its local offset under the new root: (10, 0, 0) + (1, 2, 3) = (11, 2, 3).
  EXPECT_EQ(clone->transform()->GetChild(0)->position(), (Vector3{11, 2, 3}));
}

TEST_F(LifecycleTest, InstantiateUnderPartOfTheOriginalCopiesTheTreeOnce) {
  auto* src = tw.Create("src");
  auto* child = tw.Create("child", src->transform());
  auto* grandchild = tw.Create("grandchild", child->transform());
  grandchild->transform()->SetLocalPosition({0, 1, 0});
  // The clone is placed inside the very tree being copied. A copy that walked the live children
  // after attaching the clone would run into its own output.
  auto* clone = tw->Instantiate(*src, child->transform());
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(clone->transform()->parent(), child->transform());
  // The original grandchild and the clone.
  EXPECT_EQ(child->transform()->childCount(), 2);
  ASSERT_EQ(clone->transform()->childCount(), 1);
  // Goes down through the copied child to the copied grandchild, which must be a leaf as in the
  // original.
  Transform* copy = clone->transform()->GetChild(0)->GetChild(0);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->childCount(), 0);
  EXPECT_EQ(copy->localPosition(), (Vector3{0, 1, 0}));
}

TEST_F(LifecycleTest, TransformWorldAndLocalSpaces) {
  auto* p = tw.Create("p");
  p->transform()->SetPosition({1, 0, 0});
  p->transform()->SetRotation(Quaternion::Euler(0, 90, 0));
  p->transform()->SetLocalScale({2, 2, 2});
  auto* c = tw.Create("c", p->transform());
  c->transform()->SetLocalPosition({0, 0, 1});
  // Forward of a 90 degree yaw is +x; scaled by 2.
  EXPECT_EQ(c->transform()->position(), (Vector3{3, 0, 0}));
  // The way back undoes position, turn and scale: (3, 0, 0) less (1, 0, 0) is (2, 0, 0), which
  // turns to (0, 0, 2) and halves to (0, 0, 1).
  EXPECT_EQ(p->transform()->InverseTransformPoint({3, 0, 0}), (Vector3{0, 0, 1}));
  // Passing true keeps the world pose, so the local scale must take over the 2 that came from the
  // parent.
  c->transform()->SetParent(nullptr, true);
  EXPECT_EQ(c->transform()->position(), (Vector3{3, 0, 0}));
  EXPECT_EQ(c->transform()->localScale(), (Vector3{2, 2, 2}));
  EXPECT_EQ(p->transform()->right(), (Vector3{0, 0, -1}));
}

// World poses are kept between reads: every change above an object that was read must show in
// it. The same chain built and changed without the earlier reads is the reference.
TEST_F(LifecycleTest, AWorldPoseFollowsEveryChangeAboveIt) {
  struct Chain {
    Transform *top, *mid, *leaf, *other;
  };
  using Read = std::function<void(Transform*)>;
  // The narrow reads touch one part of the pose, so a later change must still show in the parts
  // that were not asked for.
  const std::pair<const char*, Read> reads[] = {
      {"everything",
       [](Transform* t) {
         (void)t->position();
         (void)t->rotation();
         (void)t->lossyScale();
         (void)t->worldToLocalMatrix();
       }},
      {"rotation only", [](Transform* t) { (void)t->rotation(); }},
      {"scale only", [](Transform* t) { (void)t->lossyScale(); }},
  };
  // Builds top > mid > leaf with `other` standing apart as a second parent. A null read gives the
  // reference chain, equal in everything but the early reads.
  auto build = [&](const Read* read) {
    Chain c;
    c.top = tw.Create("top")->transform();
    c.other = tw.Create("other")->transform();
    c.mid = tw.Create("mid", c.top)->transform();
    c.leaf = tw.Create("leaf", c.mid)->transform();
    c.top->SetPosition({1, 2, 3});
    c.top->SetRotation(Quaternion::Euler(0, 30, 0));
    c.other->SetPosition({-4, 0, 1});
    c.other->SetLocalScale({2, 1, 1});
    c.mid->SetLocalPosition({0, 1, 2});
    c.mid->SetLocalScale({1, 3, 1});
    c.leaf->SetLocalPosition({1, 0, 0});
    c.leaf->SetLocalRotation(Quaternion::Euler(10, 0, 0));
    // The reads come after the whole set-up, so what may be kept is the full pose as it stood just
    // before the change.
    if (read)
      for (Transform* t : {c.leaf, c.mid}) (*read)(t);
    return c;
  };
  struct Change {
    const char* name;
    std::function<void(Chain&)> apply;
  };
  const Change changes[] = {
      {"top local position", [](Chain& c) { c.top->SetLocalPosition({5, 0, 0}); }},
      {"top rotation", [](Chain& c) { c.top->SetRotation(Quaternion::Euler(0, -60, 20)); }},
      {"top local euler angles", [](Chain& c) { c.top->SetLocalEulerAngles({0, 0, 45}); }},
      {"top local scale", [](Chain& c) { c.top->SetLocalScale({2, 2, 0.5f}); }},
      {"top rotate", [](Chain& c) { c.top->Rotate({0, 15, 0}); }},
      {"top translate", [](Chain& c) { c.top->Translate({0, 0, 2}); }},
      {"top look at", [](Chain& c) { c.top->LookAt({9, 2, 3}); }},
      {"mid position", [](Chain& c) { c.mid->SetPosition({0, 0, 0}); }},
      {"mid local rotation", [](Chain& c) { c.mid->SetLocalRotation(Quaternion::Euler(90, 0, 0)); }},
      {"mid rotate in world space", [](Chain& c) { c.mid->Rotate({0, 0, 30}, true); }},
      {"mid moved under other", [](Chain& c) { c.mid->SetParent(c.other, true); }},
      {"mid moved under other, local kept", [](Chain& c) { c.mid->SetParent(c.other, false); }},
      {"mid moved to the root, local kept", [](Chain& c) { c.mid->SetParent(nullptr, false); }},
      {"top moved under other", [](Chain& c) { c.top->SetParent(c.other, false); }},
      {"other moved after top went under it",
       [](Chain& c) {
         // Puts a new ancestor above the whole chain; the read and the move after it show whether
         // a change three levels up still reaches the leaf.
         c.top->SetParent(c.other, false);
         (void)c.leaf->position();
         c.other->SetLocalPosition({0, 7, 0});
       }},
      {"top moved, leaf read, then turned",
       [](Chain& c) {
         // The read between the two changes brings the leaf up to date, so the second change has
         // to mark it as out of date once more.
         c.top->SetLocalPosition({5, 0, 0});
         (void)c.leaf->rotation();
         (void)c.leaf->position();
         c.top->SetRotation(Quaternion::Euler(0, -60, 20));
       }},
      {"top moved, mid read, then scaled",
       [](Chain& c) {
         c.top->SetPosition({0, 1, 0});
         (void)c.mid->lossyScale();
         (void)c.mid->position();
         c.top->SetLocalScale({2, 2, 0.5f});
       }},
      {"mid moved twice, leaf read between",
       [](Chain& c) {
         // The matrix is the part read here, between two changes of the same kind to the same
         // transform.
         c.mid->SetLocalPosition({0, 0, 1});
         (void)c.leaf->worldToLocalMatrix();
         c.mid->SetLocalPosition({1, 0, 0});
       }},
  };
  for (const auto& [readName, readPose] : reads)
    for (const Change& ch : changes) {
      // Names the pair of read and change in a failure, as the checks below are shared by all of
      // them.
      SCOPED_TRACE(std::string(readName) + ", then " + ch.name);
      Chain read = build(&readPose), fresh = build(nullptr);
      ch.apply(read);
      ch.apply(fresh);
      // Only mid and leaf are compared, the two that were read before the change.
      for (auto [r, f] : {std::pair{read.mid, fresh.mid}, std::pair{read.leaf, fresh.leaf}}) {
        EXPECT_EQ(r->position(), f->position());
        EXPECT_EQ(r->rotation(), f->rotation());
        EXPECT_EQ(r->lossyScale(), f->lossyScale());
        EXPECT_EQ(r->InverseTransformPoint({1, 1, 1}), f->InverseTransformPoint({1, 1, 1}));
        EXPECT_EQ(r->TransformVector({0, 1, 0}), f->TransformVector({0, 1, 0}));
      }
    }
}

// A reader that skips a pose read while the change count stays must never miss a change.
// Readers of every level ask at different rates, on a tree where they read the pose on each
// new count and on one where they read only the count; at every skip the pose they kept must
// match, bit for bit, the same tree changed without any reads.
TEST_F(LifecycleTest, AChangeCountMovesWithEveryChangeOfTheWorldPose) {
  struct Tree {
    Transform *top, *mid, *leaf, *other;
  };
  auto build = [&] {
    Tree t;
    t.top = tw.Create("top")->transform();
    t.other = tw.Create("other")->transform();
    t.mid = tw.Create("mid", t.top)->transform();
    t.leaf = tw.Create("leaf", t.mid)->transform();
    t.top->SetPosition({1, 2, 3});
    t.other->SetPosition({-4, 0, 1});
    t.other->SetLocalScale({2, 1, 1});
    t.mid->SetLocalPosition({0, 1, 2});
    t.leaf->SetLocalPosition({1, 0, 0});
    return t;
  };
  struct Pose {
    Vector3 position, scale;
    Quaternion rotation;
    Matrix4x4 matrix;
    // Compares raw bytes, so even 0 and -0 differ. This holds as long as the struct has no
    // padding, whose bytes would be arbitrary.
    bool operator==(const Pose& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
  };
  auto poseOf = [](Transform* t) { return Pose{t->position(), t->lossyScale(), t->rotation(), t->localToWorldMatrix()}; };
  using Step = std::pair<const char*, std::function<void(Tree&)>>;
  // The steps build on each other, so their order matters: once mid is under other, moving other
  // has to reach mid and leaf. The steps that do nothing give a count the chance to stay.
  const Step steps[] = {
      {"top moved", [](Tree& t) { t.top->SetLocalPosition({5, 0, 0}); }},
      {"nothing", [](Tree&) {}},
      {"top set where it is", [](Tree& t) { t.top->SetPosition(t.top->position()); }},
      {"top turned", [](Tree& t) { t.top->Rotate({0, 15, 0}); }},
      {"mid scaled", [](Tree& t) { t.mid->SetLocalScale({1, 3, 1}); }},
      {"top scaled", [](Tree& t) { t.top->SetLocalScale({2, 2, 0.5f}); }},
      {"leaf moved", [](Tree& t) { t.leaf->SetPosition({0, 0, 0}); }},
      {"mid under other", [](Tree& t) { t.mid->SetParent(t.other, true); }},
      {"other moved", [](Tree& t) { t.other->SetPosition({3, 3, 3}); }},
      {"nothing", [](Tree&) {}},
      {"other turned", [](Tree& t) { t.other->SetRotation(Quaternion::Euler(0, -60, 20)); }},
      {"leaf under top, local kept", [](Tree& t) { t.leaf->SetParent(t.top, false); }},
      {"top looks away", [](Tree& t) { t.top->LookAt({9, 2, 3}); }},
      {"other under top", [](Tree& t) { t.other->SetParent(t.top, false); }},
      {"leaf under mid", [](Tree& t) { t.leaf->SetParent(t.mid, true); }},
      {"top moved twice", [](Tree& t) {
         t.top->Translate({0, 0, 2});
         t.top->Translate({0, 1, 0}, true);
       }},
      {"other scaled", [](Tree& t) { t.other->SetLocalScale({1, 1, -1}); }},
      {"mid to the root", [](Tree& t) { t.mid->SetParent(nullptr, false); }},
      {"mid turned", [](Tree& t) { t.mid->SetLocalEulerAngles({0, 0, 45}); }},
      {"mid given its own pose again", [](Tree& t) {
         t.mid->SetLocalEulerAngles({0, 0, 45});
         t.mid->SetLocalScale(t.mid->localScale());
         t.mid->SetRotation(t.mid->rotation());
       }},
      {"top moved", [](Tree& t) { t.top->SetLocalPosition({0, 0, 0}); }},
  };
  struct Reader {
    // A pointer to a member names the same place in the tree for whichever of the three trees is
    // used.
    Transform* Tree::*which;
    int every;       // asks at every n-th step
    bool readsPose;  // reads the pose on a new count, as the game's readers do
    // Starting at 0 relies on the count being past 0 at the first ask, because kept holds no real
    // pose until then.
    uint64_t seen = 0;
    Pose kept;
  };
  std::vector<Reader> readers;
  // Three levels, three rates and two ways of reading make 18 readers.
  for (Transform* Tree::*which : {&Tree::top, &Tree::mid, &Tree::leaf})
    for (int every : {1, 2, 3})
      for (bool readsPose : {true, false}) readers.push_back({which, every, readsPose, 0, Pose{}});
  Tree posed = build(), counted = build(), fresh = build();
  int skips = 0;
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(steps[i].first);
    // All three trees take the same step, so they differ just in how they were read before.
    for (Tree* t : {&posed, &counted, &fresh}) steps[i].second(*t);
    for (Reader& r : readers) {
      // A reader with every = 3 asks at steps 0, 3 and 6, so at step 3 a single look at the count
      // must reveal what steps 1, 2 and 3 changed.
      if (i % size_t(r.every)) continue;
      Transform* t = (r.readsPose ? posed : counted).*r.which;
      const uint64_t count = t->changeCount();
      const Pose now = poseOf(fresh.*r.which);
      // An equal count claims that nothing changed since the last ask, so the pose kept then must
      // still equal the reference.
      if (count == r.seen) {
        ++skips;
        EXPECT_TRUE(r.kept == now) << "skipped a change, asking every " << r.every;
        continue;
      }
      r.seen = count;
      // A count-only reader must not touch its own tree's pose, since that read could itself
      // affect how later changes are counted. It keeps the reference pose instead.
      r.kept = r.readsPose ? poseOf(t) : now;
      EXPECT_TRUE(r.kept == now);
    }
  }
  // The count stays when nothing above changed.
  EXPECT_GT(skips, 0);
  // By now mid is a root with leaf below it and other hangs under top, so moving other is outside
  // the leaf's chain.
  const uint64_t before = posed.leaf->changeCount();
  posed.other->SetPosition({1, 1, 1});
  EXPECT_EQ(posed.leaf->changeCount(), before);
}

// A pass calls a component as it stands when the pass reaches it: what an earlier one's
// Update does to a later one (past a run of components that take no update) shows in the same
// pass; a component added during the pass waits for its start. Default callbacks are left out
// without changing who is called.
TEST_F(LifecycleTest, APassCallsWhatAnEarlierComponentLeftOnTheWay) {
  struct Actor : Component {
    std::function<void()> act;
    void Update() override {
      // The exchange empties act before the call, so the action runs in one frame and not again in
      // the next.
      if (act) std::exchange(act, nullptr)();
    }
  };
  // Overrides LateUpdate but not Update, so leaving it out of the one pass must not drop it from
  // the other.
  struct LateOnly : Component {
    void LateUpdate() override { g_calls.push_back("lateOnly.LateUpdate"); }
  };
  struct Case {
    const char* name;
    bool startDisabled, startInactive;
    std::function<void(Recorder* later, GameObject* laterObject)> act;
    // Expected Update calls of the later recorder in the frame in which act runs.
    size_t updatesInThatFrame;
  };
  const Case cases[] = {
      {"disabled", false, false, [](Recorder* r, GameObject*) { r->SetEnabled(false); }, 0},
      {"enabled again", true, false, [](Recorder* r, GameObject*) { r->SetEnabled(true); }, 1},
      {"object deactivated", false, false, [](Recorder*, GameObject* go) { go->SetActive(false); }, 0},
      {"object activated again", false, true, [](Recorder*, GameObject* go) { go->SetActive(true); }, 1},
      {"destroyed at once", false, false, [](Recorder* r, GameObject*) { DestroyImmediate(r); }, 0},
      {"disabled and enabled", false, false,
       [](Recorder* r, GameObject*) {
         // Leaving and rejoining within one pass must neither lose the update nor give two.
         r->SetEnabled(false);
         r->SetEnabled(true);
       },
       1},
      {"a component added", false, false, [](Recorder*, GameObject* go) { AddRecorder(go, "added"); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_calls.clear();
    // Each case gets its own world, and the actor is made first so that the pass reaches it before
    // the recorder it acts on.
    TestWorld w;
    auto* actor = w.Create("actor")->AddComponent<Actor>();
    auto* filler = w.Create("filler");
    // These 20 override nothing, so they form the run that the pass may leave out between the
    // actor and the recorder.
    for (int i = 0; i < 20; ++i) filler->AddComponent<Component>();
    filler->AddComponent<LateOnly>();
    GameObject* laterObject = w.Create("later");
    Recorder* later = AddRecorder(laterObject, "later");
    w.Step(2);  // started, and every default callback met once
    // Done after the recorder has started, so that switching it on again during the pass needs no
    // Start first and its update can come in that same frame.
    if (c.startDisabled) later->SetEnabled(false);
    if (c.startInactive) laterObject->SetActive(false);
    w.Step();
    g_calls.clear();
    // Set after the settling frames and the clear, so the action falls into the next step, whose
    // calls alone are counted.
    actor->act = [&] { c.act(later, laterObject); };
    w.Step();
    EXPECT_EQ(CountOf("later.Update"), c.updatesInThatFrame);
    EXPECT_EQ(CountOf("added.Update"), 0u);
    EXPECT_EQ(CountOf("lateOnly.LateUpdate"), 1u);
    g_calls.clear();
    w.Step();
    // The added recorder starts and updates one frame after it was added; in the other cases none
    // exists.
    EXPECT_EQ(CountOf("added.Update"), std::string(c.name) == "a component added" ? 1u : 0u);
    EXPECT_EQ(CountOf("lateOnly.LateUpdate"), 1u);
  }
}

// A hook that adds a system (one made on first use) ends its walk over the systems as they
// were; the newcomer takes part from the next hook on, in its order.
TEST_F(LifecycleTest, ASystemAddedByAHookJoinsFromTheNextHook) {
  struct Probe : WorldSystem {
    std::string id;
    int order;
    std::function<void(World&)> onEarly;
    Probe(std::string i, int o) : id(std::move(i)), order(o) {}
    int Order() const override { return order; }
    void EarlyUpdate(World& w) override {
      g_calls.push_back(id + ".EarlyUpdate");
      // Emptied before it is called, so the system is added once, however many frames follow.
      if (onEarly) std::exchange(onEarly, nullptr)(w);
    }
    void Animate(World&) override { g_calls.push_back(id + ".Animate"); }
  };
  auto* a = tw->AddSystem<Probe>("a", 1);
  tw->AddSystem<Probe>("b", 2);
  // Order 0 puts the newcomer ahead of a, which is being called at that moment. A walk by index
  // over the live list would go from [a, b] at 0 to [early, a, b] at 1 and call a twice.
  a->onEarly = [](World& w) { w.AddSystem<Probe>("early", 0); };
  tw.Step();
  // "early" is absent from the EarlyUpdate entries yet comes first in Animate, in the same frame.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a.EarlyUpdate", "b.EarlyUpdate", "early.Animate", "a.Animate",
                                               "b.Animate"}));
}
