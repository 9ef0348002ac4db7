/*
 * Carries out what a stage prop does when used: raise an event after a delay, change a unit's HP
 * and points, switch on critical damage, or play a sprite animation. The two actions that take a
 * unit finish within Use, while the event and the animation start routines that go on after it
 * returns. Only the animation keeps progress between calls, and its Reset must clear that before
 * it can play again.
 */
#include "game/stage/props/Actions.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/routines/Waits.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterSO.h"
#include "game/character/IAttack.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"

namespace Core {

ENGINE_REGISTER_CLASS(EventAction, "Core.EventAction");
ENGINE_REGISTER_CLASS(StatsModificationAction, "Core.StatsModificationAction");
ENGINE_REGISTER_CLASS(AddCritPowerUp, "Core.AddCritPowerUp");
ENGINE_REGISTER_CLASS(ItemAnimation, "Core.ItemAnimation");

void EventAction::VisitFields(Engine::FieldVisitor& v) {
  InteractiveAction::VisitFields(v);
  v.Field("timeDelay", timeDelay);
  v.Field("use", use);
}

// On an inactive object the use is dropped, not postponed. Each accepted use starts its own
// routine, so two quick uses raise the event twice.
void EventAction::Use() {
  if (gameObject()->activeInHierarchy()) StartRoutine(Raise());
}

Engine::Routine EventAction::Raise() {
  co_await Engine::WaitForSeconds(timeDelay);
  use.Invoke();
}

void StatsModificationAction::VisitFields(Engine::FieldVisitor& v) {
  InteractiveAction::VisitFields(v);
  v.Field("ZezizHP", ZezizHP);
  v.Field("VuzeDadHP", VuzeDadHP);
  v.Field("VavaHP", VavaHP);
  v.Field("LiuVedadeHP", LiuVedadeHP);
  v.Field("points", points);
}

void StatsModificationAction::Use(Character::Unit* unit) {
  if (!unit) return;
  using Character::CharacterName;
  const auto so = unit->GetCharacterSO();
  // A unit without character data or playstyle counts as None and gets 0 percent, as does any
  // character not listed below; its points are still added.
  const CharacterName name = so && so->playstyle ? so->playstyle->CharacterName : CharacterName::None;
  float percent = 0;
  switch (name) {
    case CharacterName::Zeziz: percent = ZezizHP; break;
    case CharacterName::VuzeDad: percent = VuzeDadHP; break;
    case CharacterName::Vava: percent = VavaHP; break;
    case CharacterName::LiuVedade: percent = LiuVedadeHP; break;
    default: break;
  }
  if (Character::BaseCharacterStats* stats = unit->MyStats()) {
    // The percentage is taken of the template's hp, not the current one. With a template of 200,
    // 50 hp left and a value of 25, the new value passed on is 50 + 50 = 100. A negative value
    // takes hp away, which is how the check for zero below can be met.
    const float original = stats->Template().hp;
    stats->SetHP(stats->hp + percent / 100 * original, true, false);
    if (stats->hp <= 0)
      if (auto* bridge = unit->Animator()) bridge->ForceHitTriger(true);
  }
  // The points go in before the bonus life is tried, so the try can count them.
  if (Character::IPlayerSlotCredit* slot = unit->MyPlayerSlot()) {
    slot->AddPointsRaw(points);
    slot->TryAddBonusLife();
  }
}

void AddCritPowerUp::Use(Character::Unit* unit) {
  Engine::Log::Info("Have Critical Strike");
  if (!unit) return;
  if (auto* combat = unit->GetComponent<Character::UnitCombat>())
    if (AttackDealer* dealer = combat->MyAttackDealer()) dealer->SetIsCriticalDamage(true);
}

// Copies the settings but not the routine handle, the frame counter or the started flag, so a copy
// does not share the original's playback. A new setting must be added here as well as in
// VisitFields.
ItemAnimation::ItemAnimation(const ItemAnimation& o)
    : InteractiveAction(o),
      spriteRenderer(o.spriteRenderer),
      time(o.time),
      timeIsTotal(o.timeIsTotal),
      loop(o.loop),
      resetRotation(o.resetRotation),
      animationFrames(o.animationFrames),
      initialFrame(o.initialFrame),
      OnLastFrame(o.OnLastFrame) {}

void ItemAnimation::VisitFields(Engine::FieldVisitor& v) {
  InteractiveAction::VisitFields(v);
  v.Field("spriteRenderer", spriteRenderer);
  v.Field("time", time);
  v.Field("timeIsTotal", timeIsTotal);
  v.Field("loop", loop);
  v.Field("resetRotation", resetRotation);
  v.Field("animationFrames", animationFrames);
  v.Field("initialFrame", initialFrame);
  v.Field("OnLastFrame", OnLastFrame);
}

void ItemAnimation::Use() {
  // The handle stays after the routine ends: the animation plays once until a reset.
  if (started_) return;
  started_ = true;
  running = StartRoutine(Animate());
}

void ItemAnimation::Reset(bool hard) {
  InteractiveAction::Reset(hard);
  if (Engine::SpriteRenderer* r = spriteRenderer.Get()) r->SetSprite(initialFrame);
  // Without this stop, a routine still waiting would carry on from frame 0, and the next Use would
  // start a second one on the same counter.
  StopRoutine(running);
  running = {};
  started_ = false;
  frame = 0;
}

// With timeIsTotal, a time of 2 s over 4 frames shows each for 0.5 s; otherwise each lasts the
// full 2 s. Testing count() avoids a division by zero, and with no frames OnLastFrame is not
// raised.
Engine::Routine ItemAnimation::Animate() {
  // The open-case sound belongs to the sound manager, which the game does not have yet.
  const float wait = timeIsTotal && count() > 0 ? time / static_cast<float>(count()) : time;
  if (resetRotation) transform()->SetRotation(Engine::Quaternion::identity());
  while (frame < count()) {
    if (Engine::SpriteRenderer* r = spriteRenderer.Get()) r->SetSprite(animationFrames[static_cast<size_t>(frame)]);
    ++frame;
    co_await Engine::WaitForSeconds(wait);
    // Checked after the wait, so the last frame is shown for its full time before the event. When
    // looping, the event is raised once per pass.
    if (frame >= count()) {
      if (loop) frame = 0;
      OnLastFrame.Invoke();
    }
  }
}

}  // namespace Core
