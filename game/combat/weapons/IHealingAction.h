#pragma once
// An action on a pick-up's object that restores health to whoever takes it: such a pick-up is
// food, and taking it sounds as food.
namespace Core {

class IHealingAction {
 public:
  virtual ~IHealingAction() = default;
  /// The share of the first hero's hp it restores, in percent; food restores more than 0.
  virtual float FoodHpPercent() const = 0;
};

}  // namespace Core
