#pragma once
// The main menu's ticker of newly unlocked content: each module's name crosses the screen on one
// of a few reusable lines, released one after another; after the configured entry has crossed,
// the ticker hides itself.
#include <deque>
#include <string>
#include <vector>

#include "engine/localization/LocalizedString.h"
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/progression/UnlockableModule.h"

namespace Engine {
class RectTransform;
class Text;
}  // namespace Engine

class ScrollingText : public Engine::Component {
 public:
  ENGINE_CLONEABLE(ScrollingText)
  void VisitFields(Engine::FieldVisitor& v) override;
  /// Seconds (scaled) a free line is waited for before the ticker stops releasing.
  static constexpr float MaxWaitForLine = 20.f;

  std::vector<Engine::Ref<Engine::Text>> texts;
  float scrollSpeed = 10;
  /// Not used.
  Engine::Ref<Engine::Text> cloneText;
  Engine::Ref<Engine::RectTransform> startPosition, endPosition;
  /// Not used.
  std::string sourceText, tempText;
  std::deque<Engine::Ref<Engine::Text>> textMeshQueue;
  int amountOfReleasedTexts = 0;
  float timeBetweenReleases = 3;
  std::vector<::UnlockableModule> unLockable;
  Engine::LocalizedString unlockedString;

  void Init(const std::vector<::UnlockableModule>& unLockableModule);
  /// The line shown for `module`: its name, then " - " and the unlocked word.
  std::string LineText(const ::UnlockableModule& module) const;

 protected:
  bool WantsFrameCallbacks() const override { return false; }

 private:
  Engine::Routine Release();
  Engine::Routine Line(Engine::Ref<Engine::Text> line, size_t module, bool last);
  Engine::RoutineHandle release_;
};
