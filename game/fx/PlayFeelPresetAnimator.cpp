/*
 * Plays a list of feedbacks for a unit some time after its animator enters a state. OnStateEnter
 * finds the unit and starts PlayLater on it, which waits out the delay and only then looks up the
 * unit's combat, dealer and gamepad.
 */
#include "game/fx/PlayFeelPresetAnimator.h"

#include "engine/animation/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/routines/Routine.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/combat/CombatServices.h"

namespace Core {

ENGINE_REGISTER_CLASS(PlayFeelPresetAnimator, "Core.PlayFeelPresetAnimator");

void PlayFeelPresetAnimator::VisitFields(Engine::FieldVisitor& v) {
  v.Field("feedbackTypeObjs", feedbackTypeObjs);
  v.Field("delay", delay);
}

namespace {
// The list is copied: the behaviour is shared by every unit on the controller.
Engine::Routine PlayLater(Engine::Ref<Character::Unit> unit, std::vector<Attacks::FeedbackTypeObj> list, float delay) {
  co_await Engine::WaitForSeconds(delay);
  // The unit may be gone after the wait, so the reference is resolved here; without a dealer
  // nothing is played.
  Character::Unit* u = unit.Get();
  Character::UnitCombat* combat = u ? u->MyCombat() : nullptr;
  AttackDealer* dealer = combat ? combat->MyAttackDealer() : nullptr;
  if (!dealer) co_return;
  Engine::Gamepad* pad = combat->Gamepad();
  for (auto& f : list) {
    // The Disable variant registers the type without playing it. In FeelManager's registry this
    // uses up the type for that dealer until the frame ends, so the order of the list matters.
    if (f.feedbackTypeVariant == FeedbackTypeVariant::Disable) CombatServices::Register(f.feedbackType, dealer);
    else CombatServices::PlayFeedback(f.feedbackType, f.feedbackTypeVariant, dealer, pad);
  }
}
}  // namespace

void PlayFeelPresetAnimator::OnStateEnter(Engine::Animator& animator, const Engine::AnimatorStateInfo&, int) {
  // The controller asset is shared: each animator's unit is looked up anew.
  Character::Unit* u = animator.gameObject() ? animator.gameObject()->GetComponentInParent<Character::Unit>() : nullptr;
  if (!u) return;
  unit = u;
  u->StartRoutine(PlayLater(u, feedbackTypeObjs, delay));
}

}  // namespace Core
