#pragma once
// Keep the interface selection sane: ForcingSelection raises an event whenever the selection
// is not one of its objects (the scene then selects one); AutoSelect selects its own object
// whenever it is enabled.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/scenes/SceneEvent.h"

namespace Engine {
class GameObject;
}

namespace UI {

class ForcingSelection : public Engine::Component {
 public:
  ENGINE_CLONEABLE(ForcingSelection)
  void VisitFields(Engine::FieldVisitor& v) override;
  Core::SceneEvent onNotSelected;
  std::vector<Engine::Ref<Engine::GameObject>> selectables;
  /// The per-frame check.
  void Test();
  void Update() override { Test(); }
};

class AutoSelect : public Engine::Component {
 public:
  ENGINE_CLONEABLE(AutoSelect)

 protected:
  void OnEnable() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace UI
