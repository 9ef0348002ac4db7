#pragma once
// A character in play: builds its bridge, movement, visual and behaviour from its data at the
// first Init, keeps its immunity timers, and runs the frame, late and fixed passes.
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Vector4.h"
#include "engine/scene/Component.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterController.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "game/character/Controller.h"
#include "game/character/IUnit.h"
#include "game/combat/RandomCritical.h"
#include "game/core/pools/IPoolable.h"
#include "game/core/streaming/ITeleportable.h"

namespace Engine {
class Animator;
class FieldVisitor;
class BoxCollider;
class CharacterController;
class SpriteRenderer;
class Transform;
}  // namespace Engine

namespace Core {
class AttackDealer;
class CharacterGOActivator;
class AttackInstance;
class IDyingHandler;
class PickupManager;
class RandomCritical;
enum class SurfaceType;
namespace Weapons {
class WeaponManager;
}
}
namespace Ombrak {
class ComboAttack;
}

namespace Ombrak {
class SlideHitController;
}

namespace Core::Character {

class AnimationEvents;
class AnimatorController;
class CharacterMovement;
class CharacterVisual;
class CharacterBehaviour;
class CharacterSO;
class Controller;
class IAttackConfiguration;
class IFootprintManager;
class IBurningEffect;
class ICapsuleCollisionChecker;
class ICharacterIndicator;
class ICharacterVFXManager;
class IElectricEffect;
class IGrappleView;
class IPickupService;
class IPlayerSlotCredit;
class IWeaponHolder;
class IWeaponManagerView;
class Team;
class UnitCombat;

}  // namespace Core::Character
namespace Core {
class EffectRouter;
class EffectSO;
}  // namespace Core
namespace Core::Character {

class Unit : public Engine::Component, public IUnit, public Core::IQuickKillable, public Core::ITeleportable {
 public:
  ENGINE_CLONEABLE(Unit)
  Unit();
  Unit(const Unit& o);
  ~Unit() override;

  // ---- designer fields ----------------------------------------------------------------------
  /// The character's sprites; the first is the reference sprite (child of `Offset`, under `Flip`).
  std::vector<Engine::Ref<Engine::SpriteRenderer>> visual;
  /// Transforms turned by 180 degrees about y when the unit faces the other way.
  std::vector<Engine::Ref<Engine::Transform>> flippingTransforms;
  /// The fixed step runs the movement (otherwise the logic states move the unit).
  bool useFixed = false;
  /// Set by the character spawner for units that take a player slot.
  bool hasPlayerSlot = false;
  std::string hitboxMask;
  bool isBoss = false;
  /// Where a carried weapon hangs.
  Engine::Ref<Engine::Transform> myWeaponHolder;
  /// The player marker; looked up among the children at the first Init when not set.
  Engine::Ref<Engine::Component> characterIndicator;
  /// The character's animator; looked up among the children when not set.
  Engine::Ref<Engine::Animator> myAnimator;
  /// Effect helpers; each looked up among the children at the first Init when not set.
  Engine::Ref<Engine::Component> myCharacterVFXManager;
  Engine::Ref<Engine::Component> burningEffect;
  Engine::Ref<Engine::Component> electricEffect;
  /// Read by the grab handler: no mash arrows over this unit while it is held.
  bool dontShowWiggleArrowsWhenGrabbed = false;
  /// A player character (a player in a super takes up every hit).
  bool isPlayer = false;
  /// Replacements for the effects attacks show on this unit; none keeps them.
  std::shared_ptr<Core::EffectRouter> effectRouter;

  /// The designer fields above, as scene and template files give them.
  void VisitFields(Engine::FieldVisitor& v) override;

