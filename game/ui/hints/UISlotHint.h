#pragma once
// The icon of the controller kind a slot's player used last: the character selection's hint bar
// asks each of its slot hints to refresh when it is shown.
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/core/events/ControllerTypeSource.h"

namespace Engine {
class Image;
class Sprite;
}  // namespace Engine

namespace UI {

class UISlotHint : public Engine::Component {
 public:
  ENGINE_CLONEABLE(UISlotHint)

  struct HintElement {
    Core::ControllerType ControllerType = Core::ControllerType::None;
    std::shared_ptr<Engine::Sprite> DeviceIcon;
    /// Uniform local scale of the icon.
    float IconScale = 1;
    void VisitFields(Engine::FieldVisitor& v);
  };

  // ---- scene values ------------------------------------------------------------------------------
  int slotNumber = 0;
  std::vector<HintElement> hints;
  Engine::Ref<Engine::Image> hintImage;
  /// Refresh when enabled.
  bool onEnable = true;

  /// Shows the icon of the kind of the slot player's most recently used device.
  void ChangeHint();

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void OnEnable() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace UI
