/*
 * Registers the lifecycle event components under the names given here and defines the two that
 * destroy their own game object: DestroyOnStart does so at Start, DestroyIfNotDebug already at
 * Awake, neither testing any condition first.
 */
#include "game/core/events/LifecycleEventComponents.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/World.h"

ENGINE_REGISTER_CLASS(BasicEvents, "BasicEvents");
ENGINE_REGISTER_CLASS(ComponentLifecycleEvents, "ComponentLifecycleEvents");
ENGINE_REGISTER_CLASS(LifecycleEvents, "LifecycleEvents");
ENGINE_REGISTER_CLASS(Core::OnEnableDisableEvent, "Core.OnEnableDisableEvent");
ENGINE_REGISTER_CLASS(DestroyOnStart, "DestroyOnStart");
ENGINE_REGISTER_CLASS(Core::Universal::DestroyIfNotDebug, "Core.Universal.DestroyIfNotDebug");

void DestroyOnStart::Start() { world()->Destroy(gameObject()); }

namespace Core::Universal {
void DestroyIfNotDebug::Awake() { world()->Destroy(gameObject()); }
}  // namespace Core::Universal
