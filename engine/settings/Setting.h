#pragma once
// One typed player setting: an id, a default, the current value and the applied value.
// SetValue changes the current value; Apply commits it and raises OnValueChanged, so a page
// of options can be edited and then applied (or reset) as a whole.
#include <string>
#include <variant>

#include "engine/core/Multicast.h"

namespace Engine {

using SettingValue = std::variant<bool, int, float, std::string>;
enum class SettingType { Bool, Int, Float, String };

const char* SettingTypeName(SettingType t);

class SettingBase {
 public:
  virtual ~SettingBase() = default;
  const std::string& Id() const { return id_; }
  SettingType Type() const { return static_cast<SettingType>(value_.index()); }
  /// True once the player (or a load) gave a value; false while the default stands.
  bool HasUserValue() const { return hasUserValue_; }
  /// The current value differs from the applied one.
  bool IsChanged() const { return value_ != applied_; }
  /// Commits the current value. Raises OnValueChanged when it changed, or always with `force`.
  void Apply(bool force = false);
  /// Back to the default (not yet applied); the setting no longer has a user value.
  void ResetToDefault();

  const SettingValue& RawValue() const { return value_; }
  const SettingValue& RawApplied() const { return applied_; }
  const SettingValue& RawDefault() const { return default_; }
  /// Sets from an untyped value; false (nothing changes) when its type differs.
  bool SetRaw(const SettingValue& v, bool userValue = true);

 protected:
  SettingBase(std::string id, SettingValue def) : id_(std::move(id)), default_(def), value_(def), applied_(def) {}
  virtual void RaiseChanged() = 0;

  std::string id_;
  SettingValue default_, value_, applied_;
  bool hasUserValue_ = false;
};

template <class T>
class Setting final : public SettingBase {
  static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                std::is_same_v<T, std::string>);

 public:
  Setting(std::string id, T def) : SettingBase(std::move(id), SettingValue(std::move(def))) {}
  T Value() const { return std::get<T>(value_); }
  T AppliedValue() const { return std::get<T>(applied_); }
  T DefaultValue() const { return std::get<T>(default_); }
  void SetValue(T v) { SetRaw(SettingValue(std::move(v))); }
  /// Sets and applies at once.
  void SetAndApply(T v) {
    SetValue(std::move(v));
    Apply();
  }

  /// Raised by Apply with the newly applied value.
  Multicast<T> OnValueChanged;

 private:
  void RaiseChanged() override { OnValueChanged.Invoke(std::get<T>(applied_)); }
};

}  // namespace Engine
