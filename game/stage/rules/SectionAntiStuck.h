#pragma once
// Keeps a section from dead-locking: when none of the running section's enemies has been on
// screen and none has moved for a few seconds while every player is free to act, they all die
// so the section can end.
#include <memory>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace Core::Character {
class Unit;
}

namespace Ombrak {

class SectionAntiStuck : public Engine::Component {
 public:
  ENGINE_CLONEABLE(SectionAntiStuck)
  SectionAntiStuck() = default;
  SectionAntiStuck(const SectionAntiStuck& o) : Engine::Component(o), baseCooldown(o.baseCooldown) {}

  struct AntiStuckInfo {
    Engine::Ref<Core::Character::Unit> Unit;
    Engine::Vector3 PreviousFramePosition{};
  };

  /// The rule runs only while set.
  bool Active = false;
  /// Seconds the enemies must stay unseen and still.
  float baseCooldown = 3;
  /// Game time at which the enemies count as stuck.
  float currentCooldown = 0;
  std::vector<AntiStuckInfo> enemiesInfo;
  /// The character spawner's own list of players, taken at start: joins and leaves show in it.
  std::shared_ptr<const std::vector<Engine::Ref<Core::Character::Unit>>> players;

  void ResetCooldown();

  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  void Start() override;
  void Update() override;

 private:
  std::vector<Core::Character::Unit*> Enemies() const;
  void Synchronise(const std::vector<Core::Character::Unit*>& enemies);
  void Perform(const std::vector<Core::Character::Unit*>& enemies);
};

}  // namespace Ombrak
