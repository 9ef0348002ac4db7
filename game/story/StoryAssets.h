#pragma once
// The cut-scene and dialogue data assets a stage holds. Their content belongs to the story
// scenes and the dialogue box; the stage loop only carries them.
#include "engine/assets/DataAsset.h"

namespace Core {

/// One cut-scene sequence.
class IntroSO : public Engine::DataAsset {};

/// One dialogue sequence of a section.
class DialogueSequenceSO : public Engine::DataAsset {};

}  // namespace Core
