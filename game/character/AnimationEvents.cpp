/*
 * Registers the component and its one operation, so that the operation can be called as a message.
 */
#include "game/character/AnimationEvents.h"

#include "engine/core/ClassRegistry.h"
#include "engine/scene/Messages.h"

namespace Core::Character {
ENGINE_REGISTER_CLASS(AnimationEvents, "Core.Character.AnimationEvents");
ENGINE_REGISTER_MESSAGE(AnimationEvents, CallOnComboAttackPositionChanged);
}  // namespace Core::Character
