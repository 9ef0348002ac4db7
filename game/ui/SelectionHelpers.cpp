/*
 * Both components act on the event system found for their own object and do nothing when there is
 * none. The check runs every frame and compares the selected object with the listed ones by
 * identity, while the automatic selection is made once for each enable.
 */
#include "game/ui/SelectionHelpers.h"

#include "engine/core/ClassRegistry.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

ENGINE_REGISTER_CLASS(UI::ForcingSelection, "UI.ForcingSelection");
ENGINE_REGISTER_CLASS(UI::AutoSelect, "UI.AutoSelect");

namespace UI {

void ForcingSelection::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("onNotSelected", onNotSelected);
  v.Field("selectables", selectables);
}

void ForcingSelection::Test() {
  Engine::EventSystem* es = Engine::EventSystem::Current(this);
  if (!es) return;
  Engine::GameObject* selected = es->currentSelectedGameObject();
  if (!selected) onNotSelected.Invoke();
  // With nothing selected an empty entry matches, as a missing object compares equal to none.
  for (auto& s : selectables)
    if (s.Get() == selected) return;
  onNotSelected.Invoke();
}

void AutoSelect::OnEnable() {
  // Without a Selectable on the same object the current selection is left as it was.
  if (!GetComponent<Engine::Selectable>()) return;
  if (Engine::EventSystem* es = Engine::EventSystem::Current(this)) es->SetSelectedGameObject(gameObject());
}

}  // namespace UI
