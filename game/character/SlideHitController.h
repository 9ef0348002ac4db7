#pragma once
// One per unit: the sliding units currently in the unit's slide-attack range, oldest first,
// and the unit's own slide (set by its slide-hit reaction state).
#include <vector>

#include "engine/core/Callback.h"
#include "engine/scene/Ref.h"
#include "game/character/Unit.h"

namespace Ombrak {

class SlideHitDetector;

class SlideHitController {
 public:
  using Unit = Core::Character::Unit;
  /// Listens to `detector`'s events when there is one.
  SlideHitController(Unit* owner, SlideHitDetector* detector);
  ~SlideHitController();
  SlideHitController(const SlideHitController&) = delete;
  SlideHitController& operator=(const SlideHitController&) = delete;

  /// While this unit slides: the unit that threw it.
  Unit* ThrownByUnit() const { return thrownByUnit_.Get(); }
  void SetThrownByUnit(Unit* u) { thrownByUnit_ = u; }
  bool IsInSlide() const { return isInSlide_; }
  void SetIsInSlide(bool v) { isInSlide_ = v; }

  /// A sliding unit entered the range: listed once, unless the owner threw it; it leaves the
  /// list when it stops sliding even without leaving the volume.
  void OnSlideInRange(Unit* unit);
  void OnLeftSlideRange(Unit* unit);
  bool CanPerformSlideAttack() const;
  /// The oldest listed unit; ask only while CanPerformSlideAttack holds.
  Unit* GetFirstHitUnit() const;

  Engine::Ref<Unit> unitOwner;
  Engine::Ref<SlideHitDetector> detector;
  std::vector<Engine::Ref<Unit>> unitsInRange;

 private:
  void Prune();
  Engine::Ref<Unit> thrownByUnit_;
  bool isInSlide_ = false;
  Engine::Callback<Unit*> onIn_, onOut_;
};

}  // namespace Ombrak