  // ---- timers (absolute game times) --------------------------------------------------------
  float dizzyUntill = -1;
  float immuneEndTime = 0;
  int64_t softImmuneFrame = 0;
  float grabImmuneEndTime = 0;
  float superImmuneEndTime = 0;
  float damageResistantEndTime = -1;
  /// The last configuration that hit this unit and when: hit reception's re-hit cooldown. Kept
  /// alive here so a freed configuration's address can never pass for it.
  std::pair<std::shared_ptr<const IAttackConfiguration>, float> lastRecivedAttack{nullptr, -1.f};
  bool IsIntroCharacter = false;
  /// The player slot of a player's unit; set and cleared by the slot, which owns itself.
  std::weak_ptr<IPlayerSlotCredit> playerSlot;
  IPlayerSlotCredit* MyPlayerSlot() const { return playerSlot.lock().get(); }
  void SetMyPlayerSlot(std::weak_ptr<IPlayerSlotCredit> slot) { playerSlot = std::move(slot); }
  bool SkipImmune = false;
  bool IsDead = false;
  Engine::Bounds defaultHitBox;
  /// The surfaces the unit stands in, newest first.
  std::list<Core::SurfaceType> surfaces;

  void Init(std::shared_ptr<CharacterSO> characterSO, Core::IDyingHandler* dyingHandler, std::shared_ptr<Team> team);
  bool IsInitialised() const { return myCharacterBehaviour_ != nullptr; }

  void SetImmune(float time, bool soft = false);
  bool IsImmune() const;
  void ResetImmune();
  void SetGrabImmune(float time);
  bool IsGrabImmune() const;
  void ResetGrabImmune();
  void SetImmuneOnSuper(float time);
  bool IsSuperImmune() const;
  void ResetImmuneOnSuper();
  void SetResistant(float time);
  bool IsDamageResistant() const;
  void SetDizzy(float time, bool removeCurrentDizzy);
  bool IsDizzy() const;
  void SetSkipImmune() { SkipImmune = true; }
  bool SoftImmune() const;
  void SetSoftImmune(bool value);

  void SaveLastAttack(std::shared_ptr<const IAttackConfiguration> a);
  /// The received attack record (hit reception's) while the bridge shows a hit, else none.
  const Core::AttackInstance* EnemyAttackInstance() const;
  /// The received attack record whether or not a hit shows.
  const Core::AttackInstance* LastAttack() const;
  /// Replaces the received attack record (none clears it).
  void SetEnemyAttackInstance(std::shared_ptr<Core::AttackInstance> record);
  /// The unit's combat side on its root (hitbox, received record), when it has one.
  UnitCombat* MyCombat() const;
  /// `effect` at the unit, looking its way; the spawned object or none.
  Engine::GameObject* SpawnEffect(Core::EffectSO* effect);
  /// As SpawnEffect; a character with colour variants lends the effect's first sprite its look.
  Engine::GameObject* SpawnCapeEffect(Core::EffectSO* effect);

  /// The surface the unit stands in last entered; the stage's default outside every volume.
  Core::SurfaceType CurrentSurface() const;
  /// Shows the player marker, waking its object when asleep.
  void EnableCharacterIndicator(bool permanent);

  void CloneStats();
  /// Starts the co-op double attack with `partner` when this unit is a hero that is not in one
  /// already and its stats' pairings have a row for the two (the tutorial's start on demand).
  void ForceComboAttack(Unit* partner);
  void SetAttackCollider();
  void DisableAttackCollider();
  /// The footprint manager starts afresh.
  void EnableFootprints();
  void EnableFluidSplash(bool value);
  /// A foot's clip event: the step sound on the current surface, then that foot's print (its
  /// `direction` a FootPrintDirection value) and splash.
  void EnableLeftFootprintEmiter(int direction);
  void EnableRightFootprintEmiter(int direction);
  /// Switches the blood-pool checker among the children on or off.
  void EnableElipseCollisionChecker(bool enable);
  /// The grab handler hides or shows the unit it holds.
  void DisableVisualOnUnit();
  void EnableVisualOnUnit();
  /// Hides or shows the visual of the unit this unit's grab handler holds.
  void DisableVisual();
  void EnableVisual();
  /// The footprint manager among the children, when there is one.
  IFootprintManager* MyFootprintManager() const;
  /// Developer aids wired from events: the push a player's lost life gives its enemies, and two
  /// error lines naming who touched this unit when `other` is an attack hitbox.
  void DebugPushBackEnemies();
  void DebugCollision(Engine::Object* other);
  void StopConstantSpeed();
  void SetVisible(bool value);
  void ResetController(Controller* ctr);
  /// Killed at once: no hp left, the dying handler's aftermath, fresh stats.
  void QuickKill() override;
  /// As QuickKill, with the dying handler's start of dying first.
  void QuickStartDying();
  /// Put at `position` through the movement, vertical speed not kept.
  void TeleportNow(Engine::Vector3 position) override;
  void UpdateLoop();
  void TryUpdate();
  bool UpdateTree();

