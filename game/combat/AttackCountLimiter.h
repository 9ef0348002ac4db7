#pragma once
// Limits how often one hitbox may hit: per character, or in total.
#include <unordered_map>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/combat/PredicateEvent.h"

namespace Core::Character {
class IUnit;
}

namespace Core {

class AttackDealer;

class AttackCountLimiter : public Engine::Component {
 public:
  ENGINE_CLONEABLE(AttackCountLimiter)
  Engine::Ref<AttackDealer> attackDealer;
  int count = 1;
  bool countCharactersIndividually = true;
  bool resetOnEnable = true;
  std::unordered_map<const Character::IUnit*, int> hitCount;
  int total = 0;

  /// The veto registered with the dealer.
  bool AttackDealerOnOnAttack(Character::IUnit* unit);

  void Start() override;
  void OnEnable() override;
  void OnDestroy() override;
  void VisitFields(Engine::FieldVisitor& v) override;

 private:
  PredicateEvent<Character::IUnit*>::Token token_ = 0;
};

}  // namespace Core
