/*
 * Pairs the roster with the hero buttons found below `buttonsParent` by index and greys out the
 * buttons left without a hero. Init must run before GetFirstActiveCharacterButton, which searches
 * the list Init builds.
 */
#include "game/input/selection/UICharacterViewController.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/loading/AssetReference.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/CharacterSelectSO.h"
#include "game/core/streaming/AnimatorManager.h"
#include "game/input/selection/UICharacterSelectButton.h"

ENGINE_REGISTER_CLASS(UI::UICharacterViewController, "UI.UICharacterViewController");
ENGINE_REGISTER_MESSAGE(UI::UICharacterViewController, Init);

namespace UI {

void UICharacterViewController::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("buttonsParent", buttonsParent);
  v.Field("characters", characters);
  v.Field("colorWhenButtonIsNotInteractable", colorWhenButtonIsNotInteractable);
}

void UICharacterViewController::Init() {
  // Rebuilt from nothing, so a repeated Init does not list buttons twice.
  characterButtons.clear();
  Engine::Transform* parent = buttonsParent.Get();
  if (parent)
    for (UICharacterSelectButton* b : parent->gameObject()->GetComponentsInChildren<UICharacterSelectButton>(true))
      characterButtons.emplace_back(b);
  // Runs before the parent check, so the animators are requested even when there are no buttons to
  // fill.
  for (const auto& entry : characters) {
    if (!entry) {
      Engine::Log::Error("Empty character slot in 'CharactersView object''");
      continue;
    }
    if (!entry->animator.empty())
      if (auto* streaming = Core::AnimatorManager::Instance()) streaming->LoadAnimator(Engine::AssetReference(entry->animator));
  }
  if (!parent) {
    Engine::Log::Warning("Buttons list is null");
    return;
  }
  // Empty roster entries keep their index: with entry 2 empty, button 2 is greyed and hero 3 still
  // goes to button 3. Eight buttons and six heroes leave buttons 6 and 7 greyed; heroes beyond the
  // last button get none.
  for (size_t i = 0; i < characterButtons.size(); ++i) {
    UICharacterSelectButton* button = characterButtons[i].Get();
    if (!button) continue;
    // Enabled first, so a button disabled by an earlier Init can be used again once it has a hero.
    button->Interactable(true);
    if (i < characters.size() && characters[i]) {
      button->SetPortraitActive(true);
      button->SetSprite(characters[i]->menuPortrait);
      button->Character = characters[i];
    } else {
      SetNonInteractableButtons(button, colorWhenButtonIsNotInteractable);
    }
  }
}

// Returns null when no button holds a hero.
UICharacterSelectButton* UICharacterViewController::GetFirstActiveCharacterButton() const {
  for (const auto& r : characterButtons)
    if (UICharacterSelectButton* b = r.Get(); b && b->IsButtonFilledWithCharacter()) return b;
  return nullptr;
}

void UICharacterViewController::SetNonInteractableButtons(UICharacterSelectButton* button, Engine::Color color) {
  if (!button) return;
  button->SetPortraitColor(color);
  button->Interactable(false);
}

}  // namespace UI
