/*
 * Runs one fighting character: it assembles stats, animator, visual, movement, weapons and
 * behaviour, keeps the immunity timers and passes animation events on to the parts. The first Init
 * builds everything; later ones only renew the stats and reset controller and animator. Update
 * advances the animator, LateUpdate fits the hitbox to the sprite, and TryUpdate settles immunity
 * and moves the unit. Movement and the player-count event are both handed the address of the
 * current stats, so replacing the stats means unsubscribing, cloning, telling movement and
 * subscribing again, in that order. Until Init has succeeded the frame passes do nothing.
 */
#include "game/character/Unit.h"

#include "game/combat/CharacterGOActivator.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/animation/Animator.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/PlayerInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Messages.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "engine/time/Time.h"
#include "game/character/AnimationEvents.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterSO.h"
#include "game/character/CharacterServices.h"
#include "game/character/CharacterVisual.h"
#include "game/character/ComboAttack.h"
#include "game/character/Controller.h"
#include "game/character/IFootprintManager.h"
#include "game/character/IGrappleView.h"
#include "game/character/PlayerCharacterStats.h"
#include "game/character/SlideHitController.h"
#include "game/character/SlideHitDetector.h"
#include "game/character/Team.h"
#include "game/character/UnitAttachmentViews.h"
#include "game/character/UnitCombat.h"
#include "game/character/WeaponViews.h"
#include "game/combat/weapons/PickupManager.h"
#include "game/combat/weapons/WeaponManager.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/AttackDealer.h"
#include "game/combat/AttackInstance.h"
#include "game/combat/IDyingHandler.h"
#include "game/combat/RandomCritical.h"
#include "game/fx/EffectManager.h"
#include "game/fx/EffectSO.h"
#include "game/fx/SpecificEffectSpawner.h"

