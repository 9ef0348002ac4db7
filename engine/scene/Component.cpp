/*
 * Forwards a component's state changes, frame passes and routines to the world that owns its
 * object. The way there is gameObject_, which stays null until GameObject::Attach sets it. Until
 * then queries answer null, empty or false, and flag changes stay in the component.
 */
#include "engine/scene/Component.h"

#include "engine/core/Log.h"
#include "engine/routines/Routine.h"
#include "engine/scene/World.h"

namespace Engine {

// Leaves the other Component fields at their initialisers, so skippedPasses_ restarts at 0 and the
// copy's default passes are noted afresh.
Component::Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
Component::~Component() = default;

World* Component::world() const { return gameObject_ ? &gameObject_->world() : nullptr; }
std::string Component::GetName() const { return gameObject_ ? gameObject_->name() : std::string(); }
const std::string& Component::tag() const {
  static const std::string none;
  return gameObject_ ? gameObject_->tag() : none;
}
bool Component::CompareTag(std::string_view t) const { return gameObject_ && gameObject_->CompareTag(t); }

void Component::SetEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  if (gameObject_) gameObject_->world().SetComponentEnabled(this, on);
}

void Component::Update() { SkipPass(kPassUpdate); }
void Component::LateUpdate() { SkipPass(kPassLateUpdate); }
void Component::FixedUpdate() { SkipPass(kPassFixedUpdate); }

// Bits add up: after the default Update (2) and LateUpdate (4), skippedPasses_ is 6 and
// FixedUpdate (1) is still unmarked.
void Component::SkipPass(uint8_t pass) {
  skippedPasses_ |= pass;
  if (gameObject_) gameObject_->world().RefreshPasses(this);
}

bool Component::IsActiveAndEnabled() const { return enabled_ && gameObject_ && gameObject_->activeInHierarchy(); }

RoutineHandle Component::StartRoutine(Routine routine) {
  if (!gameObject_ || !gameObject_->activeInHierarchy()) {
    Log::WarningOn(this, "Routine not started: the object is inactive");
    return {};
  }
  return gameObject_->world().scheduler().Start(std::move(routine), GetId(), gameObject_->GetId(), true);
}

void Component::StopRoutine(RoutineHandle& handle) {
  if (gameObject_ && handle) gameObject_->world().scheduler().Stop(handle);
  handle = {};
}

void Component::StopAllRoutines() {
  // The component's own id is the first of the two ids StartRoutine hands over.
  if (gameObject_) gameObject_->world().scheduler().StopHost(GetId());
}

}  // namespace Engine
