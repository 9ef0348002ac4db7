#pragma once
// A drop-down alternative to the options' language row: one option per available locale, the
// selected one shown; a change selects that locale at once (nothing is stored).
#include "engine/routines/Routine.h"
#include "engine/scene/Component.h"

namespace UI {

class LanguageChanger : public Engine::Component {
 public:
  ENGINE_CLONEABLE(LanguageChanger)
  /// Selects the available locale at `index` in the current world.
  static void LocaleSelected(int index);

 protected:
  void Start() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  Engine::Routine Fill();
  void Changed(int index) { LocaleSelected(index); }
};

}  // namespace UI
