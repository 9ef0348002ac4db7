#include "game/input/selection/UICharacterSelectionHintsHandler.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"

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
  if (UICharacterSelectionHintsHandler* h = Instance(world)) h->gameObject()->SetActive(val);
}

void UICharacterSelectionHintsHandler::Awake() { world()->services().Provide<UICharacterSelectionHintsHandler>(this); }

void UICharacterSelectionHintsHandler::OnDestroy() { world()->services().WithdrawAll(this); }

void UICharacterSelectionHintsHandler::OnEnable() {
  for (auto& slot : slots)
    if (Engine::GameObject* go = slot.Get()) Engine::Messages::Send(*go, "ChangeHint");
}

}  // namespace UI
