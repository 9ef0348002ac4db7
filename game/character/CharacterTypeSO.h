#pragma once
#include "game/character/DataAssetBase.h"

namespace Ombrak {
/// A character-type key (co-op partners, unlocks); only its identity matters.
class CharacterTypeSO : public Core::Character::DataAssetBase {};
}  // namespace Ombrak
