/*
 * Tests the animator through a fighter controller loaded from the test assets, through controllers
 * parsed from inline JSON, and through the clip sampler called directly. In the fixture tests,
 * SetUp clears the logs and spawns an animator, the test sets parameters, tw.Step() runs animation
 * passes, and the expectations read states, the recorder log, received events or the sprite. The
 * first step enters the default states, so tests of transitions often step once before they set
 * anything. Expected times are counted in whole frames, so a different frame length would change
 * many of the numbers.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "AnimationTestSupport.h"
#include "engine/animation/AnimationAssets.h"
#include "engine/animation/Animator.h"
#include "engine/animation/ClipSampler.h"
#include "engine/core/StringHash.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;
using namespace AnimTest;
using Engine::Testing::TestWorld;

namespace {

// Loaded on first use and shared by the fixture's animators. A failed load would be kept as well,
// which the assertion in SetUp catches before a test body runs.
AnimatorControllerPtr Fighter() {
  static auto c = AnimationAssets::LoadController(AssetPath("fighter.controller.json"));
  return c;
}
AnimatorControllerPtr Boss() {
  static auto c = AnimationAssets::LoadController(AssetPath("boss.controller.json"));
  return c;
}

// Frames of 1/16 s keep every clip time exact in binary.
class AnimatorTest : public ::testing::Test {
 protected:
  TestWorld tw{1.0 / 16};
  GameObject* go = nullptr;
  Animator* anim = nullptr;
  TestSprite* sprite = nullptr;
  Receiver* rx = nullptr;

  void SetUp() override {
    ASSERT_TRUE(Fighter());
    // The recorder log is static and the message log is reached without the fixture, so entries
    // from an earlier test could upset the comparisons and counts here.
    StateRecorder::Log().clear();
    Log::Clear();
    std::tie(go, anim, sprite, rx) = Spawn("Fighter");
  }
  // Puts a further animator on the same controller into the fixture's world; the tuple order
  // matches the std::tie in SetUp.
  std::tuple<GameObject*, Animator*, TestSprite*, Receiver*> Spawn(const std::string& name) {
    auto* g = tw.Create(name);
    auto* s = g->AddComponent<TestSprite>();
    auto* r = g->AddComponent<Receiver>();
    auto* a = g->AddComponent<Animator>();
    a->SetController(Fighter());
    return {g, a, s, r};
  }
  bool In(const char* state, int layer = 0) const { return anim->GetCurrentAnimatorStateInfo(layer).IsName(state); }
  float Norm(int layer = 0) const { return anim->GetCurrentAnimatorStateInfo(layer).normalizedTime; }
};

TEST(StringHash, StableFnv1aValues) {
  // The reference values are unsigned and cast to int before comparing, so one above 0x7fffffff,
  // such as 0xe40c292c, is expected as a negative number.
  EXPECT_EQ(StringToHash(""), int(2166136261u));
  EXPECT_EQ(StringToHash("a"), int(0xe40c292cu));
  EXPECT_EQ(StringToHash("foobar"), int(0xbf9cf968u));
  // Proves that the hash works at compile time and that literals and std::string agree.
  static_assert(StringToHash("Idle") == Engine::StringToHash(std::string("Idle")));
  EXPECT_NE(StringToHash("Move"), StringToHash("Run"));
}

TEST_F(AnimatorTest, LoadsLayersParametersAndClipInfo) {
  EXPECT_EQ(anim->layerCount(), 3);
  EXPECT_EQ(anim->parameterCount(), 8);
  EXPECT_TRUE(anim->HasParameter(StringToHash("Speed")));
  // Read before any step: the controller's default values are in place as soon as it is set.
  EXPECT_FLOAT_EQ(anim->GetFloat("AnimSpeed"), 1.f);
  tw.Step();
  EXPECT_TRUE(In("Idle"));
  EXPECT_TRUE(In("AuraOff", 1));
  EXPECT_TRUE(In("Empty", 2));
  auto info = anim->GetCurrentAnimatorStateInfo(0);
  EXPECT_FLOAT_EQ(info.length, 0.5f);
  EXPECT_TRUE(info.loop);
  EXPECT_EQ(anim->GetCurrentClipName(0), "Idle");
  EXPECT_FLOAT_EQ(anim->GetCurrentClipFrameRate(0), 8.f);
  // Layer 2 rests in Empty, which has no clip, so the query gives null.
  EXPECT_EQ(anim->GetCurrentClip(2), nullptr);

  anim->SetInteger("Combo", 1);
  tw.Step();
  EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsTag("Attack"));
  EXPECT_FALSE(anim->GetCurrentAnimatorStateInfo(0).loop);
}

TEST_F(AnimatorTest, ConditionsPickTheState) {
  struct Case {
    const char* what;
    std::function<void(Animator&)> set;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"float above threshold", [](Animator& a) { a.SetFloat("Speed", 0.2f); }, "Run"},
      {"float at threshold is not greater", [](Animator& a) { a.SetFloat("Speed", 0.1f); }, "Idle"},
      {"int equals", [](Animator& a) { a.SetInteger("Combo", 1); }, "Attack"},
      {"int other value", [](Animator& a) { a.SetInteger("Combo", 2); }, "Idle"},
      {"trigger", [](Animator& a) { a.SetTrigger("Jump"); }, "Jump"},
      {"trigger set then reset", [](Animator& a) { a.SetTrigger("Jump"); a.ResetTrigger("Jump"); }, "Idle"},
      {"by hash", [](Animator& a) { a.SetFloat(StringToHash("Speed"), 3.f); }, "Run"},
      {"bool through any state", [](Animator& a) { a.SetBool("Dead", true); }, "Dead"},
  };
  for (const auto& c : cases) {
    // Each case gets its own animator, because parameters set by one case would carry over into
    // the next. The first step enters Idle, and the second one evaluates the condition. Animators
    // from earlier cases keep running in the same world.
    auto [g, a, s, r] = Spawn(c.what);
    tw.Step();
    c.set(*a);
    tw.Step();
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName(c.expected)) << c.what;
  }
}

TEST_F(AnimatorTest, TriggerIsConsumedOnceAndExitTimeReturns) {
  tw.Step();
  anim->SetTrigger("Jump");
  tw.Step();
  ASSERT_TRUE(In("Jump"));
  EXPECT_FALSE(anim->GetBool("Jump"));  // consumed by the transition
  EXPECT_EQ(sprite->sprite, "jump_0");
  // Jump lasts 0.25 s: four frames of 1/16 s, then its exit-time transition to Idle.
  tw.Step(2);
  // Jump was entered at time 0, so two frames bring it to 0.125 s, half its length, where jump_1
  // shows.
  EXPECT_TRUE(In("Jump"));
  EXPECT_EQ(sprite->sprite, "jump_1");
  tw.Step();
  EXPECT_TRUE(In("Jump"));
  tw.Step();
  EXPECT_TRUE(In("Idle"));
  // A trigger that was still set would start Jump again within these frames, and the count of
  // enters below would exceed one.
  tw.Step(20);
  EXPECT_TRUE(In("Idle"));
  int jumps = 0;
  for (auto& s : StateRecorder::Log()) jumps += s == "Jump enter L0";
  EXPECT_EQ(jumps, 1);
}

TEST_F(AnimatorTest, AnyStateTransitionsComeFirstInListOrder) {
  tw.Step();
  // Any-state beats the state's own transition.
  anim->SetTrigger("Jump");
  anim->SetTrigger("Hit");
  tw.Step();
  EXPECT_TRUE(In("Hit"));
  EXPECT_TRUE(anim->GetBool("Jump"));  // not taken, so still set
  // Cleared so that the leftover trigger can't take part in the next check.
  anim->ResetTrigger("Jump");

  // The first any-state transition in the list wins; it may not re-enter its own state.
  anim->SetTrigger("Hit");
  anim->SetBool("Dead", true);
  tw.Step();
  EXPECT_TRUE(In("Dead"));
  EXPECT_TRUE(anim->GetBool("Hit"));
  anim->ResetTrigger("Hit");
  // Dead stays true for all ten frames, so an any-state transition that could re-enter its own
  // state would log more than one enter.
  tw.Step(10);
  int deadEnters = 0;
  for (auto& s : StateRecorder::Log()) deadEnters += s == "Dead enter L0";
  EXPECT_EQ(deadEnters, 1);
}

TEST_F(AnimatorTest, AnyStateConditionCanBlockIt) {
  tw.Step();
  anim->SetInteger("BlockAnyState", 1);
  anim->SetTrigger("Hit");
  // A failing second condition doesn't consume the trigger. Hit is still set when BlockAnyState
  // returns to 0, so the transition is then taken without another SetTrigger.
  tw.Step(3);
  EXPECT_TRUE(In("Idle"));
  anim->SetInteger("BlockAnyState", 0);
  tw.Step();
  EXPECT_TRUE(In("Hit"));
}

TEST_F(AnimatorTest, StateBehavioursRunInOrderWithTheirLayer) {
  tw.Step();
  // Layer 0 finishes its enter and update before layer 1 begins. Layer 2's Empty state logs
  // nothing.
  EXPECT_EQ(StateRecorder::Log(),
            (std::vector<std::string>{"Idle enter L0", "Idle update L0", "AuraOff enter L1", "AuraOff update L1"}));
  StateRecorder::Log().clear();
  anim->SetFloat("Speed", 1);
  anim->SetBool("Charging", true);
  tw.Step();
  // On the frame of a transition the old state gets its exit but no update, while the new state
  // gets both enter and update.
  EXPECT_EQ(StateRecorder::Log(), (std::vector<std::string>{"Idle exit L0", "Run enter L0", "Run update L0",
                                                            "AuraOff exit L1", "AuraOn enter L1", "AuraOn update L1"}));
}

TEST_F(AnimatorTest, LayersAreIndependentAndRecordsArePerAnimator) {
  auto [g2, a2, s2, r2] = Spawn("Other");
  tw.Step();
  anim->SetBool("Charging", true);
  tw.Step();
  EXPECT_TRUE(In("AuraOn", 1));
  EXPECT_TRUE(In("Idle", 0));
  anim->SetFloat("Speed", 1);
  tw.Step();
  EXPECT_TRUE(In("Run", 0));
  EXPECT_TRUE(In("AuraOn", 1));
  anim->SetBool("Charging", false);
  tw.Step();
  EXPECT_TRUE(In("AuraOff", 1));
  EXPECT_TRUE(In("Run", 0));
  EXPECT_TRUE(a2->GetCurrentAnimatorStateInfo(0).IsName("Idle"));

  auto mine = anim->GetBehaviours<StateRecorder>();
  auto theirs = a2->GetBehaviours<StateRecorder>();
  ASSERT_EQ(mine.size(), 8u);
  ASSERT_EQ(theirs.size(), mine.size());
  // Both animators use one controller, so differing pointers show that each has its own recorder
  // instances. Shared ones would mix their `enters` counts: Run was entered once here and not at
  // all by the other animator.
  for (size_t i = 0; i < mine.size(); ++i) EXPECT_NE(mine[i], theirs[i]);
  EXPECT_EQ(mine[1]->label, "Run");
  EXPECT_EQ(mine[1]->enters, 1);
  EXPECT_EQ(theirs[1]->enters, 0);
}

TEST_F(AnimatorTest, SelfTransitionExitsThenEnters) {
  tw.Step();
  anim->SetTrigger("Hit");
  tw.Step(2);
  ASSERT_TRUE(In("Hit"));
  // Hit has to be past its start here, or the time of 0 checked below wouldn't prove a restart.
  EXPECT_GT(Norm(), 0.f);
  StateRecorder::Log().clear();
  anim->SetTrigger("Hit");
  tw.Step();
  EXPECT_TRUE(In("Hit"));
  EXPECT_FLOAT_EQ(Norm(), 0.f);
  EXPECT_EQ(EntersAndExits(), (std::vector<std::string>{"Hit exit L0", "Hit enter L0"}));
}

TEST_F(AnimatorTest, EventsFireOncePerPassWithArguments) {
  tw.Step();
  anim->SetFloat("Speed", 1);
  tw.Step();  // Run entered at time 0
  ASSERT_TRUE(In("Run"));
  tw.Step(16);  // one second: two passes of the 0.5 s loop
  EXPECT_EQ(rx->Count("OnStep 1"), 2u);
  EXPECT_EQ(rx->Count("OnStep 2"), 2u);
  EXPECT_EQ(rx->calls.front(), "OnStep 1");

  // A long frame skips over an event: it still fires, once.
  tw.SetFrameDelta(0.3);
  tw.Step();
  // Run stood at exactly two passes, so this frame ends 0.3 s into the third: past the first step
  // event, but short of the second, whose count stays at 2.
  EXPECT_EQ(rx->Count("OnStep 1"), 3u);
  EXPECT_EQ(rx->Count("OnStep 2"), 2u);

  // Paused game time: nothing fires again.
  tw.SetFrameDelta(1.0 / 16);
  const size_t before = rx->calls.size();
  Time::SetTimeScale(0);
  tw.Step(20);
  EXPECT_EQ(rx->calls.size(), before);
  // The time scale isn't set through tw, so the test puts it back itself.
  Time::SetTimeScale(1);
}

TEST_F(AnimatorTest, EventsOfANonLoopingClipFireOnceIncludingItsEdges) {
  tw.Step();
  anim->SetInteger("Combo", 1);
  tw.Step();  // Attack entered: the event keyed at 0 fires at once
  ASSERT_TRUE(In("Attack"));
  EXPECT_EQ(rx->calls, (std::vector<std::string>{"OnAttack start"}));
  tw.Step(30);  // far past the end; Combo stays 1 so the state holds
  EXPECT_TRUE(In("Attack"));
  // The 30 frames cover 1.875 s, yet each event appears once, the one at the end included.
  // Receiver keeps four characters of a number, so 2.5 reads "2.50".
  EXPECT_EQ(rx->calls, (std::vector<std::string>{"OnAttack start", "OnHitFrame 2.50", "OnAttackEnd"}));
}

TEST_F(AnimatorTest, PlayAtNormalizedTime) {
  tw.Step();
  anim->SetFloat("Speed", 1);  // keeps Run from leaving again
  anim->Play("Run", 0, 0.5f);
  EXPECT_TRUE(In("Idle"));  // applied in the next animation pass, before transitions
  tw.Step();
  EXPECT_TRUE(In("Run"));
  // A played state already advances in the pass that applies it, unlike one entered by a
  // transition, which starts at 0. One frame is 0.0625 / 0.5 = 0.125 of Run, so the time is 0.625.
  EXPECT_FLOAT_EQ(Norm(), 0.5f + 0.0625f / 0.5f);
  EXPECT_EQ(EntersAndExits().back(), "Run enter L0");
  EXPECT_EQ(rx->Count("OnStep 1"), 0u);  // keyed before the start point
  tw.Step();
  EXPECT_EQ(rx->Count("OnStep 2"), 1u);
  // Playing the state that already plays, without a time, keeps its time.
  anim->Play("Run");
  tw.Step();
  // Three frames have passed since the start point: 0.5 + 3 * 0.125 = 0.875. A restart would have
  // fallen back towards 0.
  EXPECT_FLOAT_EQ(Norm(), 0.5f + 3 * 0.0625f / 0.5f);
  // An unknown state is refused with a warning.
  anim->Play("Nowhere");
  EXPECT_TRUE(Log::Contains("Play of unknown state"));
}

TEST_F(AnimatorTest, PlayBeforeTheFirstPassSkipsTheDefaultState) {
  anim->Play("Hit", 0, 0.5f);
  tw.Step();
  EXPECT_TRUE(In("Hit"));
  // Idle never appears, as the request is applied before layer 0 enters its default. Layer 1
  // wasn't addressed and enters its own default as usual.
  EXPECT_EQ(EntersAndExits(), (std::vector<std::string>{"Hit enter L0", "AuraOff enter L1"}));
}

TEST_F(AnimatorTest, CrossFadeInFixedAndNormalizedTime) {
  tw.Step();
  anim->SetFloat("Speed", 1);
  anim->CrossFadeInFixedTime("Run", 0.25f);
  tw.Step();
  EXPECT_TRUE(anim->IsInTransition(0));
  EXPECT_TRUE(In("Idle"));
  EXPECT_TRUE(anim->GetNextAnimatorStateInfo(0).IsName("Run"));
  // Exit and enter are both logged when the blend starts, although the current state still reads
  // Idle until it ends.
  EXPECT_EQ(EntersAndExits(), (std::vector<std::string>{"Idle enter L0", "AuraOff enter L1", "Idle exit L0", "Run enter L0"}));
  tw.Step(2);  // the blend counts the frame it started in
  EXPECT_TRUE(anim->IsInTransition(0));
  // The fade of 0.25 s takes four frames of 1/16 s: the one that started it, the two above and
  // this one.
  tw.Step();
  EXPECT_FALSE(anim->IsInTransition(0));
  EXPECT_TRUE(In("Run"));
  // Outside a blend there is no next state, and its hash reads 0.
  EXPECT_EQ(anim->GetNextAnimatorStateInfo(0).nameHash, 0);

  // Normalised: half of Run's 0.5 s is 0.25 s again.
  anim->SetFloat("Speed", 0);
  anim->CrossFade("Idle", 0.5f);
  // Again four frames in all: after three the blend still runs, and the fourth completes it.
  tw.Step(3);
  EXPECT_TRUE(anim->IsInTransition(0));
  tw.Step();
  EXPECT_TRUE(In("Idle"));
}

TEST_F(AnimatorTest, SpriteTrackShowsFramesAtTheirTimes) {
  // Idle: four frames at 8 fps on a 0.5 s loop; frames of 1/16 s.
  tw.Step(9);
  // The default state advances on its very first frame, so nine frames reach 9/16 s, past the wrap
  // at 0.5 s and back in idle_0. Sprites such as idle_1 show on two frames, but history records
  // only the change.
  EXPECT_EQ(sprite->history, (std::vector<std::string>{"idle_0", "idle_1", "idle_2", "idle_3", "idle_0"}));
  // The speed parameter scales the state's time.
  anim->SetFloat("Speed", 1);
  anim->SetFloat("AnimSpeed", 2);
  tw.Step();
  EXPECT_EQ(sprite->sprite, "run_0");
  tw.Step();
  // Run was entered at 0, and one frame at double speed adds 2 * 0.0625 s, a quarter of its 0.5 s.
  EXPECT_FLOAT_EQ(Norm(), 0.25f);
  EXPECT_EQ(sprite->sprite, "run_1");
  // So does the animator's own speed.
  anim->SetSpeed(0);
  tw.Step(5);
  EXPECT_FLOAT_EQ(Norm(), 0.25f);
}

TEST_F(AnimatorTest, ControllerSwapStartsTheNewController) {
  tw.Step();
  anim->SetFloat("Speed", 1);
  tw.Step();
  StateRecorder::Log().clear();
  anim->SetController(Boss());
  // Layers and parameter defaults switch at once, while the new default state is entered by the
  // next step.
  EXPECT_EQ(anim->layerCount(), 1);
  EXPECT_FLOAT_EQ(anim->GetFloat("Rage"), 0.5f);
  tw.Step();
  EXPECT_TRUE(In("Stand"));
  EXPECT_EQ(sprite->sprite, "boss_stand");
  // The log was cleared before the swap, so this also shows that the abandoned Run state gets no
  // exit callback.
  EXPECT_EQ(EntersAndExits(), (std::vector<std::string>{"Stand enter L0"}));
  anim->SetTrigger("Roar");
  tw.Step();
  EXPECT_TRUE(In("Roar"));
  EXPECT_EQ(sprite->sprite, "boss_roar");

  // Parameters of the old controller are unknown now: one warning per name.
  anim->SetFloat("Speed", 1);
  anim->SetFloat("Speed", 2);
  anim->SetBool("Dead", true);
  EXPECT_EQ(Log::Count("unknown parameter 'Speed'"), 1u);
  EXPECT_EQ(Log::Count("unknown parameter 'Dead'"), 1u);

  // No controller: the animator does nothing.
  anim->SetController(nullptr);
  tw.Step();
  EXPECT_EQ(anim->layerCount(), 0);
}

TEST_F(AnimatorTest, DisableResetsUnlessAskedToKeepState) {
  tw.Step();
  anim->SetFloat("Speed", 1);
  tw.Step();
  ASSERT_TRUE(In("Run"));
  anim->SetEnabled(false);
  tw.Step(3);
  anim->SetEnabled(true);
  tw.Step();
  EXPECT_TRUE(In("Idle"));
  // The reset covers the parameters as well as the states, so Speed has to be set again below.
  EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 0.f);

  anim->keepAnimatorStateOnDisable = true;
  anim->SetFloat("Speed", 1);
  tw.Step();
  ASSERT_TRUE(In("Run"));
  const float norm = Norm();
  anim->SetEnabled(false);
  tw.Step(3);
  EXPECT_FLOAT_EQ(Norm(), norm);  // not updated while disabled
  anim->SetEnabled(true);
  tw.Step();
  EXPECT_TRUE(In("Run"));

  // Rebind starts over even with keepAnimatorStateOnDisable set.
  anim->Rebind();
  tw.Step();
  EXPECT_TRUE(In("Idle"));
}

TEST_F(AnimatorTest, ItsObjectSwitchedOffAndOnByAStateCallbackStartsOverAfterTheUpdate) {
  // A unit put back into its pool and taken out again from one of its own state callbacks: the
  // layers being walked are not torn down under the callback.
  tw.Step();
  anim->SetFloat("Speed", 1);
  StateRecorder::OnEnter() = [this](Animator&, const std::string& label) {
    if (label != "Run") return;
    // Removes the hook before switching the object, so a later enter can't trigger it again. This
    // lambda goes on running because StateRecorder calls a copy.
    StateRecorder::OnEnter() = nullptr;
    go->SetActive(false);
    go->SetActive(true);
  };
  tw.Step();
  // Needed if Run was never entered: the hook captures this fixture and, being stored in a static,
  // would outlive it.
  StateRecorder::OnEnter() = nullptr;
  // Run was entered during this very step, but once the step is over the animator already reads as
  // Idle with default parameters.
  EXPECT_TRUE(In("Idle"));
  EXPECT_FLOAT_EQ(anim->GetFloat("Speed"), 0.f);
  tw.Step();
  EXPECT_TRUE(In("Idle"));
}

TEST_F(AnimatorTest, ClipEventsCanPassAnObject) {
  AnimationClip clip;
  clip.name = "Throw";
  clip.length = 1;
  AnimationEvent e;
  e.time = 0.5f;
  e.functionName = "OnTarget";
  e.arg.kind = MessageArg::Kind::Object;
  auto* target = tw.Create("Target");
  e.arg.objectValue = target;
  clip.events.push_back(e);
  ClipSampler sampler;
  // No animator plays this clip; the sampler gets three adjoining time windows instead. The event
  // at 0.5 s lies only in the middle one, so a single call is expected.
  sampler.FireEvents(*go, clip, 0, 0.25f, true);
  sampler.FireEvents(*go, clip, 0.25f, 0.75f, false);
  sampler.FireEvents(*go, clip, 0.75f, 1.f, false);
  EXPECT_EQ(rx->calls, (std::vector<std::string>{"OnTarget Target"}));
}

TEST(AnimatorPropertyTracks, FloatColorVectorAndActiveTracks) {
  const char* json = R"({
    "name": "Props",
    "clips": [ { "name": "Flash", "length": 1, "tracks": [
      { "path": "Body", "component": "Transform", "property": "localPosition.x", "type": "float",
        "keys": [ { "time": 0, "value": 0 }, { "time": 1, "value": 2 } ] },
      { "path": "Body", "component": "Transform", "property": "localScale", "type": "vector",
        "keys": [ { "time": 0, "value": [1, 1, 1] }, { "time": 1, "value": [3, 1, 1] } ] },
      { "component": "TestSprite", "property": "color", "type": "color",
        "keys": [ { "time": 0, "value": [1, 1, 1, 1] }, { "time": 1, "value": [1, 0, 0, 0] } ] },
      { "path": "Body/Spark", "component": "GameObject", "property": "active", "type": "bool",
        "keys": [ { "time": 0, "value": true }, { "time": 0.5, "value": false } ] },
      { "path": "Nobody", "component": "Transform", "property": "localPosition", "type": "vector",
        "keys": [ { "time": 0, "value": [0, 0, 0] } ] }
    ] } ],
    "layers": [ { "states": [ { "name": "Flash", "clip": "Flash" } ] } ]
  })";
  auto controller = AnimationAssets::ParseController(json, "props.controller.json");
  ASSERT_TRUE(controller);
  TestWorld tw(0.25);
  auto* root = tw.Create("Root");
  auto* sprite = root->AddComponent<TestSprite>();
  auto* body = tw.Create("Body", root->transform());
  auto* spark = tw.Create("Spark", body->transform());
  auto* anim = root->AddComponent<Animator>();
  anim->SetController(controller);
  tw.Step();  // t = 0.25
  // A quarter of the way between the keys, 0 to 2 gives 0.5, 1 to 3 gives 1.5, and the colour
  // channels running from 1 to 0 give 0.75.
  EXPECT_FLOAT_EQ(body->transform()->localPosition().x, 0.5f);
  EXPECT_FLOAT_EQ(body->transform()->localScale().x, 1.5f);
  EXPECT_TRUE(sprite->color == Color(1, 0.75f, 0.75f, 0.75f));
  EXPECT_TRUE(spark->activeSelf());
  tw.Step();  // t = 0.5
  // A bool track doesn't blend: the first key holds until 0.5 s, and the second applies from
  // exactly then.
  EXPECT_FALSE(spark->activeSelf());
  tw.Step(4);  // clamped at the end of a non-looping clip
  EXPECT_FLOAT_EQ(body->transform()->localPosition().x, 2.f);
  // The clip was applied on six frames, but the missing path is reported once and doesn't stop the
  // other tracks.
  EXPECT_EQ(Log::Count("animates missing object 'Nobody'"), 1u);
}

TEST(AnimatorPropertyTracks, ARebindFindsTheTargetsAgain) {
  // The targets of the clip applied last are kept from frame to frame; a rebind looks again.
  const char* json = R"({
    "name": "Slide",
    "clips": [ { "name": "Slide", "length": 1, "tracks": [
      { "path": "Body", "component": "Transform", "property": "localPosition.x", "type": "float",
        "keys": [ { "time": 0, "value": 0 }, { "time": 1, "value": 2 } ] }
    ] } ],
    "layers": [ { "states": [ { "name": "Slide", "clip": "Slide" } ] } ]
  })";
  auto controller = AnimationAssets::ParseController(json, "slide.controller.json");
  ASSERT_TRUE(controller);
  TestWorld tw(0.25);
  auto* root = tw.Create("Root");
  auto* anim = root->AddComponent<Animator>();
  anim->SetController(controller);
  tw.Step();  // no body yet
  auto* body = tw.Create("Body", root->transform());
  tw.Step();
  // The state is at t = 0.5, where the track would set x to 1. The value 0 shows that the earlier
  // lookup, which found no Body, is still in use.
  EXPECT_FLOAT_EQ(body->transform()->localPosition().x, 0.f);
  anim->Rebind();
  tw.Step();  // the state starts over: t = 0.25
  EXPECT_FLOAT_EQ(body->transform()->localPosition().x, 0.5f);
}

TEST(AnimatorLoad, BadDataIsALoadErrorNamingAssetAndState) {
  struct Case {
    const char* what;
    const char* layers;
    const char* expected;
  };
  // Each row pairs a layers array with part of the message it must cause. The wrapper below
  // declares one bool parameter, Flag, which is why mode "greater" doesn't fit it. The clip path
  // with ".." is reported like a missing clip.
  const std::vector<Case> cases = {
      {"unknown parameter", R"([{"states":[{"name":"Idle","transitions":[{"to":"Idle","conditions":[{"parameter":"Nope","mode":"if"}]}]}]}])",
       "state 'Idle': condition on unknown parameter 'Nope'"},
      {"missing clip", R"([{"states":[{"name":"Walk","clip":"missing.clip.json"}]}])", "state 'Walk': missing clip 'missing.clip.json'"},
      {"clip path climbing out", R"([{"states":[{"name":"Walk","clip":"../run.clip.json"}]}])", "state 'Walk': missing clip"},
      {"unknown destination", R"([{"states":[{"name":"Idle","transitions":[{"to":"Fly"}]}]}])",
       "state 'Idle': transition to unknown state 'Fly'"},
      {"unknown behaviour", R"([{"states":[{"name":"Idle","behaviours":[{"class":"No.Such.Record"}]}]}])",
       "state 'Idle': unknown state behaviour class 'No.Such.Record'"},
      {"mode does not fit", R"([{"states":[{"name":"Idle","transitions":[{"to":"Idle","conditions":[{"parameter":"Flag","mode":"greater"}]}]}]}])",
       "state 'Idle': condition mode does not fit parameter 'Flag'"},
      {"unknown default", R"([{"defaultState":"Sleep","states":[{"name":"Idle"}]}])", "unknown default state 'Sleep'"},
      {"bad record field", R"([{"states":[{"name":"Idle","behaviours":[{"class":"Tests.Animation.StateRecorder","fields":{"label":3}}]}]}])",
       "/layers/0/states/0/behaviours/0/fields/label: expected a string"},
      {"duplicate state", R"([{"states":[{"name":"Idle"},{"name":"Idle"}]}])", "state 'Idle' is listed twice"},
  };
  for (const auto& c : cases) {
    // Without this, a message from an earlier case could satisfy the checks of the current one.
    Log::Clear();
    std::string json = std::string(R"({"parameters":[{"name":"Flag","type":"bool"}],"layers":)") + c.layers + "}";
    auto controller = AnimationAssets::ParseController(json, "bad.controller.json", AssetPath(""));
    EXPECT_FALSE(controller) << c.what;
    // The asset name and the JSON path must appear at error level, whatever the specific message
    // says.
    EXPECT_TRUE(Log::Contains(LogLevel::Error, "bad.controller.json: /layers/0")) << c.what;
    EXPECT_TRUE(Log::Contains(c.expected)) << c.what;
  }
  Log::Clear();
  EXPECT_FALSE(AnimationAssets::ParseController("{ not json", "broken.controller.json"));
  EXPECT_TRUE(Log::Contains("broken.controller.json: /: JSON syntax error"));
  EXPECT_FALSE(AnimationAssets::LoadController(AssetPath("absent.controller.json")));
  EXPECT_TRUE(Log::Contains("cannot be read"));
}

}  // namespace

namespace {

// Exit times on a looping 1 s state, checked frame by frame: below 1 the mark comes round
// every pass (and a frame that jumps over it still counts); from 1 up it is reached once.
TEST(AnimatorExitTime, LoopingStatesReachTheirMarkEachPass) {
  struct Case {
    float exitTime;
    float goAtNorm;  // the bool condition is set once the state reaches this time
    // The clip lasts 1 s, so the frame length in seconds is also the step in normalised time.
    double frame;
    float expectedLeaveNorm;  // normalised time at which the transition is taken
  };
  const std::vector<Case> cases = {
      {0.5f, 0.f, 0.125, 0.5f},     // reached in the first pass
      {0.5f, 0.75f, 0.125, 0.875f},  // condition late: the fraction is already past the mark
      {0.5f, 0.25f, 0.125, 0.5f},
      {0.95f, 0.f, 0.3125, 1.25f},  // 0.9375 -> 1.25 jumps over 0.95
      {2.0f, 0.f, 0.25, 2.0f},      // once, after two passes
  };
  for (const auto& c : cases) {
    // Doubled braces are fmt's escape for literal ones; the lone {} receives the exit time.
    std::string json = fmt::format(R"({{
      "parameters": [ {{ "name": "Go", "type": "bool" }} ],
      "clips": [ {{ "name": "Loop", "length": 1, "loop": true }} ],
      "layers": [ {{ "states": [
        {{ "name": "A", "clip": "Loop",
           "transitions": [ {{ "to": "B", "exitTime": {}, "conditions": [ {{ "parameter": "Go", "mode": "true" }} ] }} ] }},
        {{ "name": "B" }} ] }} ] }})",
                                   c.exitTime);
    auto controller = AnimationAssets::ParseController(json, "exit.controller.json");
    ASSERT_TRUE(controller);
    TestWorld tw(c.frame);
    auto* anim = tw.Create("A")->AddComponent<Animator>();
    anim->SetController(controller);
    // Holds A's time before the most recent step. Once B is reached, adding one frame gives the
    // time at which A was left: in the second case 0.75 + 0.125 = 0.875.
    float lastInA = -1;
    // The limit of 64 frames turns a transition that is never taken into a failed assertion below
    // instead of an endless loop.
    for (int f = 0; f < 64 && !anim->GetCurrentAnimatorStateInfo(0).IsName("B"); ++f) {
      lastInA = anim->GetCurrentAnimatorStateInfo(0).normalizedTime;
      if (lastInA >= c.goAtNorm) anim->SetBool("Go", true);
      tw.Step();
    }
    ASSERT_TRUE(anim->GetCurrentAnimatorStateInfo(0).IsName("B")) << "exit " << c.exitTime;
    EXPECT_FLOAT_EQ(lastInA + float(c.frame), c.expectedLeaveNorm) << "exit " << c.exitTime << " go " << c.goAtNorm;
  }
}

}  // namespace
