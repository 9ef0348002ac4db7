#pragma once
// Recording doubles for animation tests: a sprite holder the clips can animate, a receiver of
// clip events and timeline signals, and a state record that logs its callbacks.
#include <functional>
#include <string>
#include <vector>

#include "engine/animation/StateMachineBehaviour.h"
#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/serialization/FieldVisitor.h"

namespace AnimTest {

std::string AssetPath(const std::string& name);

/// Stands in for a sprite renderer: registered as "TestSprite" with "sprite" and "color".
class TestSprite : public Engine::Component {
 public:
  ENGINE_CLONEABLE(TestSprite)
  std::string sprite;
  Engine::Color color = Engine::Color::white();
  std::vector<std::string> history;  // each change of sprite
};

/// Receives "OnStep", "OnAttack", "OnHitFrame", "OnAttackEnd", "OnCue", "OnCueNumber".
class Receiver : public Engine::Component {
 public:
  ENGINE_CLONEABLE(Receiver)
  std::vector<std::string> calls;
  void OnStep(int n) { calls.push_back("OnStep " + std::to_string(n)); }
  void OnAttack(const std::string& s) { calls.push_back("OnAttack " + s); }
  void OnHitFrame(float f) { calls.push_back("OnHitFrame " + std::to_string(f).substr(0, 4)); }
  void OnAttackEnd() { calls.push_back("OnAttackEnd"); }
  void OnCue(const std::string& s) { calls.push_back("OnCue " + s); }
  void OnCueNumber(float f) { calls.push_back("OnCueNumber " + std::to_string(f).substr(0, 4)); }
  void OnTarget(Engine::Object* o) { calls.push_back(std::string("OnTarget ") + (o ? o->GetName() : "none")); }
  size_t Count(const std::string& c) const;
};

/// "Tests.Animation.StateRecorder": logs "<label> enter L<layer>", "... update ...", "... exit ...".
class StateRecorder : public Engine::StateMachineBehaviour {
 public:
  static std::vector<std::string>& Log();
  /// Called after an enter is logged, with the animator and the state's label (empty: none).
  static std::function<void(Engine::Animator&, const std::string&)>& OnEnter();
  std::string label;
  int enters = 0;
  void VisitFields(Engine::FieldVisitor& v) override { v.Field("label", label); }
  void OnStateEnter(Engine::Animator&, const Engine::AnimatorStateInfo&, int layer) override;
  void OnStateUpdate(Engine::Animator&, const Engine::AnimatorStateInfo&, int layer) override;
  void OnStateExit(Engine::Animator&, const Engine::AnimatorStateInfo&, int layer) override;
};

/// Log entries without the update lines.
std::vector<std::string> EntersAndExits();

}  // namespace AnimTest
