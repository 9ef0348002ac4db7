#pragma once
// Small pieces of behaviour a cooperative grab can play on one of its units. None is made by the
// game itself; they are kept for set-ups that want a unit eased onto its victim.
#include <string>

namespace Core::Character {
class Unit;
}

namespace Ombrak::MultipleGrab {

class Behaviour {
 public:
  virtual ~Behaviour() = default;
  virtual void Play(Core::Character::Unit* unit) = 0;
};

/// Moves the unit linearly over 0.3 s from 0.5 below where it stands to the unit it holds.
class LerpToGrappledBehaviour : public Behaviour {
 public:
  static constexpr float Duration = 0.3f;
  static constexpr float DropBelow = 0.5f;
  void Play(Core::Character::Unit* unit) override;
};

/// Logs that it played, with the unit's object name.
class TestBehaviour : public Behaviour {
 public:
  void Play(Core::Character::Unit* unit) override;
};

}  // namespace Ombrak::MultipleGrab
