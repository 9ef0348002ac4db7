#pragma once
// The behaviour classes of the two armoured roster characters. Their own states come with the
// roster; combat only tells them apart (their hits sound of metal).
#include "game/character/BasicCharacterBehaviour.h"

namespace Ombrak::Character {

class KnightBehaviour : public Core::Character::BasicCharacterBehaviour {};
class KingZarutsBehaviour : public Core::Character::BasicCharacterBehaviour {};

}  // namespace Ombrak::Character
