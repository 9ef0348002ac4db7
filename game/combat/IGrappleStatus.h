#pragma once
// What hit reception and hitboxes read of a unit's grab handler. The grab handler implements
// it; a unit without one is neither held, about to be held nor holding anyone.
namespace Core {

class IGrappleStatus {
 public:
  virtual ~IGrappleStatus() = default;
  /// Someone has started to grab this unit (true already during the grab's start delay).
  virtual bool IsPredictedTobeGrappled() const = 0;
  /// This unit holds someone.
  virtual bool IsGrappling() const = 0;
};

}  // namespace Core
