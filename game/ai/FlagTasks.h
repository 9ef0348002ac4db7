#pragma once
// Timed flags of the unit (local) or of every AI unit of the world (global), a wait, and the
// unit's immunity test. Flag keys are the name's animator hash, so tasks naming one flag meet.
#include <cstdint>
#include <string>

#include "game/ai/SimpleAction.h"
#include "game/ai/SimpleConditional.h"

namespace Core::AI {

class SetFlag : public SimpleAction {
 public:
  enum class FlagType { Local = 0, Global = 1 };
  ENGINE_ENUM_NAMES_FRIEND(FlagType, {"Local", 0}, {"Global", 1})
  std::string flag;
  FlagType flagType = FlagType::Local;
  int32_t flagInt = 0;
  float time = 0;
  float agressionBoost = 0;
  /// `time` - aggression x `agressionBoost`, at wake-up.
  float Time = 0;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  TaskStatus OnUpdate() override;
};

class ResetFlag : public SimpleAction {
 public:
  enum class FlagType { Local = 0, Global = 1 };
  ENGINE_ENUM_NAMES_FRIEND(FlagType, {"Local", 0}, {"Global", 1})
  std::string flag;
  int32_t flagInt = 0;
  FlagType flagType = FlagType::Local;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  TaskStatus OnUpdate() override;
  /// An interrupted branch clears the flag too.
  void OnConditionalAbort() override;
};

class GetFlag : public SimpleConditional {
 public:
  enum class FlagType { Local = 0, Global = 1 };
  ENGINE_ENUM_NAMES_FRIEND(FlagType, {"Local", 0}, {"Global", 1})
  std::string flag;
  int32_t flagInt = 0;
  FlagType flagType = FlagType::Local;
  TaskStatus returnOnFlag = TaskStatus::Success, returnOnNoFlag = TaskStatus::Failure;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  TaskStatus OnUpdate() override;
};

class IsImmune : public SimpleConditional {
 public:
  TaskStatus OnTrue = TaskStatus::Success, OnFalse = TaskStatus::Failure;
  void VisitFields(Engine::FieldVisitor& v) override;
  TaskStatus OnUpdate() override;
};

/// Running until `_waitTime` has passed since the task became active, then Success.
class WaitTime : public SimpleConditional {
 public:
  float waitTime = 1;
  float agressionBoost = 0.5f;
  float _waitTime = 1;
  float waitUntilTime = 0;
  void VisitFields(Engine::FieldVisitor& v) override;
  void OnAwake() override;
  void OnStart() override;
  TaskStatus OnUpdate() override;
};

}  // namespace Core::AI
