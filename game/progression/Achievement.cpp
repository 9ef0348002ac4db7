#include "game/progression/Achievement.h"

#include "engine/core/ClassRegistry.h"

ENGINE_REGISTER_CLASS(Achievement, "Achievement");
