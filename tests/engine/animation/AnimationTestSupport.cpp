/*
 * Makes the test doubles reachable by name: behaviour classes for controller data, messages for
 * clip events, and animatable properties for sprite and color tracks. Every StateRecorder,
 * whichever animator it belongs to, writes to one static log, so a test has to clear that log
 * before comparing it.
 */
#include "AnimationTestSupport.h"

#include <algorithm>

#include "engine/animation/AnimatableProperties.h"
#include "engine/core/ClassRegistry.h"
#include "engine/scene/Messages.h"

namespace AnimTest {

using namespace Engine;

ENGINE_REGISTER_CLASS(StateRecorder, "Tests.Animation.StateRecorder");
ENGINE_REGISTER_CLASS(TestSprite, "Tests.Animation.TestSprite");
ENGINE_REGISTER_CLASS(Receiver, "Tests.Animation.Receiver");
ENGINE_REGISTER_MESSAGE(Receiver, OnStep);
ENGINE_REGISTER_MESSAGE(Receiver, OnAttack);
ENGINE_REGISTER_MESSAGE(Receiver, OnHitFrame);
ENGINE_REGISTER_MESSAGE(Receiver, OnAttackEnd);
ENGINE_REGISTER_MESSAGE(Receiver, OnCue);
ENGINE_REGISTER_MESSAGE(Receiver, OnCueNumber);
ENGINE_REGISTER_MESSAGE(Receiver, OnTarget);

namespace {
// The constructor registers the setters when g_registerSprite is initialised, so no test has to
// call it.
struct RegisterSprite {
  RegisterSprite() {
    AnimatableProperties::RegisterSprite<TestSprite>("TestSprite", "sprite", [](TestSprite& s, const std::string& name) {
      // Compared before the assignment below, so history holds changes only: idle_0 applied on two
      // frames in a row adds one entry.
      if (s.sprite != name) s.history.push_back(name);
      s.sprite = name;
    });
    AnimatableProperties::RegisterColor<TestSprite>("TestSprite", "color", [](TestSprite& s, Color c) { s.color = c; });
  }
} g_registerSprite;
}  // namespace

std::string AssetPath(const std::string& name) { return std::string(BRAWLER_SOURCE_DIR) + "/assets/tests/animation/" + name; }

size_t Receiver::Count(const std::string& c) const { return size_t(std::count(calls.begin(), calls.end(), c)); }

std::vector<std::string>& StateRecorder::Log() {
  // A function-local static is built on first use, whatever order the statics of other files are
  // initialised in.
  static std::vector<std::string> log;
  return log;
}
void StateRecorder::OnStateEnter(Animator& a, const AnimatorStateInfo&, int layer) {
  ++enters;
  Log().push_back(label + " enter L" + std::to_string(layer));
  if (auto hook = OnEnter()) hook(a, label);  // a copy: the hook may let itself go
}
std::function<void(Animator&, const std::string&)>& StateRecorder::OnEnter() {
  static std::function<void(Animator&, const std::string&)> hook;
  return hook;
}
void StateRecorder::OnStateUpdate(Animator&, const AnimatorStateInfo&, int layer) {
  Log().push_back(label + " update L" + std::to_string(layer));
}
void StateRecorder::OnStateExit(Animator&, const AnimatorStateInfo&, int layer) {
  Log().push_back(label + " exit L" + std::to_string(layer));
}

std::vector<std::string> EntersAndExits() {
  std::vector<std::string> out;
  // Matches the word with its surrounding spaces, as OnStateUpdate writes it: "Idle update L0" is
  // dropped, "Idle enter L0" is kept.
  for (auto& s : StateRecorder::Log())
    if (s.find(" update ") == std::string::npos) out.push_back(s);
  return out;
}

}  // namespace AnimTest
