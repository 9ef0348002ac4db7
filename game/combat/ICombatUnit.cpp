/*
 * Units are keyed by their component's packed object id, not by pointer, so a stored key can be
 * checked after its unit is gone.
 */
#include "game/combat/ICombatUnit.h"

#include "engine/scene/Component.h"

namespace Core {

ICombatUnit* AsUnit(const Engine::Ref<Engine::Component>& ref) { return dynamic_cast<ICombatUnit*>(ref.Get()); }

uint64_t KeyOf(const ICombatUnit* unit) {
  auto* c = unit ? const_cast<ICombatUnit*>(unit)->UnitComponent() : nullptr;
  return c ? c->GetId().Packed() : 0;
}

bool IsLiveKey(uint64_t key) {
  // Splits low half first, which must mirror Packed(): key 0x200000005 gives (5, 2).
  const Engine::ObjectId id{static_cast<uint32_t>(key & 0xffffffffu), static_cast<uint32_t>(key >> 32)};
  return !id.IsNone() && Engine::Object::Resolve(id) != nullptr;
}

}  // namespace Core
