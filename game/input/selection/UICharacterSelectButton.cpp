/*
 * Tracks which players' cursors are on a hero button and draws a "P1"-style marker for each.
 * Buttons join the world's registry through Register, which has to come first: subscribing a
 * player to one button goes through that list to take the player off the others. Each change of
 * the assigned players redraws the markers from scratch. The remaining methods set the portrait
 * and the text colour.
 */
#include "game/input/selection/UICharacterSelectButton.h"

#include <algorithm>
#include <string>

#include "engine/core/ClassRegistry.h"
#include "engine/render/Material.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/character/CharacterSelectSO.h"
#include "game/input/selection/SelectionRegistry.h"
#include "game/input/selection/UIPlayerSelection.h"
#include "game/ui/WidgetHelpers.h"

namespace UI {

ENGINE_REGISTER_CLASS(UICharacterSelectButton, "UI.UICharacterSelectButton");

void UICharacterSelectButton::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("characterPortrait", characterPortrait);
  v.Field("interactable", interactable);
  v.Field("selectionIndicators", selectionIndicators);
  v.Field("Character", Character);
}

std::vector<UICharacterSelectButton*> UICharacterSelectButton::SelectButtons(Engine::World& world) {
  std::vector<UICharacterSelectButton*> out;
  for (auto& r : SelectionRegistry::Of(world).SelectButtons)
    if (UICharacterSelectButton* b = r.Get()) out.push_back(b);
  return out;
}

std::vector<UICharacterSelectButton*> UICharacterSelectButton::SortedByName(Engine::World& world) {
  auto out = SelectButtons(world);
  // Names compare character by character, so "Hero10" comes before "Hero2"; equal names keep their
  // registration order.
  std::stable_sort(out.begin(), out.end(), [](UICharacterSelectButton* a, UICharacterSelectButton* b) {
    return a->gameObject()->name() < b->gameObject()->name();
  });
  return out;
}

void UICharacterSelectButton::Register() {
  auto& list = SelectionRegistry::Of(*world()).SelectButtons;
  // Registering twice leaves a single entry.
  if (std::find(list.begin(), list.end(), this) == list.end()) list.emplace_back(this);
}

void UICharacterSelectButton::OnDestroy() {
  auto& list = SelectionRegistry::Of(*world()).SelectButtons;
  std::erase_if(list, [this](const Engine::Ref<UICharacterSelectButton>& r) { return !r.Get() || r.Get() == this; });
}

bool UICharacterSelectButton::IsAssigned(const UIPlayerSelection* player) const {
  return std::any_of(assignedPlayers.begin(), assignedPlayers.end(),
                     [player](const Engine::Ref<UIPlayerSelection>& r) { return r.Get() == player; });
}

int UICharacterSelectButton::AssignedCount() const {
  // References to destroyed players can linger in the list until the next unsubscribe, so they are
  // not counted.
  return static_cast<int>(std::count_if(assignedPlayers.begin(), assignedPlayers.end(),
                                        [](const Engine::Ref<UIPlayerSelection>& r) { return r.Get() != nullptr; }));
}

void UICharacterSelectButton::SubscribeNewPlayerToButton(UIPlayerSelection* player) {
  // A refused player also stays on the button they were on, since the others are not touched.
  if (!interactable || !player) return;
  if (!IsAssigned(player)) assignedPlayers.emplace_back(player);
  for (UICharacterSelectButton* other : SelectButtons(*world()))
    if (other != this) other->UnSubscribePlayer(player);
  ResetIndicators();
}

void UICharacterSelectButton::UnSubscribePlayer(UIPlayerSelection* player) {
  // A button that is not interactable keeps its players and markers, even when one of them
  // subscribes elsewhere.
  if (!interactable) return;
  const size_t before = assignedPlayers.size();
  std::erase_if(assignedPlayers, [player](const Engine::Ref<UIPlayerSelection>& r) { return !r.Get() || r.Get() == player; });
  // The size also shrinks when dead references are dropped, so their markers are cleared too.
  if (assignedPlayers.size() != before) ResetIndicators();
}

void UICharacterSelectButton::ResetIndicators() {
  if (selectionIndicators.size() < 4) return;
  std::vector<UIPlayerSelection*> players;
  for (auto& r : assignedPlayers)
    if (UIPlayerSelection* p = r.Get()) players.push_back(p);
  std::stable_sort(players.begin(), players.end(),
                   [](UIPlayerSelection* a, UIPlayerSelection* b) { return a->PlayerIndex() < b->PlayerIndex(); });
  // Markers fill up from the first one in order of player index, not by a fixed place per player.
  // With player indices 3 and 1 assigned, the first marker reads P2, the second P4 and the rest
  // are blank. Players beyond the number of markers are not shown.
  for (size_t i = 0; i < selectionIndicators.size(); ++i) {
    Engine::Text* marker = selectionIndicators[i].Get();
    if (!marker) continue;
    marker->gameObject()->SetActive(true);
    if (i >= players.size()) {
      // A spare marker is emptied but its object stays active.
      marker->SetText("");
      continue;
    }
    marker->SetText("<uppercase><font-weight='400'><B>P" + std::to_string(players[i]->PlayerIndex() + 1) +
                    "</B></font-weight></uppercase>");
    // A player without a colour leaves the marker with the material and colour of its last use.
    if (const auto& color = players[i]->PlayerColor()) ChangeTextColor(marker, color->playerTextMaterial);
  }
}

void UICharacterSelectButton::SetPortraitActive(bool setActive) {
  if (Engine::Image* p = characterPortrait.Get()) p->gameObject()->SetActive(setActive);
}

void UICharacterSelectButton::SetSprite(std::shared_ptr<Engine::Sprite> sprite) {
  if (Engine::Image* p = characterPortrait.Get()) p->sprite = std::move(sprite);
}

void UICharacterSelectButton::SetPortraitColor(Engine::Color color) {
  if (Engine::Image* p = characterPortrait.Get()) p->color = color;
}

void UICharacterSelectButton::ChangeTextColor(Engine::Text* text, const std::shared_ptr<Engine::Material>& material) {
  if (!text) return;
  // A null material is assigned as well, but then the text keeps its current colour.
  text->fontMaterial = material;
  // Our text draws with its own colour: the material's colour is the player's.
  if (material) text->color = material->GetColor("_Color");
}

}  // namespace UI
