/*
 * Enters both armoured behaviour classes in the class registry under their full dotted names.
 */
#include "game/roster/ArmouredBehaviours.h"

#include "engine/core/ClassRegistry.h"

namespace Ombrak::Character {
ENGINE_REGISTER_CLASS(KnightBehaviour, "Ombrak.Character.KnightBehaviour");
ENGINE_REGISTER_CLASS(KingZarutsBehaviour, "Ombrak.Character.KingZarutsBehaviour");
}  // namespace Ombrak::Character
