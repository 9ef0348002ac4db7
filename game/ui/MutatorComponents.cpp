/*
 * Passes the modifier page's choices on to the switch service and decides which rows may be used.
 * The setters in the header go through Set, which fetches the service from the world on each call,
 * so this code keeps no copy of the switches. A row's lock is applied once at Start. Pointer
 * events pass a button test and then Allowed before they are raised, and a row that is not
 * interactable stops there.
 */
#include "game/ui/MutatorComponents.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/Messages.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/Selectable.h"
#include "game/progression/MutatorSO.h"
#include "game/ui/MutatorServices.h"

ENGINE_REGISTER_CLASS(Core::MutatorSO, "Core.MutatorSO");
ENGINE_REGISTER_CLASS(Core::DisableLockedMutator, "Core.DisableLockedMutator");
ENGINE_REGISTER_CLASS(UI::UIMutatorsHandler, "UI.UIMutatorsHandler");
ENGINE_REGISTER_CLASS(UI::NumberOfLivesMutatorHandler, "UI.NumberOfLivesMutatorHandler");
ENGINE_REGISTER_CLASS(LabelMouseEvents, "LabelMouseEvents");
ENGINE_REGISTER_CLASS(MutatorMouseEvents, "MutatorMouseEvents");
ENGINE_REGISTER_MESSAGE(UI::UIMutatorsHandler, ResetMutators);
ENGINE_REGISTER_MESSAGE(UI::UIMutatorsHandler, NumberOfLives);
// The modifier page's toggles hand their state to these.
ENGINE_REGISTER_MESSAGE(UI::UIMutatorsHandler, NoItems);
ENGINE_REGISTER_MESSAGE(UI::UIMutatorsHandler, ExplodingCorpses);
ENGINE_REGISTER_MESSAGE(UI::UIMutatorsHandler, NoSpecialAttacks);
ENGINE_REGISTER_MESSAGE(UI::UIMutatorsHandler, NoContinues);
ENGINE_REGISTER_MESSAGE(UI::UIMutatorsHandler, FasterEnemies);
ENGINE_REGISTER_MESSAGE(UI::UIMutatorsHandler, NoChargedAttacks);
ENGINE_REGISTER_MESSAGE(UI::UIMutatorsHandler, TrappedDamage);
ENGINE_REGISTER_MESSAGE(UI::UIMutatorsHandler, StrongerEnemies);
ENGINE_REGISTER_MESSAGE(UI::UIMutatorsHandler, CustomLives);

namespace Core {

void DisableLockedMutator::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("mutator", mutator);
  v.Field("toggleBackground", toggleBackground);
  v.Field("lockImage", lockImage);
  v.Field("selectable", selectable);
}

void DisableLockedMutator::Start() {
  // Read once, at Start: a modifier unlocked afterwards does not free its row through this
  // component. A row without a modifier is left as it was set up.
  if (mutator && !mutator->unlockableModule.unlocked) DisableButton();
}

void DisableLockedMutator::DisableButton() {
  // Each reference is tested by itself, so a row lacking, say, a lock image still gets the other
  // changes.
  if (auto* s = selectable.Get()) s->SetInteractable(false);
  if (auto* l = lockImage.Get()) l->SetActive(true);
  if (auto* b = toggleBackground.Get()) b->SetActive(false);
}

}  // namespace Core

namespace UI {

void UIMutatorsHandler::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("onEnable", onEnable);
}

void UIMutatorsHandler::Set(const char* flag, bool value) {
  if (auto* m = world()->services().Get<IMutatorSwitches>()) m->SetFlag(flag, value);
}

void UIMutatorsHandler::NumberOfLives(int value) {
  if (auto* m = world()->services().Get<IMutatorSwitches>()) m->SetNumberOfLives(value);
}

// Uses the same setters as the toggles, so a reset takes the same path to the service. Only the
// service is written; the toggles on screen are not touched here.
void UIMutatorsHandler::ResetMutators() {
  NoItems(false);
  ExplodingCorpses(false);
  NoSpecialAttacks(false);
  NoContinues(false);
  FasterEnemies(false);
  NoChargedAttacks(false);
  TrappedDamage(false);
  StrongerEnemies(false);
  CustomLives(false);
  NumberOfLives(DEFAULT_LIVES);
}

}  // namespace UI

void LabelMouseEvents::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("onPointerEnter", onPointerEnter);
  v.Field("onPointerClick", onPointerClick);
}

void LabelMouseEvents::OnPointerEnter(Engine::PointerEventData& eventData) {
  // The button test applies to hovering too, not just to clicks. Allowed is virtual and is asked
  // at each event, so a derived row can refuse without overriding the handlers.
  if (eventData.button == Engine::PointerEventData::InputButton::Left && Allowed()) onPointerEnter.Invoke(eventData);
}

void LabelMouseEvents::OnPointerClick(Engine::PointerEventData& eventData) {
  if (eventData.button == Engine::PointerEventData::InputButton::Left && Allowed()) onPointerClick.Invoke(eventData);
}

void MutatorMouseEvents::VisitFields(Engine::FieldVisitor& v) {
  LabelMouseEvents::VisitFields(v);
  v.Field("Selectable", Selectable);
}

bool MutatorMouseEvents::Allowed() const {
  Engine::Selectable* s = Selectable.Get();
  // A null selectable counts as not allowed, so a row without one raises no events.
  return s && s->IsInteractable();
}
