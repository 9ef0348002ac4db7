/*
 * Registers both story asset classes under their names with the Core prefix.
 */
#include "game/story/StoryAssets.h"

#include "engine/core/ClassRegistry.h"

namespace Core {
ENGINE_REGISTER_CLASS(IntroSO, "Core.IntroSO");
ENGINE_REGISTER_CLASS(DialogueSequenceSO, "Core.DialogueSequenceSO");
}  // namespace Core
