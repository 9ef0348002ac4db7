#pragma once
// A column whose horizontal pass does nothing: the menu buttons keep their own x and width (they
// slide sideways when selected) while the group still stacks them.
#include "engine/ui/LayoutGroup.h"

namespace UI {

class MenuButtonsLayout : public Engine::VerticalLayoutGroup {
 public:
  ENGINE_CLONEABLE(MenuButtonsLayout)
  void SetLayoutHorizontal() override {}
};

}  // namespace UI
