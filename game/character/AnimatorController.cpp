/*
 * Carries a unit's state into the parameters of its animator each frame and fires the triggers for
 * hits, resets and endings. Update gathers the values from the unit's movement, stats, grapple,
 * combo, weapons and controller into the bridge's fields, lets the animation states adjust them,
 * writes them through a parameter sink and then updates the states. Operations such as SetHit
 * either act at once or wait in a queue that the next gathering pass empties first. One list of
 * rows defines which field feeds which parameter, and the player bridges of a world share a list
 * through which supers exclude each other.
 */
#include "game/character/AnimatorController.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/StringHash.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/time/Time.h"
#include "game/character/SlideHitController.h"
#include "game/character/BaseCharacterPlaystyleSO.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/ChargeAccessor.h"
#include "game/character/CharacterMovement.h"
#include "game/character/ComboAttack.h"
#include "game/character/Team.h"
#include "game/character/Unit.h"
#include "game/character/CharacterServices.h"
#include "game/character/IGrappleView.h"
#include "game/character/WeaponViews.h"
#include "game/character/UnitCombat.h"
#include "game/combat/AttackInstance.h"
#include "game/core/StageChangeRegistry.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/GrabModules.h"
#include "game/combat/IGrappleHandler.h"
#include "game/character/CharacterBehaviour.h"

namespace Core::Character {

namespace {

using Kind = Engine::AnimatorControllerParameterType;
// Short names for the row macros and for the switch in WriteParameters. Inside AnimatorSink::Put
// the template parameter T hides the trigger kind T.
constexpr Kind F = Kind::Float, I = Kind::Int, B = Kind::Bool, T = Kind::Trigger;

// Bridges of player units: a super of one player blocks the super button of all players of
// the same world. Each bridge joins its unit's world's list and leaves it when it goes.
struct PlayerBridgeList {
  std::vector<AnimatorController*> list;
};
std::vector<AnimatorController*> NoBridges;  // a unit outside any world shares with nobody
std::vector<AnimatorController*>& PlayerBridges(Engine::World* w) {
  // The shared vector is emptied on each worldless lookup, so a bridge pushed into it is gone by
  // the next one and never meets another unit's bridge.
  if (!w) return NoBridges = {};
  return w->services().State<PlayerBridgeList>().list;
}
// Used for both the constructor's push and the destructor's erase, so the unit must still be in
// the same world when its bridge goes, or the erase searches another list.
std::vector<AnimatorController*>& PlayerBridges(const Unit& unit) { return PlayerBridges(unit.world()); }

// The bridge's own sink. The setters by hash do nothing without an animator, so operations may
// fire triggers on a unit that has none.
class AnimatorSink final : public IAnimatorParameters {
 public:
  explicit AnimatorSink(Engine::Animator* a) : a_(a) {}
  void SetFloat(int h, float v) override {
    if (a_) a_->SetFloat(h, v);
  }
  void SetInteger(int h, int v) override {
    if (a_) a_->SetInteger(h, v);
  }
  void SetBool(int h, bool v) override {
    if (a_) a_->SetBool(h, v);
  }
  void SetTrigger(int h) override {
    if (a_) a_->SetTrigger(h);
  }
  void ResetTrigger(int h) override {
    if (a_) a_->ResetTrigger(h);
  }
  /// Every row of the frame: the slots of the rows are the same for every animator playing
  /// the controller, so one table per controller serves them all.
  void WriteRows(const AnimatorController& c);