  // ---- parts ---------------------------------------------------------------------------------
  AnimatorController* Animator() const { return animator_.get(); }
  CharacterMovement* MyCharacterMovement() const { return movement_.get(); }
  CharacterVisual* MyCharacterVisual() const { return visual_.get(); }
  CharacterBehaviour* MyCharacterBehaviour() const { return myCharacterBehaviour_.get(); }
  Engine::Animator* MyAnimator() const;
  Controller* MyController() const { return myController_.Get(); }
  Engine::CharacterController* MyCharacterController() const { return characterController_.Get(); }
  Engine::BoxCollider* MyHitBox() const { return myHitBox_.Get(); }
  const std::shared_ptr<CharacterSO>& GetCharacterSO() const { return characterSO_; }
  BaseCharacterPlaystyleSO* MyCharacterPlaystyle() const { return playstyle_.get(); }
  BaseCharacterStats* MyStats() const { return myStats_.get(); }
  Team* MyTeam() const { return myTeam_.get(); }
  /// The co-op double-attack state; none before the first Init.
  Ombrak::ComboAttack* ComboAttack() const { return comboAttack_.get(); }
  /// The dying handler given at the first Init; none once its object is gone.
  Core::IDyingHandler* MyDyingHandler() const;
  /// Sliding units in this unit's slide-attack range, and this unit's own slide.
  Ombrak::SlideHitController* SlideHitController() const { return slideHitController_.get(); }
  /// The grab handler beside the unit, when there is one.
  IGrappleView* MyGrappleHandler() const;
  /// Lets go of whatever the unit holds (through its grab handler).
  void StopGrapple(bool repositionAtBottom) override;
  /// Frees the unit from everyone holding it.
  void BreakFromGrapple();
  /// The unit's weapon slots (made at the first Init); a view component beside the unit
  /// stands in for them when there is one.
  IWeaponManagerView* MyWeaponManager() const;
  /// The unit's own weapon slots; none before the first Init.
  Core::Weapons::WeaponManager* Weapons() const { return weaponManager_.get(); }
  /// The pick-ups the unit stands on.
  Core::PickupManager* Pickups() const { return pickupManager_.get(); }
  /// The critical roll on the unit's root, when it has one.
  Core::RandomCritical* RandomCritical() const { return randomCritical_.Get(); }
  /// The scene's `isPlayer`: the one answer to whether this is a player character.
  bool IsPlayer() const;
  /// The pick-ups within the unit's reach; a stage-wide service stands in when one is provided.
  IPickupService* MyPickupManager() const;
  Engine::Transform* MyWeaponHolder() const { return myWeaponHolder.Get(); }
  /// The weapon holder on `myWeaponHolder`, else on its parent.
  IWeaponHolder* WeaponHolderComponent() const;
  ICharacterIndicator* CharacterIndicator() const;
  ICharacterVFXManager* MycharacterVFXManager() const;
  IBurningEffect* BurningEffect() const;
  IElectricEffect* ElectricEffect() const;

