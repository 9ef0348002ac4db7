/*
 * Sets an animator's bool parameters from lists held in data, choosing the lists by whether the
 * state is being entered or left.
 */
#include "game/character/AnimationBoolParameterSetter.h"

#include "engine/animation/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/serialization/EnumNames.h"
#include "engine/serialization/FieldVisitor.h"

namespace Core::Character {

ENGINE_REGISTER_CLASS(AnimationBoolParameterSetter, "Core.Character.AnimationBoolParameterSetter");

void AnimationBoolParameterSetter::ParameterNameValueArgs::VisitFields(Engine::FieldVisitor& v) {
  v.Field("ParameterName", ParameterName);
  v.Field("Value", Value);
}

void AnimationBoolParameterSetter::ResetArgs::VisitFields(Engine::FieldVisitor& v) {
  v.Field("ResetTrigger", ResetTrigger);
  v.Field("Parameters", Parameters);
}

void AnimationBoolParameterSetter::VisitFields(Engine::FieldVisitor& v) { v.Field("resetArgs", resetArgs); }

// Lists for the other moment are skipped. The rest run in stored order, so when two entries name
// the same parameter the later one wins: true followed by false leaves it false.
void AnimationBoolParameterSetter::Apply(Engine::Animator& a, ResetTriggerType when) const {
  for (const auto& r : resetArgs)
    if (r.ResetTrigger == when)
      for (const auto& p : r.Parameters) a.SetBool(p.ParameterName, p.Value);
}

}  // namespace Core::Character
