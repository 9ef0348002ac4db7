/*
 * Picks the icon for one character slot: the slot's card leads to the player's input, the input's
 * most recently updated device to a controller kind, and the kind to an entry of the serialized
 * hints list. If a link in that chain is missing, the image keeps what it showed.
 */
#include "game/ui/hints/UISlotHint.h"

#include "engine/core/ClassRegistry.h"
#include "engine/input/InputDevice.h"
#include "engine/input/PlayerInput.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Image.h"
#include "game/input/CharacterCard.h"
#include "game/input/SlotManager.h"
#include "game/ui/ControllerIconsHandler.h"

ENGINE_REGISTER_CLASS(UI::UISlotHint, "UISlotHint");

namespace UI {

void UISlotHint::HintElement::VisitFields(Engine::FieldVisitor& v) {
  v.Field("ControllerType", ControllerType);
  v.Field("DeviceIcon", DeviceIcon);
  v.Field("IconScale", IconScale);
}

void UISlotHint::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("slotNumber", slotNumber);
  v.Field("hints", hints);
  v.Field("hintImage", hintImage);
  v.Field("onEnable", onEnable);
}

void UISlotHint::OnEnable() {
  if (onEnable) ChangeHint();
}

void UISlotHint::ChangeHint() {
  SlotManager* slot = SlotManager::GetSlot(*world(), slotNumber);
  if (!slot || !slot->HasCard()) return;
  Engine::PlayerInput* input = slot->Card().Input.Get();
  if (!input) return;
  const Engine::InputDevice* newest = nullptr;
  // The comparison is strict, so of two devices with equal times the one listed first stays; null
  // entries are skipped.
  for (const Engine::InputDevice* d : input->devices())
    if (d && (!newest || d->lastUpdateTime() > newest->lastUpdateTime())) newest = d;
  // An input with no device left shows nothing new: its kind is unknown.
  if (!newest) return;
  const Core::ControllerType kind = ControllerIconsHandler::DetermineControllerType(newest);
  // The first entry of the matching kind ends the search, even if hintImage is unset. A kind
  // without an entry leaves the image alone.
  for (const HintElement& h : hints) {
    if (h.ControllerType != kind) continue;
    if (Engine::Image* image = hintImage.Get()) {
      image->sprite = h.DeviceIcon;
      image->SetEnabled(true);  // the scene keeps an empty slot's icon off
      image->transform()->SetLocalScale({h.IconScale, h.IconScale, h.IconScale});
    }
    return;
  }
}

}  // namespace UI
