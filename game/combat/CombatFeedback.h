#pragma once
// The calls combat makes into effects, sounds, feedback and the achievement rules, which live in
// other subsystems. A subsystem provides its handler in its world's service registry; every call
// is also kept in a short log of the victim's world (newest last) so a headless run can tell
// what was asked for.
#include <string>
#include <string_view>

namespace Core {

class AttackDealer;
class ICombatUnit;

class ICombatFeedbackHandler {
 public:
  virtual ~ICombatFeedbackHandler() = default;
  /// The visual's immune flash, its sound and the immune feedback, for an enemy struck while immune.
  virtual void ActivateImmuneEffect(AttackDealer* /*dealer*/, ICombatUnit* /*victim*/) {}
  /// The achievement checks' "was hit" flag of a unit with a player slot.
  virtual void WasHit(ICombatUnit* /*victim*/) {}
};

struct CombatFeedback {
  /// The attack's immune-hit hooks with (dealer, victim), then the immune effect.
  static void ActivateImmuneEffect(AttackDealer* dealer, ICombatUnit* victim);
  static void WasHit(ICombatUnit* victim);
  /// Calls of `what` in the current world's log (all of them with an empty victim name).
  static int Count(std::string_view what, std::string_view victim = {});
  /// Empties the current world's log.
  static void Reset();
};

}  // namespace Core
