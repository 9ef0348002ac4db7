#pragma once
// A preset row: cycles through fixed alternatives, each setting several bindings at once;
// other actions that used a preset's control are left unbound until assigned again.
#include <string>
#include <vector>

#include "game/input/rebinding/RebindActionUI.h"

namespace UI {

class RebindActionComplex : public RebindActionUI {
 public:
  ENGINE_CLONEABLE(RebindActionComplex)

  struct Rebinds {
    /// "Map/Action" in the page's asset.
    std::string actionsRef;
    std::string bindingPC, bindingPad;
    /// One control path per preset.
    std::vector<std::string> overrideOptions;
    void VisitFields(Engine::FieldVisitor& v);
  };

  /// A missing list is an empty one: the row then has no preset to show or apply.
  std::vector<Rebinds> bindings;
  int currentPresetIndex = 0;

  void Next();
  void SetPreset(int index);
  void UpdateBindingDisplay() override;
  using RebindActionUI::UpdateBindingDisplay;

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnEnable() override;

 private:
  /// The entry's action and binding index for the controller in use; false when it has none.
  bool Resolve(const Rebinds& entry, Engine::InputAction*& action, int& index) const;
  const std::string& EntryBinding(const Rebinds& entry) const;
};

/// Scene values for platform-specific pictures; no behaviour.
class SetImageForPlatforms : public Engine::Component {
 public:
  ENGINE_CLONEABLE(SetImageForPlatforms)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

/// Scene values for platform-specific texts; no behaviour.
class SetTextForPlatforms : public Engine::Component {
 public:
  ENGINE_CLONEABLE(SetTextForPlatforms)
  std::string PS5, PS4, Xbox, Switch;
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace UI
