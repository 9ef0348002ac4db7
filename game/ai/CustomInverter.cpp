/*
 * Registers the inverter by name; its behaviour sits in the header.
 */
#include "game/ai/CustomInverter.h"

#include "engine/core/ClassRegistry.h"

namespace Core::AI {
ENGINE_REGISTER_CLASS(CustomInverter, "Core.AI.CustomInverter");
}
