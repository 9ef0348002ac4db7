#pragma once
// The grab state of one unit or one grabbable prop. As a holder it points at the one handler it
// holds; as a victim it lists the handlers holding it (up to four), whose second and later
// members start a cooperative combo grab. It sits on a child object of the unit with its grab
// volume, a trigger whose contacts with other units' bodies make them its grab candidate.
#include <memory>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/routines/RoutineHandle.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/serialization/EnumNames.h"
#include "game/character/IGrappleView.h"
#include "game/character/Unit.h"
#include "game/combat/IGrappleHandler.h"

namespace Engine {
class FieldVisitor;
class GameObject;
class Transform;
}  // namespace Engine
namespace Core::Character {
class Unit;
}
namespace Ombrak::MultipleGrab {
class ComboGrab;
class MultipleGrabGlobalData;
}  // namespace Ombrak::MultipleGrab

namespace Core {

class GrappleHandler : public Engine::Component,
                       public Character::IGrappleView,
                       public Character::IUnitSubordinate,
                       public IGrappleHandler {
 public:
  ENGINE_CLONEABLE(GrappleHandler)
  enum class grappleType { None = 0, Right = 1, Above = 2, CopyAllies = 3 };
  enum class walkingMode { RotateAndMove = 0, Move = 1, Rotate = 2, Block = 3 };
  enum class positionFixMode { none = 0, AttackerToVictim = 1, VictimToAttacker = 2, medianPoint = 3 };
  using GrappleAnimationVariant = Core::GrappleAnimationVariant;
  enum class Direction { Left = 0, Right = 1 };
  /// An item is held for 2^31 s, that is until released (exact in a double).
  static constexpr double ItemHoldTime = 2147483648.0;
  /// A candidate is grabbable for this long after it was recorded.
  static constexpr float CandidateLifetime = 0.1f;
  /// Delay between the first holder joining and the victim counting as held.
  static constexpr float GrappleStartDelay = 0.12f;

  GrappleHandler();
  GrappleHandler(const GrappleHandler& o);
  ~GrappleHandler() override;

  // ---- scene values ------------------------------------------------------------------------
  std::shared_ptr<Ombrak::MultipleGrab::MultipleGrabGlobalData> multipleGrabGlobalData;
  grappleType GrappleTypeSingle = grappleType::Right;
  grappleType GrappleTypeMultiGrappled = grappleType::Right;
  walkingMode WalkingModeSingle = walkingMode::RotateAndMove;
  walkingMode WalkingModeMultiGrapple = walkingMode::RotateAndMove;
  positionFixMode PositionFixModeSingle = positionFixMode::medianPoint;
  positionFixMode PositionFixModeMultiGrappled = positionFixMode::medianPoint;
  bool IsItem = false;
  Engine::Vector3 defaultGrappledRightOffset{0, 0, 0};
  Engine::Vector3 defaultGrappledAboveOffset{0, 0, 0};
  Engine::Vector3 defaultGrappleRightOffset{1, 0, 0};
  Engine::Vector3 defaultGrappleAboveOffset{0, 2, 1.2f};
  Engine::Ref<Engine::Transform> GrappleOffset;
  float MaxGrappledByEnemies = 4;
  float MaxGrappleWithAllies = 4;
  bool isPlayer = false;
  Engine::Ref<Engine::GameObject> wiggleArrows;
  bool allowBreakFromGrapple = true;
  void VisitFields(Engine::FieldVisitor& v) override;

  // ---- run-time state ----------------------------------------------------------------------
  int ComboGrabVariant() const override { return comboGrabVariant; }
  int comboGrabVariant = 0;
  bool IsInComboGrabAttack = false;
  bool IsHoldingEnemy = false;
  /// The handlers holding this one, first holder first.
  std::vector<Engine::Ref<GrappleHandler>> Attackers;
  Engine::Ref<GrappleHandler> grappledEnemy;
  /// Game time at which the hold on this victim runs out.
  double breakFromGrappleTime = 0;
  int recivedHits = 0;
  float GrappleStartTime = 0;
  GrappleAnimationVariant variant = GrappleAnimationVariant::Variant1;
  float lastGrappledTime = -1;

  // ---- queries -----------------------------------------------------------------------------
  Character::IUnit* UnitSuperior() const override;
  Character::Unit* unit() const;
  Ombrak::MultipleGrab::ComboGrab* ComboGrab() const { return comboGrab_.get(); }
  /// This handler's share of the placement offset when it is the victim.
  Engine::Vector3 DefaultGrappledRightOffset() const { return defaultGrappledRightOffset; }
  bool IsGrappled() const override;
  bool IsPredictedTobeGrappled() const override { return !LiveAttackers().empty(); }
  bool IsGrappling() const override { return grappledEnemy.Get() != nullptr; }
  /// The candidate recorded less than 0.1 s ago, or none.
  GrappleHandler* EnemyToGrapple() const override;
  /// Records `candidate` now, unless this handler holds or is held, or whack-a-mole is on.
  void SetEnemyToGrapple(IGrappleHandler* candidate) override;
  int GrabCount() const override;
  ICombatUnit* GrappleUnit() const override;
  GrappleHandler* GrappledEnemy() const override { return grappledEnemy.Get(); }
  bool CanMove() const;
  bool CanRotate() const;
  float LastGrappledTime() const override;
  int RecivedHits() const { return recivedHits; }
  int ReceivedHits() const override { return recivedHits; }
  bool CanFallBack(int hitsLimit) const override;
  Direction GetDirectionFromEnemy(const Character::IUnit& grabbedUnit) const;
  /// The live holders, in order.
  std::vector<GrappleHandler*> LiveAttackers() const;

  // ---- IGrappleView ------------------------------------------------------------------------
  Character::IUnitSubordinate* FirstAttacker() const override;
  bool HasEnemyToGrapple() const override { return EnemyToGrapple() != nullptr; }
  int animationVariant() const override { return static_cast<int>(variant); }
  Character::IUnit* HeldUnit() const override;
  void SetHeldVisible(bool visible) override;

  // ---- holder side -------------------------------------------------------------------------
  /// Takes hold of the candidate, or renews the hold on the victim held now.
  void GrappleEnemy(float time, bool fixPosition, GrappleAnimationVariant variant, bool instant) override;
  void StopGrapple(bool repositionAtBottom) override;
  void FixGrappleEnemyPosition(float time, bool fixPos, bool followX, bool followY, bool followZ, bool fixRotation,
                               bool moveAttacker);
  void StopFixingEnemyPosition();
  void LockGrappledEnemyPosition();
  void DisableVisual() { SetHeldVisible(false); }
  void EnableVisual() { SetHeldVisible(true); }

  // ---- victim side -------------------------------------------------------------------------
  /// The grab check with this handler as the victim and `enemyGrappleHandler` as the holder.
  bool CanBeGrappled(IGrappleHandler* enemyGrappleHandler) override;
  void GetGrappled(double time);
  void BreakFromGrapple() override;
  void SetBreakFromGrappleTime(float time) override;
  void FaceAttackerDuringGrapple();
  void FaceAttackerDuringGrapple(GrappleHandler* handler);
  void FaceToUnit(Character::Unit* other);
  void ForceToShowWiggleArrows();

  /// The placement offset of the victim held by this holder.
  Engine::Vector3 PlacementOffset() const;
  /// One step of the break-free countdown's loop (routine internals).
  bool CountdownExpired() const;

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void StopCountdown();
  void ShowArrows(bool show);
  Engine::Ref<Character::Unit> unit_;
  std::unique_ptr<Ombrak::MultipleGrab::ComboGrab> comboGrab_;
  /// The grab candidate and the game time it was recorded.
  struct FoundEnemy {
    Engine::Ref<GrappleHandler> handler;
    float time = -1;
  };
  FoundEnemy grapplableEnemyFound;
  Engine::RoutineHandle BreakFromGrappleCountdownCoroutine;
  Engine::RoutineHandle FixEnemyPositionCoroutine;
};

ENGINE_ENUM_NAMES(GrappleHandler::grappleType, {"None", 0}, {"Right", 1}, {"Above", 2}, {"CopyAllies", 3})
ENGINE_ENUM_NAMES(GrappleHandler::walkingMode, {"RotateAndMove", 0}, {"Move", 1}, {"Rotate", 2}, {"Block", 3})
ENGINE_ENUM_NAMES(GrappleHandler::positionFixMode, {"none", 0}, {"AttackerToVictim", 1}, {"VictimToAttacker", 2},
                  {"medianPoint", 3})

/// A unit's own grapple handler, or none.
GrappleHandler* GrappleHandlerOf(const Character::Unit* u);

}  // namespace Core
