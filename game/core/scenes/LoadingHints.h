#pragma once
// Hints shown on the loading canvas, one after another with fades, while a change runs.
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/localization/LocalizedString.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/serialization/EnumNames.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class CanvasGroup;
class Text;
}  // namespace Engine

namespace Core {

/// A named, typed variable a hint's text may show as "{name}"; declared in the hint's data.
struct HintVariable {
  enum class Kind { String = 0, Int = 1, Float = 2, Bool = 3 };
  ENGINE_ENUM_NAMES_FRIEND(Kind, {"String", 0}, {"Int", 1}, {"Float", 2}, {"Bool", 3})
  std::string name;
  Kind kind = Kind::String;
  std::string text;   // String
  double number = 0;  // Int, Float
  bool flag = false;  // Bool
  /// The value as the hint shows it: whole numbers without a fraction, floats in their
  /// shortest form ("1.5"), booleans "True" / "False".
  std::string Formatted() const;
  void VisitFields(Engine::FieldVisitor& v);
};

class LoadingHint : public Engine::DataAsset {
 public:
  Engine::LocalizedString hintHeader;
  Engine::LocalizedString hintText;
  float hintDuration = 4;
  /// The hint text's variables ("locals" of `hintText` in the data).
  std::vector<HintVariable> variables;

  std::string HintHeader() const;
  std::string HintText() const;
  float HintDuration() const { return hintDuration; }
  /// Sets the variable `name` of the hint text. It must exist and be of T's kind (an int
  /// variable for the int form); otherwise nothing changes, an error is logged and false is
  /// returned.
  template <class T>
  bool SetLocalVariable(const std::string& name, const T& newValue) {
    HintVariable* var = FindVariable(name);
    using D = std::decay_t<T>;
    if constexpr (std::is_same_v<D, bool>) {
      if (!Expect(var, name, HintVariable::Kind::Bool)) return false;
      var->flag = newValue;
    } else if constexpr (std::is_integral_v<D>) {
      if (!Expect(var, name, HintVariable::Kind::Int)) return false;
      var->number = static_cast<double>(newValue);
    } else if constexpr (std::is_floating_point_v<D>) {
      if (!Expect(var, name, HintVariable::Kind::Float)) return false;
      var->number = static_cast<double>(newValue);
    } else {
      if (!Expect(var, name, HintVariable::Kind::String)) return false;
      var->text = std::string(newValue);
    }
    return true;
  }
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  HintVariable* FindVariable(const std::string& name);
  bool Expect(const HintVariable* var, const std::string& name, HintVariable::Kind kind) const;
};

class LoadingHintsSet : public Engine::DataAsset {
 public:
  std::vector<std::shared_ptr<LoadingHint>> hints;
  void VisitFields(Engine::FieldVisitor& v) override;
};

class LoadingHintsController : public Engine::Component {
 public:
  std::shared_ptr<LoadingHintsSet> setOfHints;
  Engine::Ref<Engine::Text> hintMainText;
  Engine::Ref<Engine::CanvasGroup> hintCanvas;
  float hintFadeDuration = 0.5f;
  bool showHints = false;

  void StartGeneratingHints();
  void StopGeneratingHints();
  /// The shown text of a hint: header in bold, except for Asian languages.
  static std::string Compose(const LoadingHint& hint);
  int CurrentIndex() const { return index_; }

  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(LoadingHintsController)

 private:
  Engine::Routine HintRoutine();
  Engine::Routine FadeCanvas(float to);
  void Show(int index);
  Engine::RoutineHandle routine_;
  int index_ = -1;
};

}  // namespace Core
