/*
 * Moves a setting's value between its copies: SetRaw and ResetToDefault touch only the current
 * one, and Apply commits it and notifies.
 */
#include "engine/settings/Setting.h"

namespace Engine {

const char* SettingTypeName(SettingType t) {
  switch (t) {
    case SettingType::Bool: return "bool";
    case SettingType::Int: return "int";
    case SettingType::Float: return "float";
    case SettingType::String: return "string";
  }
  return "?";
}

void SettingBase::Apply(bool force) {
  const bool changed = value_ != applied_;
  // Committed before the event, because RaiseChanged hands applied_ to the handlers.
  applied_ = value_;
  if (changed || force) RaiseChanged();
}

void SettingBase::ResetToDefault() {
  value_ = default_;
  hasUserValue_ = false;
}

bool SettingBase::SetRaw(const SettingValue& v, bool userValue) {
  if (v.index() != value_.index()) return false;
  value_ = v;
  if (userValue) hasUserValue_ = true;
  return true;
}

}  // namespace Engine
