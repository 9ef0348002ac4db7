/*
 * Runs grabs in which several heroes hold one enemy. OnMultipleGrab on the victim's ComboGrab
 * collects the live holders, looks up the matching entry in the shared data, subscribes to the
 * holders' controllers and places everyone. A press of A from one of them then leads through
 * OnAPressed and OnComboGrabAttack to StartHolderAttacks, and HitUnit lands the finishing hit. The
 * state lives in args_ and info_ on the victim's object, while a holder's own ComboGrab reaches it
 * through the grappled enemy. Listeners must be removed before args_ is cleared, because the list
 * of holders to unsubscribe comes from it.
 */
#include "game/combat/ComboGrab.h"

#include <algorithm>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Controller.h"
#include "game/character/HitStateServices.h"
#include "game/character/MoveInstance.h"
#include "game/character/Unit.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackConfigModule.h"
#include "game/combat/CoreModule.h"
#include "game/combat/FeedbackModules.h"
#include "game/combat/GrappleHandler.h"
#include "game/combat/ICameraLock.h"

namespace Ombrak::MultipleGrab {

ENGINE_REGISTER_CLASS(MultipleGrabGlobalData, "Ombrak.MultipleGrab.MultipleGrabGlobalData");

using Core::GrappleHandler;
using Core::Character::MoveType;

namespace {
GrappleHandler* HandlerOf(const Unit* u) { return Core::GrappleHandlerOf(u); }
// A value outside the enum, such as the -1 of an unlisted unit, gives "none". The null pointer
// below is not read for a value, its type just selects the name table.
std::string NameOf(int character) {
  for (const auto& e : EngineEnumNames(static_cast<Character*>(nullptr)))
    if (e.value == character) return e.name;
  return "none";
}
}  // namespace

void CharacterPair::VisitFields(Engine::FieldVisitor& v) {
  v.Field("FirstCharacter", FirstCharacter);
  v.Field("SecondCharacter", SecondCharacter);
}
void CharacterComboInfo::VisitFields(Engine::FieldVisitor& v) {
  v.Field("Character", Character);
  v.Field("AnimationVariant", AnimationVariant);
  v.Field("AttackConfig", AttackConfig);
  v.Field("InitialPositionOffset", InitialPositionOffset);
  v.Field("CharacterOffsetOnAttack", CharacterOffsetOnAttack);
}
void ComboInfo::VisitFields(Engine::FieldVisitor& v) {
  v.Field("Infos", Infos);
  v.Field("HoldingUnit", HoldingUnit);
  v.Field("GrabbedUnitOffset", GrabbedUnitOffset);
  v.Field("ForcedOppositeCharacters", ForcedOppositeCharacters);
}
void MultipleGrabGlobalData::VisitFields(Engine::FieldVisitor& v) {
  v.Field("Characters", Characters);
  v.Field("Data", Data);
}

// ---- matching ------------------------------------------------------------------------------

int MultipleGrabGlobalData::UnitToCharacter(const Unit* unit) const {
  // Playstyles are compared by pointer, so an equal copy of a listed playstyle does not count. The
  // check on ps inside the loop keeps a unit without a playstyle from matching an empty slot in
  // Characters.
  const auto* ps = unit ? unit->MyCharacterPlaystyle() : nullptr;
  for (size_t i = 0; i < Characters.size(); ++i)
    if (ps && Characters[i].get() == ps) return int(i);
  return -1;
}

// Keeps order and length, with -1 for unlisted units, because GetCharacterComboInfo pairs
// characters[i] with units[i].
std::vector<int> MultipleGrabGlobalData::UnitsToCharacters(const std::vector<Unit*>& units) const {
  std::vector<int> out;
  for (Unit* u : units) out.push_back(UnitToCharacter(u));
  return out;
}

// The order of the characters does not matter. For {2, 0}, an entry with infos for 0 and 2
// matches, while one for 0, 1 and 2 is passed over by the size test. A -1 equals no enumerator, so
// one unlisted holder makes the lookup fail.
std::pair<bool, ComboInfo> MultipleGrabGlobalData::GetCombo(const std::vector<int>& characters) const {
  std::pair<bool, ComboInfo> found{false, {}};
  for (const ComboInfo& combo : Data) {
    if (combo.Infos.size() != characters.size()) continue;
    const bool all = std::all_of(characters.begin(), characters.end(), [&](int c) {
      return std::any_of(combo.Infos.begin(), combo.Infos.end(), [&](auto& i) { return int(i.Character) == c; });
    });
    if (all) found = {true, combo};  // the last match wins
  }
  return found;
}

std::tuple<bool, ComboInfo, MultipleGrabGlobalData::UnitInfos> MultipleGrabGlobalData::GetCharacterComboInfo(
    const std::vector<Unit*>& units) const {
  const std::vector<int> characters = UnitsToCharacters(units);
  auto [found, combo] = GetCombo(characters);
  if (!found) {
    Engine::Log::Info("No combo for multi grab found, characters:");
    for (int c : characters) Engine::Log::Info("{}", NameOf(c));
    return {false, {}, {}};
  }
  // Each unit gets the first info that names its character. The result is keyed by unit, so
  // callers can read it in whatever order they walk the holders.
  UnitInfos infos;
  for (size_t i = 0; i < units.size(); ++i) {
    CharacterComboInfo info;
    for (auto& ci : combo.Infos)
      if (int(ci.Character) == characters[i]) {
        info = ci;
        break;
      }
    infos[units[i]] = info;
  }
  return {true, combo, infos};
}

// On failure the lookup has already logged the characters, and the returned combo is
// default-constructed.
ComboInfo MultipleGrabGlobalData::GetCurrentComboInfo(const std::vector<Unit*>& units) const {
  auto [found, combo, infos] = GetCharacterComboInfo(units);
  if (!found) Engine::Log::Info("No combo for multi grab found");
  return combo;
}

// Units that no longer exist are left out, so the result can be shorter than GrabbingUnits. The
// order is kept, and RebuildPositions relies on it when it takes the back as the newest holder.
// The vector is a copy, so loops over it survive changes to args_.
std::vector<Unit*> MultipleGrabArgs::Holders() const {
  std::vector<Unit*> out;
  for (auto& r : GrabbingUnits)
    if (Unit* u = r.Get()) out.push_back(u);
  return out;
}

// ---- the combo -----------------------------------------------------------------------------

ComboGrab::ComboGrab(std::shared_ptr<MultipleGrabGlobalData> data, Unit* owner)
    : globalData(std::move(data)), unitSuperior(owner) {}

// The callbacks hold a raw pointer to this object and must not outlive it.
ComboGrab::~ComboGrab() {
  for (Unit* u : args_.Holders()) Unsubscribe(u);
}

// The flag is recorded even when no camera service is found, and StopGrapple uses it to decide
// whether there is a lock to lift.
void ComboGrab::LockCamera(bool locked) {
  Unit* owner = unitSuperior.Get();
  if (auto* camera = Engine::ServiceRegistry::Find<Core::ICameraLock>(owner)) camera->SetLockCamera(locked);
  cameraLocked_ = locked;
}

void ComboGrab::Subscribe(Unit* u) {
  Core::Character::Controller* c = u ? u->MyController() : nullptr;
  if (!c) return;
  using CB = Engine::Callback<const Core::Character::MoveInstance&>;
  CB cb(this, &ComboGrab::OnAPressed, "OnAPressed");
  // One subscription per holder, however often the grab is renewed.
  if (!c->OnControllerMoved.Contains(cb)) c->OnControllerMoved.Add(cb);
}

void ComboGrab::Unsubscribe(Unit* u) {
  if (Core::Character::Controller* c = u ? u->MyController() : nullptr) c->OnControllerMoved.RemoveTarget(this);
}

void ComboGrab::OnMultipleGrab(Unit* victim) {
  GrappleHandler* vh = HandlerOf(victim);
  if (!victim || !vh || !globalData) return;
  // The holder set may have changed since the last call: nobody keeps a press listener of a
  // combo it is no longer part of.
  for (Unit* u : args_.Holders()) Unsubscribe(u);
  // From here the old holders can no longer be reached through args_, which is why they are
  // unsubscribed first.
  args_.GrabbedUnit = victim;
  args_.GrabbingUnits.clear();
  for (GrappleHandler* h : vh->LiveAttackers())
    if (Unit* hu = h->unit()) args_.GrabbingUnits.emplace_back(hu);
  args_.OnComboAttack = [this] { StartHolderAttacks(); };
  LockCamera(true);
  const std::vector<Unit*> holders = args_.Holders();
  auto [found, combo, infos] = globalData->GetCharacterComboInfo(holders);
  // Without a matching entry the grab stays an ordinary one: args_ becomes null again, so
  // InComboGrab does not take this unit for a combo victim, and the camera lock taken above is
  // released.
  if (!found) {
    args_ = {};
    LockCamera(false);
    return;
  }
  // Must be set before RebuildPositions, which reads the holding character, the forced opposites
  // and the victim's offset from it.
  info_ = combo;
  for (Unit* h : holders)
    if (GrappleHandler* hh = HandlerOf(h)) hh->comboGrabVariant = infos[h].AnimationVariant;
  for (Unit* h : holders) Subscribe(h);
  canGetHit = true;
  RebuildPositions();
}

// Offsets are written for a hero on the victim's right and mirrored in x for the left. With p.x =
// 5 and o.x = 1, a hero on the right lands at 6 facing left, and one on the left at 4 facing
// right. An equal x counts as left. With invertSide the hero is sent to the side opposite the one
// it stands on.
void ComboGrab::MoveToCorrectPosition(Unit* hero, Engine::Vector3 p, Engine::Vector3 o, bool invertSide) {
  Unit* victim = args_.GrabbedUnit.Get();
  if (!hero || !victim) return;
  bool right = hero->UnitPosition().x > victim->UnitPosition().x;
  if (invertSide) right = !right;
  auto* m = hero->MyCharacterMovement();
  if (right) {
    if (m) m->ForceFlipToLeft();
    hero->transform()->SetPosition({p.x + o.x, p.y + o.y, p.z + o.z});
  } else {
    if (m) m->ForceFlipToRight();
    hero->transform()->SetPosition({p.x - o.x, p.y + o.y, p.z + o.z});
  }
}

void ComboGrab::RebuildPositions() {
  Unit* victim = args_.GrabbedUnit.Get();
  // The positions below are all computed from the victim's position as it was on entry, held in p.
  GrappleHandler* vh = HandlerOf(victim);
  if (!victim || !vh || !globalData) return;
  const std::vector<Unit*> holders = args_.Holders();
  auto [found, combo, infos] = globalData->GetCharacterComboInfo(holders);
  const Engine::Vector3 p = victim->UnitPosition();
  // Forced opposites: the newest holder and its named opponent stand on either side.
  Unit* swapped = nullptr;
  // Opposites are enforced from three holders on. The first pair that names the newest holder's
  // character, in either place, is used.
  if (holders.size() > 2) {
    Unit* last = holders.back();
    const int lastCharacter = globalData->UnitToCharacter(last);
    const CharacterPair* pair = nullptr;
    for (auto& cp : info_.ForcedOppositeCharacters)
      if (int(cp.FirstCharacter) == lastCharacter || int(cp.SecondCharacter) == lastCharacter) {
        pair = &cp;
        break;
      }
    if (pair) {
      const Character opponent = int(pair->FirstCharacter) == lastCharacter ? pair->SecondCharacter : pair->FirstCharacter;
      const auto& ops = globalData->Characters;
      // A character doubles as an index into Characters, so it is checked against the size before
      // use. The holders are then compared by playstyle name, and the last match is taken.
      const auto* playstyle = int(opponent) < int(ops.size()) ? ops[int(opponent)].get() : nullptr;
      Unit* opposing = nullptr;
      for (Unit* h : holders)
        if (playstyle && h->MyCharacterPlaystyle() && h->MyCharacterPlaystyle()->name() == playstyle->name()) opposing = h;
      if (!opposing) {
        Engine::Log::Info("Opposing unit was null, opposing character: {}", NameOf(int(opponent)));
        if (playstyle) Engine::Log::Info("playstyle: {}", playstyle->name());
        for (Unit* h : holders) Engine::Log::Info("attacker: {}", h->UnitName());
      } else if (HandlerOf(last) && HandlerOf(opposing) &&
                 HandlerOf(last)->GetDirectionFromEnemy(*victim) == HandlerOf(opposing)->GetDirectionFromEnemy(*victim)) {
        // Both stand on the same side, so the opponent crosses over. At x = 6 beside a victim at
        // 5, with an offset of 1, it goes to 4.
        MoveToCorrectPosition(opposing, p, infos[opposing].InitialPositionOffset, true);
        swapped = opposing;
      }
    }
  }
  // The holding hero takes over fixing the victim's height.
  GrappleHandler* newHolder = nullptr;
  // If several holders have the holding character, the last one takes over. If none has it, the
  // current position fixing is left as it is.
  for (Unit* h : holders)
    if (int(info_.HoldingUnit) == globalData->UnitToCharacter(h)) newHolder = HandlerOf(h);
  if (newHolder) {
    // The previous holders stop before the new one starts, so that two handlers do not fix the
    // same victim at once.
    for (Unit* h : holders)
      if (GrappleHandler* hh = HandlerOf(h); hh && hh->IsHoldingEnemy) hh->StopFixingEnemyPosition();
    vh->FaceToUnit(newHolder->unit());
    newHolder->FaceToUnit(victim);
    newHolder->FixGrappleEnemyPosition(0.1f, true, false, true, false, true, false);
  }
  // The swapped hero already has its place and is left out. The victim moves after this loop
  // because MoveToCorrectPosition reads its current position to choose the side.
  for (Unit* h : holders)
    if (h != swapped) MoveToCorrectPosition(h, p, infos[h].InitialPositionOffset, false);
  victim->transform()->SetPosition(p + info_.GrabbedUnitOffset);
}

void ComboGrab::OnAPressed(const Core::Character::MoveInstance& move) {
  if (move.Type() != MoveType::A) return;
  // All listeners go before the attack starts, so a press by another holder does not arrive here a
  // second time.
  for (Unit* h : args_.Holders()) Unsubscribe(h);
  OnComboGrabAttack();
}

void ComboGrab::OnComboGrabAttack() {
  GrappleHandler* vh = HandlerOf(args_.GrabbedUnit.Get());
  // The flag on the victim's handler makes this a one-time step per combo, also for callers that
  // do not come through OnAPressed. It stays set until StopGrapple clears it.
  if (!vh || vh->IsInComboGrabAttack) return;
  vh->IsInComboGrabAttack = true;
  const std::vector<Unit*> holders = args_.Holders();
  auto [found, combo, infos] = globalData->GetCharacterComboInfo(holders);
  for (Unit* h : holders) {
    // The flip lock, the attack flag and the long immunity set in this loop are what ResetUnit
    // undoes. A new lasting change to the holder here needs its counterpart there.
    if (auto* m = h->MyCharacterMovement()) m->FlipLock = true;
    if (GrappleHandler* hh = HandlerOf(h)) hh->IsInComboGrabAttack = true;
    if (auto* c = h->MyController()) {
      c->AddMove(MoveType::A, true, false);
      c->AddMove(MoveType::A, false, false);
    }
    h->SetImmune(9999);
    const Engine::Vector3 o = infos[h].CharacterOffsetOnAttack;
    // The base is the hero's own position, so this is a shift away from where it stands. With an
    // offset of 0.5 in x, a hero at 6 right of the victim goes to 6.5, and one at 4 on its left to
    // 3.5.
    MoveToCorrectPosition(h, h->UnitPosition(), o, false);
  }
  if (args_.OnComboAttack) args_.OnComboAttack();
}

void ComboGrab::StartHolderAttacks() {
  const std::vector<Unit*> holders = args_.Holders();
  // If the live holders no longer match an entry, infos is empty, the map access below yields
  // blank records without a config, and nobody attacks.
  auto [found, combo, infos] = globalData->GetCharacterComboInfo(holders);
  for (Unit* h : holders) {
    const auto& config = infos[h].AttackConfig;
    // A holder without a config takes part in the combo but performs no attack of its own.
    if (!config) continue;
    auto* uc = h->MyCombat();
    if (uc && uc->MyAttackDealer()) uc->MyAttackDealer()->SetAttackConfig(config);
    if (auto* m = h->MyCharacterMovement()) {
      m->SetCanMove(false);
      m->StopConstantSpeed(false);
    }
    std::vector<Core::IOnAttackStart*> starts;
    if (config->TryGetModules(starts))
      for (auto* s : starts) s->OnAttackStart(uc);
    h->SetAttackCollider();
    Core::Attacks::SoundOnStart* own = nullptr;
    // The table sound is a fallback for configs that carry no start sound module.
    if (!config->TryGetModule(own))
      Core::Character::PlayAttackTableSound(h, Core::Character::AttackSoundType::SoundOnStart, h, *config);
    if (auto* core = config->CoreModule(); core && core->immuneWithAttack) h->SetImmune(0.1f);
  }
}

// Several holders can finish in the same combo, and the first call closes the gate for the rest.
// Without stopGrapple the action still runs and the gate still closes, but the grab itself goes
// on.
void ComboGrab::HitUnit(const std::function<void()>& hitAction, bool stopGrapple) {
  if (!canGetHit) return;
  if (hitAction) hitAction();
  if (stopGrapple) {
    for (Unit* h : args_.Holders())
      if (GrappleHandler* hh = HandlerOf(h)) {
        // Cleared before the handler's own StopGrapple runs, so that it no longer sees this holder
        // as being in the combo attack.
        hh->IsInComboGrabAttack = false;
        hh->StopGrapple(false);
      }
    OnComboGrabAttackEnded();
  }
  // Has to come last, because OnComboGrabAttackEnded sets the flag back to true. It stays false
  // until OnMultipleGrab starts the next combo or StopGrapple clears a laid-out one.
  canGetHit = false;
}

void ComboGrab::ResetUnit(Unit* u) {
  if (!u) return;
  if (GrappleHandler* h = HandlerOf(u)) h->IsInComboGrabAttack = false;
  if (auto* m = u->MyCharacterMovement()) m->FlipLock = false;
  u->ResetImmune();
  Unsubscribe(u);
}

void ComboGrab::BreakComboGrappleIfLast() {
  GrappleHandler* own = HandlerOf(unitSuperior.Get());
  GrappleHandler* victim = own ? own->grappledEnemy.Get() : nullptr;
  if (!victim) return;
  const auto holders = victim->LiveAttackers();
  // Two live attackers including this one means a single holder remains, which is no combo any
  // more. With three, two are left and the victim's combo is not stopped here.
  if (holders.size() != 2) return;
  // The combo is ended first, which resets the remaining hero, and only then is that hero given
  // the victim again as a plain single grapple.
  if (auto* combo = victim->ComboGrab()) combo->StopGrapple();
  for (GrappleHandler* other : holders)
    if (other != own) {
      other->SetEnemyToGrapple(victim);
      other->FixGrappleEnemyPosition(0.1f, true, true, true, true, true, true);
    }
}

ComboGrab* ComboGrab::HeldVictimsCombo(const Unit* holder) {
  GrappleHandler* own = HandlerOf(holder);
  GrappleHandler* victim = own ? own->grappledEnemy.Get() : nullptr;
  return victim ? victim->ComboGrab() : nullptr;
}

// Meant for this object's owner: the first test looks at this combo's args_, not at u. The later
// tests cover a holder, either by its attack flag or by its place in the held victim's list.
bool ComboGrab::InComboGrab(const Unit* u) const {
  if (!u) return false;
  if (!args_.IsNull()) return true;  // the victim of a laid-out combo
  if (const GrappleHandler* own = HandlerOf(u); own && own->IsInComboGrabAttack) return true;
  const ComboGrab* combo = HeldVictimsCombo(u);
  if (!combo) return false;
  const auto& holders = combo->args_.GrabbingUnits;
  return std::any_of(holders.begin(), holders.end(), [u](auto& r) { return r.Get() == u; });
}

// Dead references are erased along with the holder. The remaining heroes keep their places, as
// nothing is looked up or laid out again.
void ComboGrab::Leave(Unit* holder) {
  Unsubscribe(holder);
  std::erase_if(args_.GrabbingUnits, [holder](auto& r) { return !r.Get() || r.Get() == holder; });
}

void ComboGrab::StopGrapple() {
  // The owner may be a holder in someone else's combo. InComboGrab has to be asked before Leave,
  // which removes the owner from the very list that test searches.
  if (Unit* owner = unitSuperior.Get()) {
    // Only a combo's own state is undone: a plain release keeps the immunity it was given.
    if (InComboGrab(owner)) ResetUnit(owner);
    if (ComboGrab* combo = HeldVictimsCombo(owner); combo && combo != this) combo->Leave(owner);
    BreakComboGrappleIfLast();
  }
  // What follows concerns the owner as a victim. A unit that only held someone has null args_ and
  // is done here.
  if (args_.IsNull()) return;
  if (GrappleHandler* vh = HandlerOf(args_.GrabbedUnit.Get())) vh->IsInComboGrabAttack = false;
  // The owner was already dealt with above, so only the other units are reset.
  for (Unit* h : args_.Holders())
    if (h != unitSuperior.Get()) ResetUnit(h);
  args_ = {};
  info_ = {};
  canGetHit = true;
  // A combo ended by a release lifts the camera lock as one ended by the throw does.
  if (cameraLocked_) LockCamera(false);
}

void ComboGrab::OnComboGrabAttackEnded() {
  LockCamera(false);
  // Unsubscribing comes before args_ is emptied, since Holders would return nothing afterwards.
  // Unlike StopGrapple, this does not reset the holders' flip lock or immunity.
  for (Unit* h : args_.Holders()) Unsubscribe(h);
  args_ = {};
  info_ = {};
  canGetHit = true;
}

}  // namespace Ombrak::MultipleGrab
