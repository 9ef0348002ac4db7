#pragma once
#include "engine/assets/DataAsset.h"

namespace Ombrak {
/// A character-type key (co-op partners, unlocks); only its identity matters.
class CharacterTypeSO : public Engine::DataAsset {};
}  // namespace Ombrak
