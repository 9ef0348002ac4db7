#pragma once
// What the character core asks of managers that live in other subsystems: difficulty,
// game modifiers, statistics, the game manager, navigation and the character spawner. Each
// manager provides itself in its world's service registry while it exists; an empty slot
// means "no such manager".
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/math/Vector3.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/character/CharacterEnums.h"
#include "game/core/scenes/SceneFlowServices.h"
#include "game/core/scenes/SceneHelpers.h"
#include "game/progression/DifficultyLevel.h"

namespace Engine {
class Component;
class GameObject;
class Renderer;
class Transform;
}

namespace Core::Character {

class BaseCharacterPlaystyleSO;
class IAttack;
class TeamCollection;
class IMinionSpawner;

/// The difficulty manager: the record of the selected difficulty.
class IDifficultyService {
 public:
  virtual ~IDifficultyService() = default;
  virtual const ::DifficultyLevel& SelectedDifficultyLevel() const = 0;
  /// The manager of the world `near` lives in, or none.
  template <class C>
  static IDifficultyService* Of(const C* near) {
    return Engine::ServiceRegistry::Find<IDifficultyService>(near);
  }
  /// The selected record, or the Normal defaults without a manager (never zero factors).
  template <class C>
  static const ::DifficultyLevel& SelectedOrNormal(const C* near) {
    IDifficultyService* d = Of(near);
    return d ? d->SelectedDifficultyLevel() : ::DifficultyLevel::Normal();
  }
};

/// The game modifiers the stats read.
struct ModifierValues {
  bool FasterEnemies = false;
  float DefaultSpeedMultiplicator = 1;
  bool TrappedDamage = false;
  float TrappedDamageMultiplier = 1;
  bool NoSpecialAttacks = false;
  bool NoChargedAttacks = false;
  /// Enemies hit harder: their hitboxes' damage is multiplied by the modifier's default.
  bool StrongerEnemies = false;
  float DefaultDamageMultiplier = 1;
  /// Weapons and items not allowed without items are not handed out by their pools.
  bool NoItems = false;
};

class IModifierService {
 public:
  virtual ~IModifierService() = default;
  virtual const ModifierValues& Modifiers() const = 0;
};

class IStatisticsService {
 public:
  virtual ~IStatisticsService() = default;
  virtual void AddAttack(const BaseCharacterPlaystyleSO* character, const IAttack& attack, float dmg) = 0;
  virtual void AddCritical(const BaseCharacterPlaystyleSO* character) = 0;
  virtual void AddKill(const BaseCharacterPlaystyleSO* character, const BaseCharacterPlaystyleSO* killed) = 0;
  virtual void AddJump(const BaseCharacterPlaystyleSO* /*character*/) {}
  virtual void AddDistance(const BaseCharacterPlaystyleSO* /*character*/, float /*distance*/) {}
  virtual void AddDeath(const BaseCharacterPlaystyleSO* /*character*/) {}
  virtual void AddTime(const BaseCharacterPlaystyleSO* /*character*/, float /*time*/) {}
};

/// The per-stage game manager as the character core sees it.
class IGameService {
 public:
  virtual ~IGameService() = default;
  virtual int PlayerCount() const = 0;
  virtual bool IsLevelCompleted() const { return false; }
  virtual bool IsBonusLevel() const { return false; }
  /// The name of the stage's data asset, empty off a stage.
  virtual std::string StageName() const { return {}; }
  /// The name of the stage object in the scene (not of its data asset), empty off a stage.
  virtual std::string StageObjectName() const { return {}; }
  /// The first stage's secret level is being played.
  virtual bool IsSecretLevelOne() const { return false; }
  /// The object that hosts routines which must outlive a victim (delayed damage).
  virtual Engine::Component* RoutineHost() const = 0;
  /// The roster of `team` in the spawner's team table.
  virtual std::shared_ptr<Core::Character::TeamCollection> GetTeamCollection(int team) const = 0;
  /// Whether `renderer`'s bounds, their extents grown `extends` times about the same centre, meet
  /// the main camera's view; false without a main camera.
  virtual bool IsObjectVisibleForCamera(const Engine::Renderer& renderer, float extends) const;
};

class IPathService {
 public:
  virtual ~IPathService() = default;
  /// Corner points from `from` to `to`; empty when no path exists.
  virtual std::vector<Engine::Vector3> GetPath(Engine::Vector3 from, Engine::Vector3 to,
                                               bool ensureEndIsOnNavMesh) = 0;
  /// The nearest walkable point to `p` within `radius`; false when there is none.
  virtual bool NearestWalkable(Engine::Vector3 /*p*/, float /*radius*/, Engine::Vector3& /*out*/) { return false; }
  /// Whether the floor under `p` (tested at height 0) is walkable within `maxError`.
  virtual bool IsOnNavMesh(Engine::Vector3 p, float maxError);
};

class IUnit;

/// The stage's two game bounds and the camera edges, as the movement's bounds check sees them.
class IStageBounds {
 public:
  virtual ~IStageBounds() = default;
  /// Signed distance of `p` inside the left / right bound (negative past it).
  virtual float LeftDistance(Engine::Vector3 p) const = 0;
  virtual float RightDistance(Engine::Vector3 p) const = 0;
  virtual float CameraLeftX() const = 0;
  virtual float CameraRightX() const = 0;
  /// The depth (z) range of the stage's floor, the band enemies keep to.
  virtual float DepthMinZ() const { return -10; }
  virtual float DepthMaxZ() const { return 0; }
  virtual bool LeftBlocksPlayer(const IUnit&) const { return true; }
  virtual bool RightBlocksPlayer(const IUnit&) const { return true; }
  virtual void PlayerHasReachedBound(IUnit&) {}
  /// The stage section now playing (bosses are kept only in the section they spawned in).
  virtual int CurrentSection() const { return 0; }
  virtual bool IntroPlaying() const { return false; }
};

/// The mirror-camera switch of the camera manager.
class ICameraModes {
 public:
  virtual ~ICameraModes() = default;
  virtual bool MirrorCameraEnabled() const = 0;
};

/// The stage's data as the unit's footsteps read it.
class IStageSurface {
 public:
  virtual ~IStageSurface() = default;
  /// What a unit stands on outside every surface volume.
  virtual Core::SurfaceType DefaultSurface() const = 0;
};

/// The input manager's object, under which a player's input object waits when its unit goes.
class IInputHome {
 public:
  virtual ~IInputHome() = default;
  virtual Engine::Transform* InputParent() const = 0;
};

/// How a step sounds: walking or running.
enum class MovementSoundType { Walking = 0, Running = 1 };

/// The scene's step-sound player: the clip for (audio family, surface, walk or run), if any.
class IMovementSoundPlayer {
 public:
  virtual ~IMovementSoundPlayer() = default;
  virtual void Play(Core::CharacterAudioType audioType, Core::SurfaceType surface, MovementSoundType movement,
                    float volumeMultiplier) = 0;
};

/// The character spawner's player-count change; units subscribe their stats copy.
class IPlayerCountSource {
 public:
  virtual ~IPlayerCountSource() = default;
  virtual Engine::Multicast<int>& OnPlayerCountChanged() = 0;
};

/// The managers above are components of the world they serve: each provides its interface in
/// the world's service registry when it wakes and withdraws it when it goes. The class-wide
/// modes stay here, as the set pieces switch them.
struct CharacterServices {
  /// The scroll speed shared by the tiled backgrounds (chase drift).
  static inline float TiledParalaxSpeed = 0;
  /// Bonus-game switches read by the character core.
  static inline bool WhackAMoleMode = false;
  static inline bool ZombieBowling = false;

  static bool IsMirrorCameraOn(const Engine::Component* near) {
    auto* c = Engine::ServiceRegistry::Find<ICameraModes>(near);
    return c && c->MirrorCameraEnabled();
  }
  static bool IsPauseMenuActive(const Engine::Component* near) {
    auto* p = Engine::ServiceRegistry::Find<Core::IPauseMenu>(near);
    return p && p->IsActive();
  }
  /// Clears the class-wide modes (tests, world teardown).
  static void Reset() {
    TiledParalaxSpeed = 0;
    WhackAMoleMode = false;
    ZombieBowling = false;
  }
};

}  // namespace Core::Character
