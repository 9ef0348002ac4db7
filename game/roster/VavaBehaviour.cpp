/*
 * Enters Vava's behaviour class in the class registry under its dotted name.
 */
#include "game/roster/VavaBehaviour.h"

#include "engine/core/ClassRegistry.h"

namespace Ombrak::Character {
ENGINE_REGISTER_CLASS(VavaBehaviour, "Ombrak.Character.VavaBehaviour");
}  // namespace Ombrak::Character
