#pragma once
// A record on an animator state that sets named bool parameters when its state is entered or
// left, in the order the data lists them.
#include <string>
#include <vector>

#include "engine/animation/StateMachineBehaviour.h"
#include "engine/serialization/EnumNames.h"

namespace Engine {
class FieldVisitor;
}

namespace Core::Character {

class AnimationBoolParameterSetter : public Engine::StateMachineBehaviour {
 public:
  enum class ResetTriggerType { OnStateEnter = 0, OnStateExit = 1 };
  ENGINE_ENUM_NAMES_FRIEND(ResetTriggerType, {"OnStateEnter", 0}, {"OnStateExit", 1})
  struct ParameterNameValueArgs {
    std::string ParameterName;
    bool Value = false;
    void VisitFields(Engine::FieldVisitor& v);
  };
  struct ResetArgs {
    ResetTriggerType ResetTrigger = ResetTriggerType::OnStateEnter;
    std::vector<ParameterNameValueArgs> Parameters;
    void VisitFields(Engine::FieldVisitor& v);
  };
  std::vector<ResetArgs> resetArgs;

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnStateEnter(Engine::Animator& a, const Engine::AnimatorStateInfo&, int) override {
    Apply(a, ResetTriggerType::OnStateEnter);
  }
  void OnStateExit(Engine::Animator& a, const Engine::AnimatorStateInfo&, int) override {
    Apply(a, ResetTriggerType::OnStateExit);
  }

 private:
  void Apply(Engine::Animator& a, ResetTriggerType when) const;
};

}  // namespace Core::Character
