/*
 * Shows or hides a bar of slot hints and refreshes them each time it is enabled. The bar offers
 * itself in the world's services on Awake and withdraws on OnDestroy; in between, the static
 * SetActive reaches it through the world.
 */
#include "game/input/selection/UICharacterSelectionHintsHandler.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/ui/hints/HintSystem.h"
#include "game/ui/hints/UISlotHint.h"

ENGINE_REGISTER_CLASS(UI::UICharacterSelectionHintsHandler, "UI.UICharacterSelectionHintsHandler");
ENGINE_REGISTER_CLASS(UI::CharacterDatabase, "UI.CharacterDatabase");

namespace UI {

void UICharacterSelectionHintsHandler::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("slots", slots);
}

UICharacterSelectionHintsHandler* UICharacterSelectionHintsHandler::Instance(Engine::World& world) {
  return world.services().Get<UICharacterSelectionHintsHandler>();
}

void UICharacterSelectionHintsHandler::SetActive(Engine::World& world, bool val) {
  // Nothing is looked up or switched once the world is being torn down.
  if (world.IsTearingDown()) return;
  if (UICharacterSelectionHintsHandler* h = Instance(world)) h->gameObject()->SetActive(val);
}

void UICharacterSelectionHintsHandler::Awake() {
  // Provided before the bar may hide itself below, so SetActive can still find it and show it
  // again.
  world()->services().Provide<UICharacterSelectionHintsHandler>(this);
  // The bar shows while the control hints do.
  if (UI_Hint::HintSystem* hints = UI_Hint::HintSystem::Of(this))
    gameObject()->SetActive(hints->gameObject()->activeInHierarchy());
}

void UICharacterSelectionHintsHandler::OnDestroy() { world()->services().WithdrawAll(this); }

// Refreshing here also catches up with changes made while the bar was hidden.
void UICharacterSelectionHintsHandler::OnEnable() { ChangeHints(); }

void UICharacterSelectionHintsHandler::ChangeHints() {
  for (auto& slot : slots)
    if (UISlotHint* hint = slot.Get()) hint->ChangeHint();
}

}  // namespace UI