 private:
  template <class T>
  void Put(int slot, int h, T v) {
    // A row the controller lacks is set by name, which warns once and sets nothing.
    if (slot >= 0)
      At(slot, v);
    else
      ByName(h, v);
  }
  // These go straight to the animator without a null check, which holds because WriteRows returns
  // before its first Put when there is no animator.
  void At(int s, float v) { a_->SetFloatAt(s, v); }
  void At(int s, int v) { a_->SetIntegerAt(s, v); }
  void At(int s, bool v) { a_->SetBoolAt(s, v); }
  void ByName(int h, float v) { SetFloat(h, v); }
  void ByName(int h, int v) { SetInteger(h, v); }
  void ByName(int h, bool v) { SetBool(h, v); }
  Engine::Animator* a_;
  // controller_ names the controller that slots_ was built for; the two are replaced together,
  // since a slot means nothing in another controller.
  Engine::AnimatorControllerPtr controller_;
  std::shared_ptr<const std::vector<int>> slots_;  // per row, of controller_
};

// The button of the unit's charge (its first stun source's move) is down: the newest buffered
// move of that button is its press.
bool ChargeHeld(Unit& unit) {
  const BaseCharacterPlaystyleSO* ps = unit.MyCharacterPlaystyle();
  const Controller* ctr = unit.MyController();
  if (!ps || ps->StunSources().empty() || !ctr) return false;
  const ChargeAccessor* charge = ps->StunSources().front()->Charge();
  if (!charge) return false;
  // The press is made only once a move of its button is found (asked every frame).
  const auto& moves = ctr->Moves();
  // The walk runs from newest to oldest and ends at the first move of the button. If that move
  // does not equal the press the answer is false, even when an older press is still in the buffer.
  for (auto it = moves.rbegin(); it != moves.rend(); ++it)
    if (it->moveObject && charge->IsValid(it->moveObject.get())) {
      MoveValuePtr press = charge->MoveValue();
      return press && it->moveObject->Equals(*press);
    }
  return false;
}

// One row per written parameter, in write order.
struct Row {
  const char* name;
  Kind kind;
  bool isDefault;
  // Only the reader that fits `kind` is set and the other two are null; a trigger row has none.
  // Look at `kind` before calling one.
  float (*f)(const AnimatorController&);
  int (*i)(const AnimatorController&);
  bool (*b)(const AnimatorController&);
};

// The rows as one list, read twice: as the table above, and as the frame's direct writes.
#define BRIDGE_ROWS(ROW_F, ROW_I, ROW_B, ROW_T) \
  ROW_F("DistanceToTheGround", c.DistanceToTheGround) \
  ROW_B("GroundDetected", false, c.GroundDetected) \
  ROW_F("VelocityX", c.VelocityX) \
  ROW_F("VelocityY", c.VelocityY) \
  ROW_F("VelocityZ", c.VelocityZ) \
  ROW_F("Velocity", c.Velocity) \
  ROW_F("HitResetCooldown", c.HitResetCooldown) \
  ROW_F("MoveDirectionX", c.MoveDirectionX) \
  ROW_F("MoveDirectionZ", c.MoveDirectionZ) \
  ROW_F("AuraCharingTime", c.AuraCharingTime) \
  ROW_F("NormalizedTime", c.NormalizedTime) \
  ROW_F("RealTime", c.RealTime) \
  ROW_F("Hp", c.Hp) \
  ROW_I("HitSelect", true, c.HitSelect) \
  ROW_I("GrabSelect", true, c.GrabSelect) \
  ROW_B("Hit", true, c.IsHit) \
  ROW_B("Grabbed", true, c.Grabbed) \
  ROW_B("CanGrab", true, c.CanGrab) \
  ROW_B("Grabbing", true, c.Grabbing) \
  ROW_I("GrabCount", true, c.GrabCount) \
  ROW_I("ComboGrabVariant", true, c.ComboGrabVariant) \
  ROW_B("ComboAttack", false, c.ComboAttack) \
  ROW_B("CanPerformSlideAttack", false, c.CanPerformSlideAttack) \
  ROW_B("ComboAttackStarted", false, c.ComboAttackStarted) \
  ROW_I("ComboVariant", false, c.ComboVariant) \
  ROW_B("CanPickWeapon", true, c.CanPickWeapon) \
  ROW_B("HasWeapon", true, c.HasWeapon) \
  ROW_B("APressed", true, c.APressed) \
  ROW_B("AReleased", true, c.AReleased) \
  ROW_B("BPressed", true, c.BPressed) \
  ROW_B("JumpPressed", true, c.JumpPressed) \
  ROW_B("SuperPressed", true, c.SuperPressed && c.SuperUseCooldown < 0) \
  ROW_B("TauntPressed", true, c.TauntPressed) \
  ROW_B("BotCombo1Pressed", true, c.BotCombo1Pressed) \
  ROW_B("BotCombo2Pressed", true, c.BotCombo2Pressed) \
  ROW_B("BotCombo3Pressed", true, c.BotCombo3Pressed) \
  ROW_B("BotCombo4Pressed", true, c.BotCombo4Pressed) \
  ROW_B("InGround", true, c.InGround) \
  ROW_B("Dizzy", true, c.Dizzy) \
  ROW_B("Running", true, c.Running) \
  ROW_B("LastAttackWasSuccesful", true, c.LastAttackWasSuccesful()) \
  ROW_B("Win", true, c.Win) \
  ROW_B("Lose", true, c.Lose) \
  ROW_B("NearbyEnemyInGround", true, c.NearbyEnemyInGround) \
  ROW_B("IsControllerBlocked", true, c.IsControllerBlocked) \
  ROW_B("ChaseMode", true, c.ChaseMode) \
  ROW_B("WackAMole", true, c.WackAMole) \
  ROW_B("Bowling", true, c.Bowling) \
  ROW_I("SpawnVariant", true, static_cast<int>(c.SpawnVariant)) \
  ROW_F("DistanceToBoundL", c.DistanceToBoundL) \
  ROW_F("DistanceToBoundR", c.DistanceToBoundR) \
  ROW_F("DistanceToNearestBound", c.DistanceToNearestBound) \
  ROW_F("SuperUseCooldown", c.SuperUseCooldown) \
  ROW_B("LooksLeft", true, c.LooksLeft) \
  ROW_B("PlayerCombo", true, c.PlayerCombo) \
  ROW_B("SuperActive", false, c.isSuperActive) \
  ROW_I("BlockAnyState", false, c.blockAnyState) \
  ROW_F("JumpACooldown", c.JumpACooldown) \
  ROW_B("GrabbingItem", true, c.GrabbingItem) \
  ROW_B("ChargeHeld", false, ChargeHeld(c.context)) \
  ROW_T("HitTrigger") \
  ROW_T("Reset") \
  ROW_T("End") \
  ROW_T("ForceIdle")

// The expression is pasted into a lambda that must convert to a plain function pointer, so it
// cannot capture: it may use the parameter `c` and names visible at namespace scope. WriteRows
// calls its own parameter `c` so that the same text compiles there too.
#define ROW_F(n, expr) Row{n, F, true, [](const AnimatorController& c) -> float { return expr; }, nullptr, nullptr},
#define ROW_I(n, d, expr) Row{n, I, d, nullptr, [](const AnimatorController& c) -> int { return expr; }, nullptr},
#define ROW_B(n, d, expr) Row{n, B, d, nullptr, nullptr, [](const AnimatorController& c) -> bool { return expr; }},
#define ROW_T(n) Row{n, T, true, nullptr, nullptr, nullptr},

// Built on first use. A row's position here is its index in RowHashes and in the slot tables as
// well, so these must all come from the same list in the same order.
const std::vector<Row>& Rows() {
  static const std::vector<Row> rows = {BRIDGE_ROWS(ROW_F, ROW_I, ROW_B, ROW_T)};
  return rows;
}

#undef ROW_F
#undef ROW_I
#undef ROW_B
#undef ROW_T

const std::vector<int>& RowHashes() {
  static const std::vector<int> hashes = [] {
    std::vector<int> h;
    for (auto& r : Rows()) h.push_back(Engine::StringToHash(r.name));
    return h;
  }();
  return hashes;
}

// The slots of the rows in each controller the world's animators play, found once per
// controller and kept while it lives.
struct RowSlotTables {
  std::vector<std::pair<std::weak_ptr<const Engine::AnimatorController>, std::shared_ptr<const std::vector<int>>>> list;
};

// Finds the slot of each row in the given controller. Without a controller each slot is -1, which
// sends the write by name; without a world there is nowhere to keep the table, so a new one is
// made for the caller.
std::shared_ptr<const std::vector<int>> RowSlotsOf(const Engine::AnimatorControllerPtr& c, Engine::World* w) {
  auto make = [&] {
    auto slots = std::make_shared<std::vector<int>>();
    for (int h : RowHashes()) slots->push_back(c ? c->FindParameter(h) : -1);
    return slots;
  };
  if (!c || !w) return make();
  auto& list = w->services().State<RowSlotTables>().list;
  // Entries of controllers that are gone are dropped first, so the list does not grow as
  // controllers come and go. The weak pointers keep no controller alive.
  std::erase_if(list, [](const auto& e) { return e.first.expired(); });
  for (auto& [controller, slots] : list)
    if (controller.lock() == c) return slots;
  list.emplace_back(c, make());
  return list.back().second;
}

void AnimatorSink::WriteRows(const AnimatorController& c) {
  // Nothing is written without an animator (the rows only read the bridge).
  if (!a_) return;
  // The test of slots_ matters on the first write: controller_ starts out empty, so an animator
  // with no controller would compare equal and leave slots_ null for the dereference below.
  if (const auto& now = a_->runtimeAnimatorController(); now != controller_ || !slots_) {
    controller_ = now;
    slots_ = RowSlotsOf(now, a_->world());
  }
  const auto& hashes = RowHashes();
  const std::vector<int>& slots = *slots_;
  // Counts along with the expansion, so the order of BRIDGE_ROWS alone ties a value to its slot:
  // DistanceToTheGround takes 0, GroundDetected 1, VelocityX 2.
  size_t i = 0;
#define ROW_F(n, expr) { Put(slots[i], hashes[i], static_cast<float>(expr)); ++i; }
#define ROW_I(n, d, expr) { Put(slots[i], hashes[i], static_cast<int>(expr)); ++i; }
#define ROW_B(n, d, expr) { Put(slots[i], hashes[i], static_cast<bool>(expr)); ++i; }
// A trigger row writes nothing but still advances the index; otherwise a value row placed after it
// would land in the wrong slot.
#define ROW_T(n) ++i;  // triggers are fired by the operations only
  BRIDGE_ROWS(ROW_F, ROW_I, ROW_B, ROW_T)
#undef ROW_F
#undef ROW_I
#undef ROW_B
#undef ROW_T
}

// Hashes for writes outside the frame's pass. The spelling must match the row names, or an
// operation and the frame write would address different parameters.
constexpr int kHitTrigger = Engine::StringToHash("HitTrigger");
constexpr int kReset = Engine::StringToHash("Reset");
constexpr int kEnd = Engine::StringToHash("End");
constexpr int kForceIdle = Engine::StringToHash("ForceIdle");
constexpr int kHitSelect = Engine::StringToHash("HitSelect");
constexpr int kHit = Engine::StringToHash("Hit");
constexpr int kHitResetCooldown = Engine::StringToHash("HitResetCooldown");
constexpr int kNormalizedTime = Engine::StringToHash("NormalizedTime");
constexpr int kSpawnVariant = Engine::StringToHash("SpawnVariant");

int64_t Frame() { return static_cast<int64_t>(Engine::Time::frameCount()); }

}  // namespace

// ---- tables --------------------------------------------------------------------------------

std::vector<std::pair<std::string, AnimatorController::ParameterKind>> AnimatorController::AnimatorDefaultParameters() {
  // Holds the names whose rows carry a true default flag, in an order of its own. Rows flagged
  // false, such as GroundDetected and ChargeHeld, are left out.
  static const char* order[] = {
      "DistanceToTheGround", "VelocityX", "VelocityY", "VelocityZ", "Velocity", "HitResetCooldown",
      "MoveDirectionX", "MoveDirectionZ", "AuraCharingTime", "NormalizedTime", "RealTime", "HitSelect",
      "GrabSelect", "Hp", "Hit", "Grabbed", "CanGrab", "Grabbing", "GrabCount", "ComboGrabVariant",
      "CanPickWeapon", "HasWeapon", "APressed", "AReleased", "BPressed", "JumpPressed", "SuperPressed",
      "TauntPressed", "BotCombo1Pressed", "BotCombo2Pressed", "BotCombo3Pressed", "BotCombo4Pressed",
      "InGround", "Dizzy", "Running", "LastAttackWasSuccesful", "Win", "Lose", "HitTrigger",
      "NearbyEnemyInGround", "IsControllerBlocked", "ChaseMode", "WackAMole", "Reset", "SpawnVariant",
      "DistanceToBoundL", "DistanceToBoundR", "DistanceToNearestBound", "LooksLeft", "PlayerCombo", "Bowling",
      "End", "GrabbingItem", "SuperUseCooldown", "ForceIdle", "JumpACooldown"};
  std::vector<std::pair<std::string, ParameterKind>> out;
  // The kind comes from the matching row, so it is stated in one place only. A name without a row
  // adds nothing to the result, and no error is raised.
  for (const char* n : order)
    for (auto& r : Rows())
      if (std::string_view(r.name) == n) out.emplace_back(n, r.kind);
  return out;
}

const std::vector<std::pair<std::string, AnimatorController::ParameterKind>>& AnimatorController::WrittenParameters() {
  // Triggers are left out because the frame's write never sets them; code that assigns one of the
  // listed parameters itself will see it overwritten by the next full write.
  static const auto list = [] {
    std::vector<std::pair<std::string, ParameterKind>> out;
    for (auto& r : Rows())
      if (r.kind != T) out.emplace_back(r.name, r.kind);
    return out;
  }();
  return list;
}

const std::map<std::string, MoveType>& AnimatorController::Inputs() {
  // The pairs mirror the pressed tests in ParseAnimatorValues and must change with them. Supers
  // are read from MoveType::Block; AReleased has no entry, being the release of the same A button.
  static const std::map<std::string, MoveType> inputs = {
      {"APressed", MoveType::A},           {"BPressed", MoveType::B},
      {"SuperPressed", MoveType::Block},   {"JumpPressed", MoveType::Jump},
      {"TauntPressed", MoveType::Taunt},   {"BotCombo1Pressed", MoveType::BotCombo1},
      {"BotCombo2Pressed", MoveType::BotCombo2}, {"BotCombo3Pressed", MoveType::BotCombo3},
      {"BotCombo4Pressed", MoveType::BotCombo4}};
  return inputs;
}

// ---- construction --------------------------------------------------------------------------

AnimatorController::AnimatorController(Unit& unit)
    : OutsideBlockAnyState(states_.OutsideBlockAnyState), blockAnyState(states_.blockAnyState), context(unit) {
  animator_ = unit.MyAnimator();
  if (animator_) animator_->keepAnimatorStateOnDisable = false;
  sink_ = std::make_unique<AnimatorSink>(animator_);
  ownSink_ = true;
  const Engine::Vector3 p = unit.UnitPosition();
  const float now = Engine::Time::time();
  // Filling the window up front means there is an oldest sample from the first frame on. Until
  // real samples have pushed these out, velocity is measured from the place and time of
  // construction.
  for (int i = 0; i < SmoothingLength; ++i) LastPositions.emplace_back(p, now);
  _vavaA13ComboMoves = {{MakeMove(MoveType::Direction, Engine::Vector2{0, 1}), 0.7f},
                        {MakeMove(MoveType::Direction, Engine::Vector2{0, -1}), 0.7f}};
  if (auto* r = Core::StageChangeRegistry::Instance()) {
    // The destructor removes this registration by building an equal callback, so the method, the
    // name and the 1 must be the same in both places.
    r->RegisterOnStageLoaded(Engine::Callback<>(this, &AnimatorController::StageLoadedReset, "AnimatorReset"), 1);
    registeredOnStageLoaded_ = true;
  }
  if (IsPlayerUnit()) PlayerBridges(context).push_back(this);
}

AnimatorController::~AnimatorController() {
  // A destroyed unit's bridge must not be reset by a later stage load.
  if (registeredOnStageLoaded_ && Core::StageChangeRegistry::HasInstance())
    if (auto* r = Core::StageChangeRegistry::Instance())
      r->RemoveFromOnStageLoaded(Engine::Callback<>(this, &AnimatorController::StageLoadedReset, "AnimatorReset"), 1,
                                 true);
  // Runs for units other than players too; their bridge was not added, so the erase finds nothing
  // and changes nothing.
  auto& list = PlayerBridges(context);
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// Queued, so the reset reaches the animator in the unit's next gathering pass and not in the
// middle of the stage-loaded callback.
void AnimatorController::StageLoadedReset() { Reset(true); }

bool AnimatorController::IsPlayerUnit() const {
  const BaseCharacterPlaystyleSO* ps = context.MyCharacterPlaystyle();
  return ps && ps->IsPlayerPlaystyle();
}

void AnimatorController::SetParameterSink(std::unique_ptr<IAnimatorParameters> sink) {
  // Passing null brings back the bridge's own sink. This flag must be taken before the move on the
  // next line, which leaves `sink` empty: read afterwards it would be true for a foreign sink, and
  // WriteParameters would cast that to AnimatorSink.
  ownSink_ = !sink;
  sink_ = sink ? std::move(sink) : std::make_unique<AnimatorSink>(animator_);
}

// ---- registry ------------------------------------------------------------------------------

bool AnimatorController::AddState(std::shared_ptr<CharacterAnimationState> state, bool replace) {
  return states_.AddState(std::move(state), replace);
}

CharacterAnimationState* AnimatorController::GetActiveAnimationState() const { return states_.CurrentState(0); }

void AnimatorController::OnDestroy() { states_.Destroy(); }

// ---- per frame -----------------------------------------------------------------------------

void AnimatorController::Update() {
  // While the time scale is zero, queued operations stay queued, the cooldowns hold and no
  // position is sampled; only the playback position is refreshed.
  const RunningAnimOptimize* r0 = states_.CurrentRecord(0);
  if (Engine::Time::timeScale() == 0) {
    NormalizedTime = r0 ? r0->normalizedTime : 0.f;
    sink_->SetFloat(kNormalizedTime, NormalizedTime);
    return;
  }
  ParseAnimatorValues();
  // Comes after the write, so the states run with this frame's values already in the fields and in
  // the sink.
  states_.Update();
}

void AnimatorController::ParseAnimatorValues() {
  // Only a player's bridge reads the enemies (the pick-up and nearby checks); the roster is
  // taken before the queued operations run, as they may change it. A unit's playstyle is set
  // before its bridge is made and stays.
  const bool player = IsPlayerUnit();
  std::vector<IUnit*> enemies;
  if (Team* t = context.MyTeam(); t && player) enemies = t->GetEnemies();

  // Queued operations first, in queue order; ones queued meanwhile run in this pass too.
  while (!syncEventsWithUpdate.empty()) {
    // The action leaves the queue before it runs, so it can queue others freely. One that queued
    // itself again on each run would keep this loop from ending.
    auto action = std::move(syncEventsWithUpdate.front());
    syncEventsWithUpdate.pop_front();
    if (action) action();
  }

  CharacterMovement* mv = context.MyCharacterMovement();
  if (mv) {
    DistanceToTheGround = mv->DistanceToGround;
    GroundDetected = mv->GroundDetected;
  }

  const float now = Engine::Time::time();
  LastPositions.emplace_back(context.UnitPosition(), now);
  while (static_cast<int>(LastPositions.size()) > SmoothingLength) LastPositions.pop_front();
  // Velocity is the average over the whole window, not the last step. With the oldest sample at x
  // = 1.0, time 2.0 and the newest at x = 1.6, time 2.2, VelocityX is 0.6 / 0.2 = 3 units per
  // second.
  const auto& oldest = LastPositions.front();
  const float span = now - oldest.second;
  // No time passed (the frame of construction, a paused clock): no velocity rather than infinity.
  VelocityVector = span > 0 ? (LastPositions.back().first - oldest.first) / span : Engine::Vector3{};
  VelocityX = VelocityVector.x;
  VelocityY = VelocityVector.y;
  VelocityZ = VelocityVector.z;
  Velocity = VelocityVector.magnitude();

  const RunningAnimOptimize* r0 = states_.CurrentRecord(0);
  NormalizedTime = r0 ? r0->normalizedTime : 0.f;
  RealTime = r0 ? now - r0->lastEnterTime : 0.f;

  BaseCharacterStats* stats = context.MyStats();
  // Zero hp or missing stats reads as -0.001, so a condition of Hp below 0 holds. That value also
  // passes the `Hp < 0.1f` test that lets a super through BlockSuper.
  Hp = stats && stats->hp > 0 ? stats->HealthFraction() : -0.001f;

  const float dt = Engine::Time::deltaTime();
  // The cooldowns run on below zero and are not clamped. As the queue ran earlier in this pass, a
  // queued hit with a cooldown of 0.1 reaches the animator as 0.08 when the frame lasts 0.02.
  // SuperUseCooldown has to be under 0, not merely at it, before its row lets SuperPressed
  // through.
  HitResetCooldown -= dt;
  SuperUseCooldown -= dt;
  JumpACooldown -= dt;

  // When the unit has no grapple handler these fields keep their last values, and the slide and
  // combo fields below do likewise. The two weapon fields instead become false without their
  // service.
  if (const IGrappleView* grab = context.MyGrappleHandler()) {
    Grabbed = grab->IsGrappled();
    CanGrab = grab->HasEnemyToGrapple();
    Grabbing = grab->IsGrappling();
    GrabCount = grab->GrabCount();
    ComboGrabVariant = grab->ComboGrabVariant();
    GrabSelect = grab->animationVariant();
  }
  if (auto* slide = context.SlideHitController()) CanPerformSlideAttack = slide->CanPerformSlideAttack();
  if (auto* combo = context.ComboAttack()) {
    ComboAttack = combo->InComboAttack;
    ComboAttackStarted = combo->ComboAttackStarted;
    ComboVariant = combo->AnimationVariant;
  }
  const IPickupService* pickups = context.MyPickupManager();
  // For units other than players the enemy check answers false, so the pickup service alone
  // decides.
  CanPickWeapon = pickups && pickups->IsOnPickup(context) && !IsEnemyNearby(enemies);
  const IWeaponManagerView* weapons = context.MyWeaponManager();
  HasWeapon = weapons && weapons->HasWeapon(MoveType::A);

  if (Controller* ctr = context.MyController()) {
    // Reaches two frames back, so on frame 100 the moves are asked for since frame 98.
    const int64_t frame = Frame() - 2;
    // Every button's question over the same moves, answered in one pass.
    const uint32_t moves = ctr->MovesSince(frame, 2.f);
    auto test = [&](MoveType t, bool pressed) { return (moves & Controller::MoveBit(t, pressed)) != 0; };
    MoveDirectionX = ctr->direction.x;
    MoveDirectionZ = ctr->direction.y;
    const bool jumpAttack = test(MoveType::JumpAttack, true);
    // A jump attack counts as A pressed, A released and jump at once. It also cancels the pick-up
    // computed above, so this block has to stay after that check.
    if (jumpAttack) {
      CanPickWeapon = false;
      APressed = AReleased = JumpPressed = true;
    } else {
      APressed = test(MoveType::A, true);
      AReleased = test(MoveType::A, false);
      JumpPressed = test(MoveType::Jump, true);
    }
    BPressed = test(MoveType::B, true);
    // A player's own press of the previous frame counts as a super in use. The players'
    // bridges are read only for a press that could count.
    SuperPressed = test(MoveType::Block, true) && (!BlockSuper || Hp < 0.1f) && !(player && previousSuperPressed_) &&
                   !SuperUsed();
    TauntPressed = test(MoveType::Taunt, true);
    BotCombo1Pressed = test(MoveType::BotCombo1, true);
    BotCombo2Pressed = test(MoveType::BotCombo2, true);
    BotCombo3Pressed = test(MoveType::BotCombo3, true);
    BotCombo4Pressed = test(MoveType::BotCombo4, true);
    // Vava's up-down combo; a match uses its moves up.
    if (const CharacterBehaviour* b = context.MyCharacterBehaviour(); b && b->ReadsUpDownCombo())
      PlayerCombo = ctr->DidCombo(_vavaA13ComboMoves, true);
    IsControllerBlocked = ctr->ControllerBlocked();
    Running = ctr->IsRunning();

    // For one pass after a pause a player's A reads as released, whatever the tests above found.
    // The flag is cleared only here, so it waits if the unit has no controller yet.
    if (afterPause && player) {
      APressed = false;
      AReleased = true;
      afterPause = false;
    }
  }
  // Stored after the controller block, so the next pass compares against the value that this pass
  // really produced.
  previousSuperPressed_ = SuperPressed;

  if (mv) LooksLeft = mv->LooksLeft();

  if (player) {
    bool anyInGround = false;
    for (IUnit* e : enemies)
      if (e && e->InGround()) anyInGround = true;
    if (anyInGround)
      CheckNearestEnemy(enemies);
    else
      NearbyEnemyInGround = false;
  }

  // These modes belong to CharacterMovement as a whole and not to one unit, so the bridges copy
  // the same values.
  ChaseMode = CharacterMovement::ChaseMode;
  WackAMole = CharacterMovement::WackAMoleMode();
  Bowling = CharacterMovement::ZombieBowling();

  // The last step before the write: a field that a state changes here goes out this frame, while a
  // change made earlier could be overwritten by the gathering above.
  states_.BeforeParseParameters();
  WriteParameters();
}

void AnimatorController::WriteParameters() {
  // The cast is valid only while ownSink_ is true. Another sink gets each row's index, hash and
  // value through virtual calls; both paths take their values from BRIDGE_ROWS, so they agree.
  if (ownSink_) {
    static_cast<AnimatorSink*>(sink_.get())->WriteRows(*this);
    return;
  }
  const auto& rows = Rows();
  const auto& hashes = RowHashes();
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    switch (r.kind) {
      case F: sink_->SetFloatRow(i, hashes[i], r.f(*this)); break;
      case I: sink_->SetIntegerRow(i, hashes[i], r.i(*this)); break;
      case B: sink_->SetBoolRow(i, hashes[i], r.b(*this)); break;
      case T: break;  // triggers are fired by the operations only
    }
  }
}

// ---- operations ----------------------------------------------------------------------------

void AnimatorController::Apply(bool sync, std::function<void()> action) {
  // `sync` means in step with Update: the action waits for the next gathering pass. Otherwise it
  // runs before this call returns, and its field changes may not reach the animator until the next
  // row write.
  if (sync)
    syncEventsWithUpdate.push_back(std::move(action));
  else
    action();
}

void AnimatorController::SetHit(const IAttackConfiguration* config, float minHitResetTime, bool sync, bool soft) {
  // Every hit, soft or not, draws its get-hit kind.
  int select = 0;
  // A null configuration, or one of another type, fails the cast and keeps 0. The const_cast is
  // there because GetHitTrigger cannot be called on a const config.
  if (auto* c = dynamic_cast<const Core::AttackConfig*>(config)) {
    select = const_cast<Core::AttackConfig*>(c)->GetHitTrigger();
    // The grab hit that ends a hold plays the limit's own reaction.
    Core::LimitGrabHits* limit = nullptr;
    UnitCombat* combat = context.MyCombat();
    const Core::IGrappleHandler* held = combat ? combat->GrappleHandler() : nullptr;
    // With a limit of 3 the test holds from ReceivedHits() == 2 on, so the current hit is treated
    // as not yet counted.
    if (held && c->TryGetModule(limit) && limit && held->ReceivedHits() >= limit->HitsLimit() - 1)
      select = limit->HitTrigger().Trigger();
  }
  SetHit(select, minHitResetTime, sync, soft);
}

void AnimatorController::SetHit(int hitSelect, float minHitResetTime, bool sync, bool soft) {
  // Running stops at once, even when the hit itself is queued.
  if (Controller* c = context.MyController()) c->ResetRunning();
  Apply(sync, [this, hitSelect, minHitResetTime, sync, soft] {
    IsHit = true;
    // LastHitSelectValue keeps the kind after ResetHit has put HitSelect back to -1.
    HitSelect = LastHitSelectValue = hitSelect;
    HitResetCooldown = minHitResetTime;
    // A soft hit updates the values but fires no trigger and leaves hitTriggerFrame alone, so
    // HitTrigger() does not report it.
    if (!soft) {
      hitTriggerFrame = static_cast<int>(Frame());
      sink_->SetTrigger(kHitTrigger);
    }
    // A queued hit needs no writes here, since the row write at the end of the same pass sends
    // these fields. An immediate one sends them now, so the animator has the matching HitSelect
    // along with the trigger.
    if (!sync) {
      sink_->SetInteger(kHitSelect, HitSelect);
      sink_->SetFloat(kHitResetCooldown, HitResetCooldown);
      sink_->SetBool(kHit, IsHit);
    }
  });
}

// Replaces the combat's enemyAttackInstance, so whatever reads it next sees the fall and not an
// earlier blow. A unit without combat skips that step but still gets the hit values and the
// trigger.
void AnimatorController::SetHitFall(bool sync) {
  if (Controller* c = context.MyController()) c->ResetRunning();
  Apply(sync, [this] {
    hitTriggerFrame = static_cast<int>(Frame());
    IsHit = true;
    // The fall is a blow of the unit's own hitbox that only plays a falling hit.
    if (auto* combat = context.MyCombat())
      combat->enemyAttackInstance = std::make_shared<Core::AttackInstance>(
          Core::AttackConfig::DullAttack(Core::HitTrigger{Core::HitTrigger::HitSelect::FallHit}), combat->MyAttackDealer(),
          nullptr);
    HitSelect = LastHitSelectValue = 100;
    HitResetCooldown = 0.1f;
    sink_->SetTrigger(kHitTrigger);
  });
}

// Fires the trigger and restarts the short cooldown without touching IsHit or HitSelect, so the
// values of the previous hit stay in force.
void AnimatorController::ForceHitTriger(bool sync) {
  Apply(sync, [this] {
    hitTriggerFrame = static_cast<int>(Frame());
    HitResetCooldown = 0.1f;
    sink_->SetTrigger(kHitTrigger);
  });
}

// Ends the hit completely. The pending trigger is withdrawn too, or the animator could still act
// on it after the values were cleared; -1 marks the cooldown as already over.
void AnimatorController::ResetHit(bool sync) {
  Apply(sync, [this] {
    IsHit = false;
    HitSelect = -1;
    hitTriggerFrame = -1;
    sink_->ResetTrigger(kHitTrigger);
    HitResetCooldown = -1;
  });
}

// Withdraws the trigger and ends the cooldown, but unlike ResetHit keeps IsHit and HitSelect.
void AnimatorController::ResetHitSoft(bool sync) {
  Apply(sync, [this] {
    hitTriggerFrame = -1;
    sink_->ResetTrigger(kHitTrigger);
    HitResetCooldown = -1;
  });
}

void AnimatorController::ForceIdle(bool sync) {
  Apply(sync, [this] {
    InGround = false;
    sink_->SetTrigger(kForceIdle);
  });
}

// Win and Lose are cleared with the trigger, and the unit's movement is reset in the same step.
// The two flags reach the animator with the next row write.
void AnimatorController::Reset(bool sync) {
  Apply(sync, [this] {
    sink_->SetTrigger(kReset);
    Win = Lose = false;
    if (CharacterMovement* mv = context.MyCharacterMovement()) mv->Reset();
  });
}

// Not queued: the trigger goes to the sink during the call.
void AnimatorController::End() { sink_->SetTrigger(kEnd); }

// Writes at once and also keeps the field, so the next row write repeats this variant instead of
// undoing it.
void AnimatorController::ForceSpawnVariant(SpawnVariants v) {
  SpawnVariant = v;
  sink_->SetInteger(kSpawnVariant, static_cast<int>(v));
}

// True on the frame of the hit and the one after. A hit on frame 100 gives 101 >= 100, then 101 >=
// 101, and on frame 102 it fails. The reset value -1 reads false from frame 1 on.
bool AnimatorController::HitTrigger() const { return static_cast<int64_t>(hitTriggerFrame) + 1 >= Frame(); }

void AnimatorController::SetHitTrigger(bool value) { hitTriggerFrame = value ? static_cast<int>(Frame()) : -1; }

// The asking bridge is in the list too. Bridges updated earlier in the frame already hold their
// new SuperPressed, so if two players press together with no super in use, the one updated first
// gets it and the other reads false.
bool AnimatorController::SuperUsed() {
  // The supers are asked for inside the world's step: the current world is the players'.
  for (auto* b : PlayerBridges(Engine::World::Current()))
    if (b->isSuperActive || b->SuperPressed) return true;
  return false;
}

// Marks or frees all player bridges of the current world together, whichever player the super
// belongs to.
void AnimatorController::SetSuperUsed(bool value) {
  for (auto* b : PlayerBridges(Engine::World::Current())) b->isSuperActive = value;
}

// Tests a box on the ground plane and ignores height. From x = 0 an enemy at x = 2.1 and 0.5 away
// in z counts; one at exactly 2.2 does not.
bool AnimatorController::IsEnemyNearby(const std::vector<IUnit*>& enemies) const {
  if (!IsPlayerUnit()) return false;
  const Engine::Vector3 p = context.UnitPosition();
  for (IUnit* e : enemies) {
    if (!e) continue;
    const Engine::Vector3 q = e->UnitPosition();
    if (std::fabs(p.x - q.x) < 2.2f && std::fabs(p.z - q.z) < 1.0f) return true;
  }
  return false;
}

void AnimatorController::CheckNearestEnemy(const std::vector<IUnit*>& enemies) {
  const Engine::Vector3 p = context.UnitPosition();
  // Shifts the centre of the box toward the side the unit faces. At x = 5 and a direction of 1 the
  // centre is 6, so enemies between 4.5 and 7.5 count; with -1 it is 4, giving 2.5 to 5.5.
  const float ahead = context.MyCharacterMovement() ? context.MyCharacterMovement()->currentVisualDirection.x : 1.f;
  NearbyEnemyInGround = false;
  for (IUnit* e : enemies) {
    if (!e) continue;
    const Engine::Vector3 q = e->UnitPosition();
    if (std::fabs(p.x + ahead - q.x) < 1.5f && std::fabs(p.z - q.z) < 1.0f) NearbyEnemyInGround = true;
  }
}

// Puts this animator a set number of frames ahead of the other, or behind for a negative offset.
// Each stays in its own current state, and nothing happens unless the other has a clip of positive
// length.
void AnimatorController::SyncNormalizedTime(AnimatorController& other, int offsetInFrames) {
  Engine::Animator* mine = animator_;
  Engine::Animator* theirs = other.animator_;
  if (!mine || !theirs) return;
  const Engine::AnimationClip* clip = theirs->GetCurrentClip(0);
  if (!clip || clip->length <= 0) return;
  const float t = theirs->GetCurrentAnimatorStateInfo(0).normalizedTime + Engine::Time::deltaTime() / clip->length;
  const float rate = clip->frameRate > 0 ? clip->frameRate : 1.f;
  // The offset is turned into a share of the other's clip: 3 frames at 30 per second in a clip of
  // 0.5 seconds is 0.1 / 0.5 = 0.2. Both animators are played from the same `t`, read before
  // either call, so the gap between them is exactly the offset.
  mine->Play(mine->GetCurrentAnimatorStateInfo(0).nameHash, 0, t + (offsetInFrames / rate) / clip->length);
  theirs->Play(theirs->GetCurrentAnimatorStateInfo(0).nameHash, 0, t);
}

}  // namespace Core::Character
