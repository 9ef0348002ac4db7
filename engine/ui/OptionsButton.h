#pragma once
// The settings' stepper on a label: Next and Prev step through `choices` with wrap-around and
// the caption shows the current one (the resolution row drives one).
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/settings/OptionsList.h"

namespace Engine {

class Text;

class OptionsButton : public Component {
 public:
  ENGINE_CLONEABLE(OptionsButton)
  void VisitFields(FieldVisitor& v) override;

  std::vector<std::string> choices;
  Ref<Text> caption;
  OptionsList& options() { return options_; }

  void Next();
  void Prev();
  int Index() const { return options_.Index(); }

 protected:
  void Awake() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  void Show();
  OptionsList options_;
};

}  // namespace Engine
