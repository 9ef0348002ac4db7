/*
 * Eases a unit onto the one it holds, or just logs a call. The easing drops the unit at once, then
 * a routine on that unit blends its position toward the victim frame by frame, stopping if either
 * is gone.
 */
#include "game/combat/MultipleGrabBehaviour.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/time/Time.h"
#include "game/character/Unit.h"
#include "game/combat/GrappleHandler.h"

namespace Ombrak::MultipleGrab {

namespace {
Engine::Routine LerpTo(Engine::Ref<Core::Character::Unit> self, Engine::Ref<Core::Character::Unit> target,
                       Engine::Vector3 from) {
  float t = 0;
  while (t < LerpToGrappledBehaviour::Duration) {
    co_await Engine::NextFrame();
    Core::Character::Unit* u = self.Get();
    Core::Character::Unit* v = target.Get();
    if (!u || !v) co_return;
    // Clamped so the last step has k of exactly 1 and lands on the target.
    t = std::min(t + Engine::Time::deltaTime(), LerpToGrappledBehaviour::Duration);
    const float k = t / LerpToGrappledBehaviour::Duration;
    // Read anew each frame, so a moving victim is still reached; after 0.1 s the unit is a third
    // of the way to wherever it now stands.
    const Engine::Vector3 to = v->transform()->position();
    u->transform()->SetPosition(from + (to - from) * k);
  }
}
}  // namespace

void LerpToGrappledBehaviour::Play(Core::Character::Unit* unit) {
  auto* hands = Core::GrappleHandlerOf(unit);
  Core::GrappleHandler* held = hands ? hands->grappledEnemy.Get() : nullptr;
  Core::Character::Unit* target = held ? held->unit() : nullptr;
  // Without a held unit nothing happens, not even the drop.
  if (!target) return;
  Engine::Vector3 from = unit->transform()->position();
  from.y -= DropBelow;
  unit->transform()->SetPosition(from);
  unit->StartRoutine(LerpTo(Engine::Ref<Core::Character::Unit>(unit), Engine::Ref<Core::Character::Unit>(target), from));
}

void TestBehaviour::Play(Core::Character::Unit* unit) {
  // A missing unit or object is logged with an empty name.
  Engine::Log::Info("Test behaviour play: {}", unit && unit->gameObject() ? unit->gameObject()->name() : std::string());
}

}  // namespace Ombrak::MultipleGrab
