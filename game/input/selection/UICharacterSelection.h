#pragma once
// A join button labelled with its player number, and the filler that writes the label.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine

namespace UI {

class UI_JoinButtonFiller : public Engine::Component {
 public:
  ENGINE_CLONEABLE(UI_JoinButtonFiller)
  void VisitFields(Engine::FieldVisitor& v) override;
  Engine::Ref<Engine::Text> playerNameText;
  void SetPlayerName(const std::string& newPlayerName);

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

class UICharacterSelection : public Engine::Component {
 public:
  ENGINE_CLONEABLE(UICharacterSelection)
  void VisitFields(Engine::FieldVisitor& v) override;
  Engine::Ref<Engine::Image> portrait;
  Engine::Ref<UI_JoinButtonFiller> joinButtonFiller;
  int playerNumber = 1;
  std::string Player;

 protected:
  void Start() override;
  bool WantsFrameCallbacks() const override { return false; }
};

}  // namespace UI
