#pragma once
// The behaviour class of the hero Vava. Its own states come with the roster; the animator bridge
// tells it apart to read Vava's up-down combo.
#include "game/character/BasicCharacterBehaviour.h"

namespace Ombrak::Character {

class VavaBehaviour : public Core::Character::BasicCharacterBehaviour {
 public:
  bool ReadsUpDownCombo() const override { return true; }
};

}  // namespace Ombrak::Character