  // ---- IUnit -----------------------------------------------------------------------------------
  std::string UnitName() const override;
  Engine::Vector3 UnitPosition() const override;
  BaseCharacterStats* Stats() const override { return myStats_.get(); }
  BaseCharacterPlaystyleSO* Playstyle() const override { return playstyle_.get(); }
  bool IsBoss() const override;
  IUnit* GrappledUnit() const override;
  /// The switch of the character's named child objects (found among its children at Init).
  Core::CharacterGOActivator* MyGOActivator() const;
  /// The clip-event relay on the root object, taken at the first Init.
  class AnimationEvents* AnimationEvents() const;
  /// The blood-pool checker among the children, taken at the first Init.
  ICapsuleCollisionChecker* MyCapsuleCollisionChecker() const;
  /// The unit's hitbox, found in the children.
  Core::AttackDealer* MyAttackDealer() const;
  /// A blocked character's switched objects (trails, glows) all go off.
  void DeactivateCharacterObjects() override;
  bool InGround() const override;
  bool IsGrounded() const override;
  bool HasMovement() const override { return movement_ != nullptr; }
  StateTable* States() const override;

 protected:
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDisable() override;
  void OnBeforeDestroy() override;
  void OnDestroy() override;

 private:
  void FitHitBox();
  void FootEvent(bool rightFoot, int direction);
  void SubscribeCoop();
  void UnsubscribeCoop();

  std::unique_ptr<AnimatorController> animator_;
  std::unique_ptr<CharacterMovement> movement_;
  std::unique_ptr<CharacterVisual> visual_;
  std::unique_ptr<Ombrak::ComboAttack> comboAttack_;
  std::shared_ptr<CharacterBehaviour> myCharacterBehaviour_;
  std::shared_ptr<CharacterSO> characterSO_;
  std::shared_ptr<BaseCharacterPlaystyleSO> playstyle_;
  std::unique_ptr<BaseCharacterStats> myStats_;
  std::shared_ptr<Team> myTeam_;
  Engine::Ref<Engine::Component> myDyingHandler_;
  std::unique_ptr<Ombrak::SlideHitController> slideHitController_;
  std::unique_ptr<Core::PickupManager> pickupManager_;
  std::unique_ptr<Core::Weapons::WeaponManager> weaponManager_;
  Engine::Ref<Core::RandomCritical> randomCritical_;
  Engine::Ref<Controller> myController_;
  Engine::Ref<Engine::CharacterController> characterController_;
  Engine::Ref<Engine::BoxCollider> myHitBox_;
  // What FitHitBox worked out from the sprite's and the box's transforms, kept while neither
  // they nor the sprite's size change.
  struct HitBoxFit {
    Engine::PoseSeen sprite, box;
    Engine::Vector4 size;
    float centerY = 0, height = 0;
  };
  HitBoxFit hitBoxFit_;
  Engine::Ref<Engine::Component> weaponHolderComponent_;
  Engine::Ref<Engine::Component> grappleHandler_;
  IGrappleView* grappleView_ = nullptr;  // grappleHandler_ as a grapple view, while it lives
  // A view found among the unit's own components, asked for many times a frame: kept while
  // the object's component list is the one it was found in (a copy asks afresh).
  template <class T>
  struct OwnView {
    uint64_t stamp = ~uint64_t{0};
    T* view = nullptr;
  };
  template <class T>
  T* OwnComponent(OwnView<T>& cache) const;
  mutable OwnView<IGrappleView> ownGrappleView_;
  mutable OwnView<IWeaponManagerView> ownWeaponView_;
  Engine::Ref<Engine::Component> myCapsuleCollisionChecker_;
  Engine::Ref<Core::CharacterGOActivator> myGOActivator;
  Engine::Ref<class AnimationEvents> animationEvents;
  BaseCharacterStats* coopSubscribed_ = nullptr;
  bool validateSubscribed_ = false;
};

}  // namespace Core::Character
