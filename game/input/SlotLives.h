#pragma once
// A slot's row of life icons: the first icons up to the slot's lives are shown.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Image;
}

namespace UI {

class SlotLives : public Engine::Component {
 public:
  ENGINE_CLONEABLE(SlotLives)
  std::vector<Engine::Ref<Engine::Image>> lives;

  void SetLives(int livesNum);
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace UI
