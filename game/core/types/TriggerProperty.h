#pragma once
// An animator trigger name as data: weapons and carried props name the trigger of their move.
#include <string>

#include "engine/serialization/FieldVisitor.h"

namespace Core {

struct TriggerProperty {
  std::string trigger;
  /// Kept for the editor; nothing reads it at run time.
  std::string adress;
  operator const std::string&() const { return trigger; }
  void VisitFields(Engine::FieldVisitor& v) {
    v.Field("trigger", trigger);
    v.Field("adress", adress);
  }
};

}  // namespace Core
