#pragma once
// The player marker above a hero: "P" and the player's number over the player's colour sprite,
// shown for a while once the hero can move (or for good when asked).
#include <memory>

#include "engine/routines/Routine.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/character/UnitAttachmentViews.h"

namespace Engine {
class Image;
class Text;
}  // namespace Engine

namespace Core {

class PlayerColorSO;
namespace Character {
class Unit;
}

class CharacterIndicator : public Engine::Component, public Character::ICharacterIndicator {
 public:
  ENGINE_CLONEABLE(CharacterIndicator)
  // ---- scene values ------------------------------------------------------------------------
  Engine::Ref<Character::Unit> unit;
  Engine::Ref<Engine::Text> playerNumberText;
  /// The marker, shown and hidden as a whole, mirrored by negating its x scale.
  Engine::Ref<Engine::GameObject> canvas;
  float showDuration = 2;
  Engine::Ref<Engine::Image> indicatorImage;
  Engine::Ref<Engine::Text> textColor;
  std::shared_ptr<PlayerColorSO> playerColor;
  bool indicatorMirrored = false;
  bool dontHide = false;

  void SetPlayerColor(const std::shared_ptr<PlayerColorSO>& color) override;
  /// The unit's slot index + 1; 0 without unit or slot.
  int PlayerNumber() const;
  void SetText(int playerNumber);
  void ShowIndicator(bool permanent) override;
  void MirrorIndicator(bool mirror);
  void ShowIndicatorCanvas(bool enable);

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
  bool WantsFrameCallbacks() const override { return false; }

 private:
  Engine::Routine ShowRoutine();
  Engine::RoutineHandle showRoutine_;
};

}  // namespace Core
