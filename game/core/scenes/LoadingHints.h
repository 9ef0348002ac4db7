#pragma once
// Hints shown on the loading canvas, one after another with fades, while a change runs.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/localization/LocalizedString.h"
#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class CanvasGroup;
class Text;
}  // namespace Engine

namespace Core {

class LoadingHint : public Engine::DataAsset {
 public:
  Engine::LocalizedString hintHeader;
  Engine::LocalizedString hintText;
  float hintDuration = 4;

  std::string HintHeader() const;
  std::string HintText() const;
  float HintDuration() const { return hintDuration; }
  /// Sets a named variable of the hint text; false when it does not exist.
  template <class T>
  bool SetLocalVariable(const std::string& name, const T& newValue) {
    auto it = hintText.locals.find(name);
    if (it == hintText.locals.end()) return false;
    if constexpr (std::is_same_v<T, std::string>) it->second = newValue;
    else it->second = std::to_string(newValue);
    return true;
  }
  void VisitFields(Engine::FieldVisitor& v) override;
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
