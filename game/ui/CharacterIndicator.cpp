/*
 * Drives a hero's player marker with a routine that runs on the unit. OnEnable and outside callers
 * go through ShowIndicator, which stops the routine before it and starts a new one. The routine
 * waits until the unit's controller is no longer blocked, shows the canvas, counts showDuration
 * down and hides the canvas again. Start writes the number, while the colour arrives separately
 * through SetPlayerColor.
 */
#include "game/ui/CharacterIndicator.h"

#include <string>

#include "engine/core/ClassRegistry.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/time/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/character/Controller.h"
#include "game/character/Unit.h"
#include "game/stage/PlayerSlot.h"
#include "game/ui/WidgetHelpers.h"

namespace Core {

ENGINE_REGISTER_CLASS(CharacterIndicator, "CharacterIndicator");

void CharacterIndicator::VisitFields(Engine::FieldVisitor& v) {
  v.Field("unit", unit);
  v.Field("playerNumberText", playerNumberText);
  v.Field("canvas", canvas);
  v.Field("showDuration", showDuration);
  v.Field("indicatorImage", indicatorImage);
  v.Field("textColor", textColor);
  v.Field("playerColor", playerColor);
  v.Field("indicatorMirrored", indicatorMirrored);
  v.Field("dontHide", dontHide);
}

// A marker built with its hero from a template marks the unit it hangs under.
void CharacterIndicator::Awake() {
  if (!unit) unit = GetComponentInParent<Character::Unit>(true);
}

void CharacterIndicator::Start() { SetText(PlayerNumber()); }

void CharacterIndicator::OnEnable() { ShowIndicator(false); }

void CharacterIndicator::OnDisable() {
  // The unit runs the routine, so it has to be stopped there and not on this component.
  if (Character::Unit* u = unit.Get()) u->StopRoutine(showRoutine_);
  SetText(0);
}

void CharacterIndicator::SetPlayerColor(const std::shared_ptr<PlayerColorSO>& color) {
  playerColor = color;
  // Null is stored as well, but the sprite and the text material then stay as they were.
  if (!color) return;
  if (Engine::Image* image = indicatorImage.Get()) image->sprite = color->Indicator();
  if (Engine::Text* text = textColor.Get()) text->fontMaterial = color->PlayerTextMaterial();
}

int CharacterIndicator::PlayerNumber() const {
  const Character::Unit* u = unit.Get();
  const auto* slot = u ? dynamic_cast<const PlayerSlot*>(u->MyPlayerSlot()) : nullptr;
  // Slot index 0 is player 1 and reads "P1"; the result 0 means no player.
  return slot ? slot->Index() + 1 : 0;
}

void CharacterIndicator::SetText(int playerNumber) {
  // append rather than a literal plus a temporary: GCC 12 warns falsely (-Wrestrict) on that in Release
  if (Engine::Text* text = playerNumberText.Get()) text->SetText(std::string("P").append(std::to_string(playerNumber)));
}

void CharacterIndicator::ShowIndicator(bool permanent) {
  Character::Unit* u = unit.Get();
  if (!u) return;
  // Set before the new routine starts, because its countdown reads the flag on each pass.
  dontHide = permanent;
  u->StopRoutine(showRoutine_);
  showRoutine_ = u->StartRoutine(ShowRoutine());
}

Engine::Routine CharacterIndicator::ShowRoutine() {
  co_await Engine::NextFrame();
  // Shown once the hero can move: not through an entrance or a cut-in.
  co_await Engine::WaitWhile([this] {
    // Without a unit or a controller there is nothing to wait for, and the marker is shown.
    const Character::Unit* u = unit.Get();
    return u && u->MyController() && u->MyController()->ControllerBlocked();
  });
  ShowIndicatorCanvas(true);
  // With showDuration 2 and frames of 0.5 s, left runs 2, 1.5, 1, 0.5, 0, and the canvas is hidden
  // once it reaches -0.5. While dontHide is set, left keeps falling without ending the loop, so
  // clearing the flag after that time hides the marker at the next check.
  for (float left = showDuration; left >= 0 || dontHide; left -= Engine::Time::deltaTime()) co_await Engine::NextFrame();
  ShowIndicatorCanvas(false);
  showRoutine_ = {};
}

void CharacterIndicator::MirrorIndicator(bool mirror) {
  // The flip negates whatever scale is there, so a repeated request must stop here: x 1 becomes
  // -1, and a second flip would undo it.
  if (mirror == indicatorMirrored) return;
  if (Engine::GameObject* c = canvas.Get()) {
    Engine::Vector3 s = c->transform()->localScale();
    s.x = -s.x;
    c->transform()->SetLocalScale(s);
  }
  indicatorMirrored = mirror;
}

void CharacterIndicator::ShowIndicatorCanvas(bool enable) {
  if (Engine::GameObject* c = canvas.Get()) c->SetActive(enable);
}

}  // namespace Core
