/*
 * Writes the "PLAYER n" label of a join button when it starts. The button passes the label to its
 * filler, which sets the text or, lacking a text field, logs a warning with its object's name.
 */
#include "game/input/selection/UICharacterSelection.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

ENGINE_REGISTER_CLASS(UI::UI_JoinButtonFiller, "UI.UI_JoinButtonFiller");
ENGINE_REGISTER_CLASS(UI::UICharacterSelection, "UI.UICharacterSelection");

namespace UI {

void UI_JoinButtonFiller::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("playerNameText", playerNameText);
}

void UI_JoinButtonFiller::SetPlayerName(const std::string& newPlayerName) {
  if (Engine::Text* t = playerNameText.Get()) t->SetText(newPlayerName);
  else Engine::Log::Warning("Missing player text field for {}", gameObject()->name());
}

void UICharacterSelection::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("portrait", portrait);
  v.Field("joinButtonFiller", joinButtonFiller);
  v.Field("playerNumber", playerNumber);
  v.Field("Player", Player);
}

void UICharacterSelection::Start() {
  // A filler set in the scene is kept; the children are searched only without one. If none is
  // found, no label is written.
  if (!joinButtonFiller) joinButtonFiller = GetComponentInChildren<UI_JoinButtonFiller>(true);
  // The number is shown as stored, so the default 1 reads "PLAYER 1".
  if (UI_JoinButtonFiller* filler = joinButtonFiller.Get()) filler->SetPlayerName("PLAYER " + std::to_string(playerNumber));
}

}  // namespace UI
