/*
 * Turns prompt objects on and off by looking their type up in the serialized HintArray. ShowHint
 * hides the current entry first, then activates the new one and remembers it in CurrentActiveHint;
 * both HideHint overloads consult blockedHints before they touch anything. The component provides
 * itself to its world's services in Awake and withdraws in OnDestroy, and Of finds it there.
 */
#include "game/ui/hints/HintSystem.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/World.h"
#include "game/input/selection/UICharacterSelectionHintsHandler.h"

namespace UI_Hint {

ENGINE_REGISTER_CLASS(HintSystem, "UI_Hint.HintSystem");
ENGINE_REGISTER_MESSAGE(HintSystem, UnblockAllHints);

void HintSystem::Hint::VisitFields(Engine::FieldVisitor& v) {
  v.Field("hintName", hintName);
  v.Field("hintObject", hintObject);
}

void HintSystem::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("HintArray", HintArray);
}

HintSystem* HintSystem::Of(const Engine::Component* near) {
  Engine::World* w = near && near->world() ? near->world() : Engine::World::Current();
  return w ? w->services().Get<HintSystem>() : nullptr;
}

// Found while switched off too: others turn its object off and on.
void HintSystem::Awake() { world()->services().Provide<HintSystem>(this); }
void HintSystem::OnDestroy() { world()->services().Withdraw<HintSystem>(this); }

// The character-selection hint bar follows the system's object.
void HintSystem::OnEnable() { UI::UICharacterSelectionHintsHandler::SetActive(*world(), true); }
void HintSystem::OnDisable() { UI::UICharacterSelectionHintsHandler::SetActive(*world(), false); }

bool HintSystem::Blocked(HintType hint) const {
  return std::find(blockedHints.begin(), blockedHints.end(), hint) != blockedHints.end();
}

HintSystem::Hint HintSystem::GetHint(HintType hint) const {
  for (const Hint& h : HintArray)
    if (h.hintName == hint) return h;
  return {};
}

void HintSystem::ShowHint(HintType hintType) {
  // A type that HintArray lacks yields an empty entry: the previous prompt is still hidden,
  // nothing comes on, and the current entry becomes one of type None.
  const Hint entry = GetHint(hintType);
  // A blocked prompt stays visible here because HideHint returns early, yet the new entry still
  // replaces it as the current one.
  if (CurrentActiveHint) HideHint(*CurrentActiveHint);
  if (Engine::GameObject* go = entry.hintObject.Get()) go->SetActive(true);
  CurrentActiveHint = entry;
}

void HintSystem::HideHint(const Hint& hint) {
  if (Blocked(hint.hintName)) return;
  if (Engine::GameObject* go = hint.hintObject.Get()) go->SetActive(false);
  // Must come last: ShowHint passes a reference into CurrentActiveHint, so an earlier reset would
  // end the life of `hint`.
  CurrentActiveHint.reset();
}

void HintSystem::HideHint(HintType hintType) {
  if (Blocked(hintType)) return;
  if (Engine::GameObject* go = GetHint(hintType).hintObject.Get()) go->SetActive(false);
  CurrentActiveHint.reset();
}

void HintSystem::UnblockHint(HintType hint) {
  // Removes a single entry. BlockHint appends without checking for duplicates, so a type blocked
  // twice needs two calls.
  auto it = std::find(blockedHints.begin(), blockedHints.end(), hint);
  if (it != blockedHints.end()) blockedHints.erase(it);
}

}  // namespace UI_Hint