namespace Core::Character {

ENGINE_REGISTER_CLASS(Unit, "Core.Character.Unit");
ENGINE_REGISTER_MESSAGE(Unit, SetAttackCollider);
ENGINE_REGISTER_MESSAGE(Unit, DisableAttackCollider);
ENGINE_REGISTER_MESSAGE(Unit, StopConstantSpeed);
ENGINE_REGISTER_MESSAGE(Unit, QuickKill);
ENGINE_REGISTER_MESSAGE(Unit, QuickStartDying);
ENGINE_REGISTER_MESSAGE(Unit, EnableFootprints);
ENGINE_REGISTER_MESSAGE(Unit, EnableLeftFootprintEmiter);
ENGINE_REGISTER_MESSAGE(Unit, EnableRightFootprintEmiter);
ENGINE_REGISTER_MESSAGE(Unit, DisableVisualOnUnit);
ENGINE_REGISTER_MESSAGE(Unit, EnableVisualOnUnit);
ENGINE_REGISTER_MESSAGE(Unit, DisableVisual);
ENGINE_REGISTER_MESSAGE(Unit, EnableVisual);
ENGINE_REGISTER_MESSAGE(Unit, DebugPushBackEnemies);
ENGINE_REGISTER_MESSAGE(Unit, DebugCollision);

namespace {
constexpr int kBodyHitboxLayer = 7;
float Now() { return Engine::Time::time(); }

// The first component among `go`'s children (asleep ones too) that is an `I`.
template <class I>
Engine::Component* FindInChildren(const Engine::GameObject* go) {
  // Interfaces are no engine objects, so the result is cast across to its component, which a Ref
  // can track; nothing found stays null.
  return dynamic_cast<Engine::Component*>(go->GetComponentInChildren<I>(true));
}
template <class I>
I* As(const Engine::Ref<Engine::Component>& r) {
  // Null both for a dead component and for one that lacks the interface; Init uses that to tell
  // whether a designer's choice can be kept.
  return dynamic_cast<I*>(r.Get());
}
}  // namespace

Unit::Unit() : pickupManager_(std::make_unique<Core::PickupManager>(this)) {}

// A copy keeps the designer fields; its parts are built by its own first Init.
Unit::Unit(const Unit& o)
    : Engine::Component(o),
      IUnit(o),
      visual(o.visual),
      flippingTransforms(o.flippingTransforms),
      useFixed(o.useFixed),
      hasPlayerSlot(o.hasPlayerSlot),
      hitboxMask(o.hitboxMask),
      isBoss(o.isBoss),
      myWeaponHolder(o.myWeaponHolder),
      characterIndicator(o.characterIndicator),
      myAnimator(o.myAnimator),
      myCharacterVFXManager(o.myCharacterVFXManager),
      burningEffect(o.burningEffect),
      electricEffect(o.electricEffect),
      dontShowWiggleArrowsWhenGrabbed(o.dontShowWiggleArrowsWhenGrabbed),
      isPlayer(o.isPlayer),
      effectRouter(o.effectRouter),
      pickupManager_(std::make_unique<Core::PickupManager>(this)) {}

void Unit::VisitFields(Engine::FieldVisitor& v) {
  Engine::Component::VisitFields(v);
  v.Field("visual", visual);
  v.Field("flippingTransforms", flippingTransforms);
  v.Field("myAnimator", myAnimator);
  v.Field("myWeaponHolder", myWeaponHolder);
  v.Field("myCharacterVFXManager", myCharacterVFXManager);
  v.Field("burningEffect", burningEffect);
  v.Field("electricEffect", electricEffect);
  v.Field("characterIndicator", characterIndicator);
  v.Field("isBoss", isBoss);
  v.Field("dontShowWiggleArrowsWhenGrabbed", dontShowWiggleArrowsWhenGrabbed);
  v.Field("isPlayer", isPlayer);
  v.Field("effectRouter", effectRouter);
  v.Field("useFixed", useFixed);
}

// Defaulted here, where the types owned through unique_ptr are complete, as their deletion
// requires.
Unit::~Unit() = default;

// ---- initialisation ------------------------------------------------------------------------

void Unit::Init(std::shared_ptr<CharacterSO> characterSO, Core::IDyingHandler* dyingHandler, std::shared_ptr<Team> team) {
  IsDead = false;
  // The behaviour doubles as the mark that the unit was built. On reuse the three arguments are
  // ignored: data, dying handler and team stay those of the first Init.
  if (myCharacterBehaviour_) {
    // Reused from the pool: fresh stats, a clean controller, a queued animator reset.
    UnsubscribeCoop();
    if (playstyle_) myStats_ = playstyle_->Stats().Clone(this);
    if (movement_) movement_->UpdateStats(myStats_.get());
    SubscribeCoop();
    if (Controller* c = MyController()) {
      c->ClearMoves();
      c->SetEnabled(true);
    }
    animator_->Reset(true);
    return;
  }
  if (!characterSO || !characterSO->playstyle) {
    // The mark above is still unset, so a later call with proper data can build the unit.
    Engine::Log::Error("Unit {}: Init needs character data with a playstyle", UnitName());
    return;
  }
  characterSO_ = std::move(characterSO);
  playstyle_ = characterSO_->playstyle;
  comboAttack_ = std::make_unique<Ombrak::ComboAttack>(this);

  animator_ = std::make_unique<AnimatorController>(*this);
  animator_->Reset(true);

  myCharacterBehaviour_ = characterSO_->CopyCharacterBehaviour();
  // A plain behaviour takes the place of a missing one, so the reuse test at the top holds for
  // each built unit.
  if (!myCharacterBehaviour_) myCharacterBehaviour_ = std::make_shared<CharacterBehaviour>();
  myDyingHandler_ = dynamic_cast<Engine::Component*>(dyingHandler);
  myTeam_ = std::move(team);

  characterController_ = gameObject()->GetComponentInChildren<Engine::CharacterController>(true);
  // Before the behaviour's states: the aura's state switches its object off at construction.
  myGOActivator = gameObject()->GetComponentInChildren<Core::CharacterGOActivator>(true);

  // Each unit works on its own clone; the playstyle's stats are shared by the units that use it.
  // An edit of the playstyle reaches the unit through CloneStats.
  myStats_ = playstyle_->Stats().Clone(this);
  playstyle_->OnValidateEvent.Add(Engine::Callback<>(this, &Unit::CloneStats, "CloneStats"));
  validateSubscribed_ = true;

  std::vector<Engine::SpriteRenderer*> sprites;
  for (auto& r : visual)
    if (r) sprites.push_back(r.Get());
  // Without designer choices the sprites of the whole object serve, sleeping ones included.
  if (sprites.empty()) sprites = gameObject()->GetComponentsInChildren<Engine::SpriteRenderer>(true);
  visual_ = std::make_unique<CharacterVisual>(this, sprites);
  if (characterSO_->colorVariants) visual_->SetVariant(*characterSO_->colorVariants);

  myController_ = gameObject()->GetComponentInChildren<Controller>(true);

  std::vector<Engine::Transform*> flips;
  for (auto& t : flippingTransforms)
    if (t) flips.push_back(t.Get());
  if (Engine::Transform* holder = myWeaponHolder.Get()) {
    Engine::Component* c = dynamic_cast<Engine::Component*>(holder->gameObject()->GetComponent<IWeaponHolder>());
    // The holder component may sit on the named object or on its direct parent; higher ancestors
    // are not searched.
    if (!c && holder->parent()) c = dynamic_cast<Engine::Component*>(holder->parent()->gameObject()->GetComponent<IWeaponHolder>());
    weaponHolderComponent_ = c;
  }

  // Movement is given the plain stats pointer, so UpdateStats has to follow each new clone.
  movement_ = std::make_unique<CharacterMovement>(characterController_.Get(), myStats_.get(), visual_.get(), flips);
  weaponManager_ = std::make_unique<Core::Weapons::WeaponManager>(
      this, std::vector<MoveType>{MoveType::A, MoveType::B, MoveType::Block, MoveType::BotCombo1, MoveType::BotCombo2,
                                  MoveType::BotCombo3, MoveType::BotCombo4});

  animationEvents = gameObject()->GetComponent<class AnimationEvents>();
  randomCritical_ = gameObject()->GetComponent<Core::RandomCritical>();

  // The first box on the body layer wins, sleeping children included; without one the unit has no
  // hitbox to fit or switch.
  for (auto* box : gameObject()->GetComponentsInChildren<Engine::BoxCollider>(true))
    if (box->gameObject()->layer() == kBodyHitboxLayer) {
      myHitBox_ = box;
      break;
    }

  slideHitController_ =
      std::make_unique<Ombrak::SlideHitController>(this, gameObject()->GetComponentInChildren<Ombrak::SlideHitDetector>(true));

  try {
    // Runs once the stats, movement, weapons and hitbox exist, because the behaviour receives the
    // unit and its states can ask for them.
    myCharacterBehaviour_->Init(this);
  } catch (const DuplicateStateName& e) {
    // A behaviour's data bug: the states registered before the duplicate stay.
    Engine::Log::Error("Unit {}: {}", UnitName(), e.what());
  }
  hitboxMask = "AttackHitbox";
  // A designer's component stays if it has the right interface; otherwise the first one among the
  // children is taken.
  if (!As<ICharacterIndicator>(characterIndicator)) characterIndicator = FindInChildren<ICharacterIndicator>(gameObject());
  if (!As<ICharacterVFXManager>(myCharacterVFXManager)) myCharacterVFXManager = FindInChildren<ICharacterVFXManager>(gameObject());
  if (!As<IBurningEffect>(burningEffect)) burningEffect = FindInChildren<IBurningEffect>(gameObject());
  if (!As<IElectricEffect>(electricEffect)) electricEffect = FindInChildren<IElectricEffect>(gameObject());
  grappleHandler_ = FindInChildren<IGrappleView>(gameObject());
  grappleView_ = As<IGrappleView>(grappleHandler_);
  myCapsuleCollisionChecker_ = FindInChildren<ICapsuleCollisionChecker>(gameObject());

  if (auto* mods = Engine::ServiceRegistry::Find<IModifierService>(this); mods && myTeam_ && int(*myTeam_) == 1) {
    animator_->OutsideBlockAnyState = 0;
    if (mods->Modifiers().NoSpecialAttacks) animator_->BlockSuper = true;
    if (mods->Modifiers().NoChargedAttacks) animator_->OutsideBlockAnyState += 10;
  } else if (mods && mods->Modifiers().StrongerEnemies) {
    // Reached by units outside team 1 and by units with no team. The factor multiplies the present
    // value: 2 with a factor of 1.5 becomes 3. Reuse returns before this point, so the factor is
    // not applied again.
    if (auto* uc = MyCombat(); uc && uc->MyAttackDealer())
      uc->MyAttackDealer()->SetAttackDMGMultiplier(uc->MyAttackDealer()->AttackDMGMultiplier() *
                                                   mods->Modifiers().DefaultDamageMultiplier);
  }
  // Stays subscribed for the unit's life: a press that resumes the game does not attack.
  if (auto* pause = Engine::ServiceRegistry::Find<Core::IPauseMenu>(this))
    if (auto* resumed = pause->ResumeEvent())
      resumed->Add(Engine::Callback<>(animator_.get(), &AnimatorController::OnPauseResume, "OnPauseResume"));
  SubscribeCoop();
  // A player whose criticals are on starts with a critical hitbox.
  if (auto* rc = randomCritical_.Get(); rc && rc->enableSmashCrushEffect && IsPlayer())
    if (auto* uc = GetComponent<UnitCombat>(); uc && uc->MyAttackDealer()) uc->MyAttackDealer()->SetIsCriticalDamage(true);
  // Noted before FitHitBox has resized the box, which later takes width, depth and the x and z
  // centre from here.
  if (auto* box = MyHitBox()) defaultHitBox = Engine::Bounds(box->center, box->size);
}

void Unit::SubscribeCoop() {
  auto* players = Engine::ServiceRegistry::Find<IPlayerCountSource>(this);
  // A set coopSubscribed_ means a clone is listening, so a second call adds no second callback.
  // Its address is also what UnsubscribeCoop removes by.
  if (!players || !myStats_ || coopSubscribed_) return;
  coopSubscribed_ = myStats_.get();
  players->OnPlayerCountChanged().Add(Engine::Callback<int>(
      coopSubscribed_, static_cast<void (BaseCharacterStats::*)(int)>(&BaseCharacterStats::ApplyCoopDifficiltyParameters),
      "ApplyCoopDifficiltyParameters"));
}

void Unit::UnsubscribeCoop() {
  // The old stats copy is about to go: it must not hear later player-count changes.
  if (!coopSubscribed_) return;
  // If the service is gone there is nothing to remove, and forgetting the address is enough.
  if (auto* players = Engine::ServiceRegistry::Find<IPlayerCountSource>(this))
    players->OnPlayerCountChanged().RemoveTarget(coopSubscribed_);
  coopSubscribed_ = nullptr;
}

// ---- timers --------------------------------------------------------------------------------

void Unit::SetImmune(float time, bool /*soft*/) { immuneEndTime = std::max(immuneEndTime, Now() + time); }
// The timers store an end time. SetImmune keeps the later one: at time 10 with an end at 12,
// adding 1 leaves 12 and adding 3 gives 13. The test is strict, so at the end time itself immunity
// is over.
bool Unit::IsImmune() const { return Now() < immuneEndTime; }
void Unit::ResetImmune() {
  // TryUpdate keeps the box off during immunity; switching it on here saves waiting for its next
  // pass.
  if (auto* box = MyHitBox()) box->SetEnabled(true);
  immuneEndTime = -1;
}
void Unit::SetGrabImmune(float time) { grabImmuneEndTime = std::max(grabImmuneEndTime, Now() + time); }
bool Unit::IsGrabImmune() const { return Now() < grabImmuneEndTime; }
void Unit::ResetGrabImmune() { grabImmuneEndTime = -1; }
// Overwrites the end time, unlike SetImmune, so a shorter call can cut a longer one.
void Unit::SetImmuneOnSuper(float time) { superImmuneEndTime = Now() + time; }
bool Unit::IsSuperImmune() const { return Now() < superImmuneEndTime; }
void Unit::ResetImmuneOnSuper() { superImmuneEndTime = -1; }
void Unit::SetResistant(float time) { damageResistantEndTime = std::max(damageResistantEndTime, Now() + time); }
bool Unit::IsDamageResistant() const { return Now() < damageResistantEndTime; }
void Unit::SetDizzy(float time, bool removeCurrentDizzy) {
  // At time 10 with an end at 15, a call for 2 gives 12 when the current spell is removed and 15
  // when it is not.
  dizzyUntill = removeCurrentDizzy ? Now() + time : std::max(dizzyUntill, Now() + time);
}
bool Unit::IsDizzy() const { return dizzyUntill > Now(); }
// Holds for the frame in which it was set and lapses by itself when the count moves on; -1 matches
// no frame.
bool Unit::SoftImmune() const { return softImmuneFrame == static_cast<int64_t>(Engine::Time::frameCount()); }
void Unit::SetSoftImmune(bool value) { softImmuneFrame = value ? static_cast<int64_t>(Engine::Time::frameCount()) : -1; }

void Unit::ForceComboAttack(Unit* partner) {
  auto* stats = dynamic_cast<PlayerCharacterStats*>(myStats_.get());
  if (!stats || !stats->ComboData || !comboAttack_ || comboAttack_->InComboAttack) return;
  if (!partner || !partner->ComboAttack()) return;
  auto [found, row] = stats->ComboData->GetCorrectCharacterComboInfo(this, partner);
  if (!found) return;
  // Both sides get the same row, each with the other as partner, so the two halves belong to one
  // combo.
  comboAttack_->OnComboSynced(row, partner);
  partner->ComboAttack()->OnComboSynced(row, this);
}

void Unit::SaveLastAttack(std::shared_ptr<const IAttackConfiguration> a) { lastRecivedAttack = {std::move(a), Now()}; }

UnitCombat* Unit::MyCombat() const { return gameObject()->GetComponent<UnitCombat>(); }

const Core::AttackInstance* Unit::EnemyAttackInstance() const {
  // Answers only while the animator reports a hit; LastAttack gives the record at other times too.
  // The pointer is borrowed from the combat component's shared pointer, so do not keep it past a
  // SetEnemyAttackInstance call.
  return animator_ && animator_->IsHit ? LastAttack() : nullptr;
}

const Core::AttackInstance* Unit::LastAttack() const {
  auto* c = MyCombat();
  return c ? c->enemyAttackInstance.get() : nullptr;
}

void Unit::SetEnemyAttackInstance(std::shared_ptr<Core::AttackInstance> record) {
  if (auto* c = MyCombat()) c->enemyAttackInstance = std::move(record);
}

// ---- operations ----------------------------------------------------------------------------

void Unit::CloneStats() {
  if (!playstyle_) return;
  // Same order as on reuse: the event must let go of the old stats before the assignment destroys
  // them.
  UnsubscribeCoop();
  myStats_ = playstyle_->Stats().Clone(this);
  if (movement_) movement_->UpdateStats(myStats_.get());
  SubscribeCoop();
}

void Unit::SetAttackCollider() {
  // The animator hears of the event in either case, also when a weapon takes it over.
  if (animator_) animator_->OnSetCollider();
  // A weapon in use takes the event; otherwise the hitbox opens its window.
  if (IWeaponManagerView* w = MyWeaponManager(); w && w->UseWeapon()) return;
  if (auto* c = MyCombat()) c->SetAttackCollider();
}

void Unit::DisableAttackCollider() {
  if (auto* c = MyCombat()) c->DisableAttackCollider();
}

IFootprintManager* Unit::MyFootprintManager() const {
  return gameObject()->GetComponentInChildren<IFootprintManager>(true);
}

void Unit::EnableFootprints() {
  if (IFootprintManager* f = MyFootprintManager()) {
    f->ResetEmitter();
    f->StartEmitting();
  }
}

void Unit::EnableFluidSplash(bool value) {
  if (IFootprintManager* f = MyFootprintManager()) f->FluidSplashEnabler(value);
}

void Unit::EnableLeftFootprintEmiter(int direction) { FootEvent(false, direction); }
void Unit::EnableRightFootprintEmiter(int direction) { FootEvent(true, direction); }

void Unit::FootEvent(bool rightFoot, int direction) {
  // Sound and prints are independent: a missing sound service or playstyle still leaves the
  // footprint, and a unit without a footprint manager still sounds.
  if (auto* steps = Engine::ServiceRegistry::Find<IMovementSoundPlayer>(this); steps && playstyle_) {
    const auto& audio = playstyle_->AudioConfiguration();
    const bool running = movement_ && movement_->Sprint;
    steps->Play(audio.audioType, CurrentSurface(), running ? MovementSoundType::Running : MovementSoundType::Walking,
                audio.volumeMultiplier);
  }
  IFootprintManager* f = MyFootprintManager();
  if (!f) return;
  // 1 when the drawn direction points to negative x; a unit without movement counts as looking
  // right.
  const int looksLeft = movement_ && movement_->currentVisualDirection.x < 0 ? 1 : 0;
  // Bad event data points the print sideways rather than nowhere.
  const auto d = direction >= 0 && direction <= 2 ? static_cast<FootPrintDirection>(direction) : FootPrintDirection::Horizontal;
  f->EmitFootprint(looksLeft, rightFoot, d);
  f->EmitSplash(looksLeft, rightFoot);
}

Core::CharacterGOActivator* Unit::MyGOActivator() const { return myGOActivator.Get(); }
class AnimationEvents* Unit::AnimationEvents() const { return animationEvents.Get(); }
ICapsuleCollisionChecker* Unit::MyCapsuleCollisionChecker() const {
  return dynamic_cast<ICapsuleCollisionChecker*>(myCapsuleCollisionChecker_.Get());
}
Core::AttackDealer* Unit::MyAttackDealer() const {
  UnitCombat* c = MyCombat();
  return c ? c->MyAttackDealer() : nullptr;
}

void Unit::DeactivateCharacterObjects() {
  if (Core::CharacterGOActivator* a = MyGOActivator()) a->DeactivateAll();
}

void Unit::EnableElipseCollisionChecker(bool enable) {
  if (Engine::Component* c = myCapsuleCollisionChecker_.Get()) c->SetEnabled(enable);
}

void Unit::DisableVisualOnUnit() {
  // Acts on the unit held in the grapple, not on this one; the grapple view does the hiding.
  if (IGrappleView* g = MyGrappleHandler()) g->SetHeldVisible(false);
}
void Unit::EnableVisualOnUnit() {
  if (IGrappleView* g = MyGrappleHandler()) g->SetHeldVisible(true);
}
void Unit::DisableVisual() {
  // Also aims at the held unit, but through its own SetVisible, and does nothing if what is held
  // is no Unit.
  if (auto* held = dynamic_cast<Unit*>(GrappledUnit())) held->SetVisible(false);
}
void Unit::EnableVisual() {
  if (auto* held = dynamic_cast<Unit*>(GrappledUnit())) held->SetVisible(true);
}

void Unit::DebugPushBackEnemies() { Core::EffectManager::PushBackEnemies(this); }

void Unit::DebugCollision(Engine::Object* other) {
  auto* collider = dynamic_cast<Engine::Collider*>(other);
  if (!collider || collider->gameObject()->layer() != Core::AttackDealer::HitboxLayer) return;
  auto* dealer = collider->GetComponent<Core::AttackDealer>();
  if (!dealer) return;
  Core::ICombatUnit* superior = dealer->unit();
  Engine::Log::Error("Attack superior: {}", superior ? superior->UnitName() : std::string());
  const Engine::Transform* parent = transform()->parent();
  const Engine::Transform* otherParent = collider->transform()->parent();
  std::string line = "Collider:<color=green> GO: " + gameObject()->name() + " </color> Collided with: <color=red>other: " +
                     collider->gameObject()->name() + " </color>";
  line += parent ? "\n<color=green>GO PARENT: " + parent->gameObject()->name() + " </color>"
                 : std::string("\n<color=green>GO PARENT: <color=red> NULL </color> </color>");
  line += "|| ";
  line += otherParent ? "<color=red>OTHER PARENT: <color=green>" + otherParent->gameObject()->name() + "</color></color>"
                      : std::string("<color=green>OTHER PARENT: NULL </color>");
  Engine::Log::Error("{}", line);
}

IUnit* Unit::GrappledUnit() const {
  const IGrappleView* g = MyGrappleHandler();
  return g ? g->HeldUnit() : nullptr;
}

void Unit::StopConstantSpeed() {
  if (movement_) movement_->StopConstantSpeed(false);
}

void Unit::SetVisible(bool value) {
  if (visual_) visual_->SetVisible(value);
}

void Unit::ResetController(Controller* ctr) {
  myController_ = ctr ? ctr : gameObject()->GetComponentInChildren<Controller>(true);
}

Core::IDyingHandler* Unit::MyDyingHandler() const { return dynamic_cast<Core::IDyingHandler*>(myDyingHandler_.Get()); }

void Unit::QuickKill() {
  if (!myStats_) return;
  // AfterDie is called without StartDying, and the values are reset only after the handler has
  // run.
  myStats_->SetHP(-1, false, false);
  if (auto* d = MyDyingHandler()) d->AfterDie();
  myStats_->ResetValues();
}

void Unit::QuickStartDying() {
  if (!myStats_) return;
  myStats_->SetHP(-1, false, false);
  if (auto* d = MyDyingHandler()) {
    // StartDying comes before AfterDie, the one step QuickKill leaves out.
    d->StartDying(0);
    d->AfterDie();
  }
  myStats_->ResetValues();
}

void Unit::TeleportNow(Engine::Vector3 position) {
  if (auto* movement = MyCharacterMovement()) movement->TeleportTo(position, false);
}

Engine::Animator* Unit::MyAnimator() const {
  // An animator set by the designer wins; without it each call searches the children, so avoid
  // calling this often.
  if (Engine::Animator* a = myAnimator.Get()) return a;
  return gameObject()->GetComponentInChildren<Engine::Animator>(true);
}

template <class T>
T* Unit::OwnComponent(OwnView<T>& cache) const {
  // The cached view counts as long as the object's lookup stamp is the same. A null result is kept
  // as well, so a unit without the component does not search at every call.
  const uint64_t stamp = Engine::World::LookupStamp(*gameObject());
  if (cache.stamp != stamp) {
    cache.view = gameObject()->GetComponent<T>();
    cache.stamp = stamp;
  }
  return cache.view;
}

IGrappleView* Unit::MyGrappleHandler() const {
  // A view on the unit's own object goes before the one Init found among the children.
  if (auto* own = OwnComponent(ownGrappleView_)) return own;
  // Asked many times a frame: the handler found at Init is cast once, then kept.
  return grappleHandler_.Get() ? grappleView_ : nullptr;
}
void Unit::StopGrapple(bool repositionAtBottom) {
  if (IGrappleView* g = MyGrappleHandler()) g->StopGrapple(repositionAtBottom);
}
void Unit::BreakFromGrapple() {
  if (IGrappleView* g = MyGrappleHandler()) g->BreakFromGrapple();
}
IWeaponManagerView* Unit::MyWeaponManager() const {
  // A weapon component on the object replaces the built-in manager, which is null until Init.
  if (auto* view = OwnComponent(ownWeaponView_)) return view;
  return weaponManager_.get();
}

IPickupService* Unit::MyPickupManager() const {
  // A stage-wide pickup service goes before the unit's own manager, which exists from
  // construction.
  if (auto* stageWide = Engine::ServiceRegistry::Find<IPickupService>(this)) return stageWide;
  return pickupManager_.get();
}
IWeaponHolder* Unit::WeaponHolderComponent() const { return As<IWeaponHolder>(weaponHolderComponent_); }
ICharacterIndicator* Unit::CharacterIndicator() const { return As<ICharacterIndicator>(characterIndicator); }
ICharacterVFXManager* Unit::MycharacterVFXManager() const { return As<ICharacterVFXManager>(myCharacterVFXManager); }
IBurningEffect* Unit::BurningEffect() const { return As<IBurningEffect>(burningEffect); }
IElectricEffect* Unit::ElectricEffect() const { return As<IElectricEffect>(electricEffect); }

Core::SurfaceType Unit::CurrentSurface() const {
  // The first listed surface decides; with none, the stage's default, and with no stage service
  // the plain default.
  if (!surfaces.empty()) return surfaces.front();
  auto* stage = Engine::ServiceRegistry::Find<IStageSurface>(this);
  return stage ? stage->DefaultSurface() : Core::SurfaceType::Default;
}

void Unit::EnableCharacterIndicator(bool permanent) {
  ICharacterIndicator* indicator = CharacterIndicator();
  if (!indicator) return;
  // The object has to be awake before it is told to show; the reference is valid, as
  // CharacterIndicator just resolved it.
  if (Engine::GameObject* go = characterIndicator->gameObject(); !go->activeSelf()) go->SetActive(true);
  indicator->ShowIndicator(permanent);
}

bool Unit::IsPlayer() const { return isPlayer; }

// ---- IUnit ---------------------------------------------------------------------------------

std::string Unit::UnitName() const { return gameObject() ? gameObject()->name() : std::string("unit"); }
Engine::Vector3 Unit::UnitPosition() const { return transform()->position(); }
bool Unit::IsBoss() const { return isBoss || dynamic_cast<BossCharacterPlaystyleSO*>(playstyle_.get()) != nullptr; }
bool Unit::InGround() const { return animator_ && animator_->InGround; }
// The two ground tests differ when a part is missing: InGround says no without an animator,
// IsGrounded says yes without movement.
bool Unit::IsGrounded() const { return !movement_ || movement_->Grounded(); }
StateTable* Unit::States() const { return animator_ ? &animator_->States() : nullptr; }

// ---- passes --------------------------------------------------------------------------------

void Unit::Update() {
  if (!animator_) return;
  animator_->Update();
  if (visual_) visual_->ScaleWithCameraDistance();
}

void Unit::LateUpdate() {
  if (!animator_) return;
  animator_->LateUpdate();
  if (visual_) visual_->LateUpdate();
  // Last, because it reads the sprite size after the animator and the visual have had their turn.
  FitHitBox();
}

void Unit::FitHitBox() {
  Engine::BoxCollider* box = MyHitBox();
  if (!box || !visual_) return;
  const Engine::Vector4 size = visual_->SpriteSize();  // top, bottom, left, right
  // These stay 0 when the first visual has no sprite, and the box is then flat in height.
  float centerY = 0, height = 0;
  Engine::SpriteRenderer* ref = visual_->visual.empty() ? nullptr : visual_->visual.front().Get();
  if (ref && ref->sprite()) {
    HitBoxFit& fit = hitBoxFit_;
    // Both are noted every time, so neither misses a change while the other has one.
    const bool spriteMoved = fit.sprite.Changed(*ref);
    const bool boxMoved = fit.box.Changed(*box);
    if (spriteMoved || boxMoved || std::memcmp(&size, &fit.size, sizeof size) != 0) {
      Engine::Transform* st = ref->transform();
      Engine::Transform* bt = box->transform();
      // Top and bottom go from the sprite's space to the world and into the box's space, so scale
      // and offset between the two count. A top of 2 and a bottom of -0.2 give centre 0.9 and
      // height 2.2.
      const Engine::Vector3 top = bt->InverseTransformPoint(st->TransformPoint({0, size.x, 0}));
      const Engine::Vector3 bottom = bt->InverseTransformPoint(st->TransformPoint({0, size.y, 0}));
      fit.size = size;
      fit.centerY = (top.y + bottom.y) * 0.5f;
      fit.height = top.y - bottom.y;
    }
    centerY = fit.centerY;
    height = fit.height;
  }
  box->center = {defaultHitBox.center.x, centerY, defaultHitBox.center.z};
  // Extents are half sizes, so doubling restores the width and depth noted by Init.
  box->size = {2 * defaultHitBox.extents.x, height, 2 * defaultHitBox.extents.z};
}

void Unit::FixedUpdate() {
  // With useFixed off, this pass leaves TryUpdate to be called from elsewhere.
  if (useFixed) TryUpdate();
}

void Unit::TryUpdate() {
  if (!animator_) return;
  if (IsImmune()) {
    // An immune unit shown as hit gets the damage of that hit back (if the stats let it).
    const Core::AttackInstance* record = LastAttack();
    // With 40 left after a hit of 10, the stats are asked for 50.
    if (animator_->IsHit && record && record->AttackConfig() && myStats_)
      myStats_->SetHP(myStats_->hp + record->AttackConfig()->Damage(), false, false);
    // Cleared whether or not anything was given back, so one hit cannot be refunded at the next
    // pass too.
    SetEnemyAttackInstance(nullptr);
  }
  if (auto* box = MyHitBox()) box->SetEnabled(!IsImmune());
  // At time scale 0 moves and movement wait, while the immunity work above still runs.
  if (Engine::Time::timeScale() != 0) UpdateLoop();
}

void Unit::UpdateLoop() {
  // Used moves are dropped before movement, also for a switched-off unit, which then does not
  // move.
  if (Controller* c = MyController()) c->ClearUsedMoves();
  if (gameObject()->activeInHierarchy() && movement_) movement_->UpdateMove(false);
}

bool Unit::UpdateTree() {
  if (Controller* c = MyController()) c->ClearUsedMoves();
  return false;
}

void Unit::OnDisable() {
  // A pooled unit has no use for player-count changes; Init subscribes the fresh clone on reuse.
  UnsubscribeCoop();
  // Run at every return to the pool, not only at destroy: a pooled unit is rarely destroyed,
  // and a super or a boss's death blow cut short would leave the class-wide super count up and
  // the enemies it froze blocked until then.
  if (animator_) animator_->OnDestroy();
}

// The player's input outlives the unit it drove: it waits under the input manager for the next.
void Unit::OnBeforeDestroy() {
  auto* home = Engine::ServiceRegistry::Find<IInputHome>(this);
  Engine::Transform* parent = home ? home->InputParent() : nullptr;
  // Without an input home the input object stays a child and is destroyed with the unit.
  if (!parent) return;
  if (auto* input = GetComponentInChildren<Engine::PlayerInput>(true)) input->transform()->SetParent(parent, true);
}

void Unit::OnDestroy() {
  UnsubscribeCoop();
  // The resume event holds the animator's address, which would dangle once the unit's parts are
  // deleted.
  if (auto* pause = Engine::ServiceRegistry::Find<Core::IPauseMenu>(this))
    if (auto* resumed = pause->ResumeEvent(); resumed && animator_) resumed->RemoveTarget(animator_.get());
  // The playstyle is shared and may outlive this unit, so CloneStats has to come off its event.
  if (validateSubscribed_ && playstyle_) playstyle_->OnValidateEvent.RemoveTarget(this);
  validateSubscribed_ = false;
  // After an OnDisable this is a second call, so the animator's cleanup has to bear being
  // repeated.
  if (animator_) animator_->OnDestroy();
}

}  // namespace Core::Character

namespace Core::Character {

Engine::GameObject* Unit::SpawnEffect(Core::EffectSO* effect) { return Core::SpecificEffectSpawner::SpawnEffect(this, effect); }

Engine::GameObject* Unit::SpawnCapeEffect(Core::EffectSO* effect) {
  Engine::GameObject* go = SpawnEffect(effect);
  if (!go || !GetCharacterSO() || !GetCharacterSO()->colorVariants || visual.empty() || !visual[0]) return go;
  // The effect takes the look of the first visual, variant colours included, as a copy of its
  // material, so changes to one do not show on the other.
  if (auto* r = go->GetComponentInChildren<Engine::SpriteRenderer>(true))
    r->SetSharedMaterial(std::make_shared<Engine::Material>(*visual[0]->material()));
  return go;
}

}  // namespace Core::Character
