#pragma once
// A small stage for trying characters: a floor on layer 8, two game bounds, a camera that
// follows the first hero, a hero driven by the "Gameplay" map and optional enemies.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/debug/DebugDraw.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/World.h"
#include "engine/scene/Ref.h"
#include "game/fx/CustomAudioClip.h"
#include "game/ai/ICharacterRoster.h"
#include "game/character/CharacterServices.h"
#include "game/combat/AttackConfig.h"
#include "game/core/pools/IPoolable.h"

namespace Engine {
class Camera;
class FieldVisitor;
class PlayerInput;
class World;
}  // namespace Engine

namespace Core {
class Border;
}  // namespace Core

namespace Core::Character {

class CharacterTemplate;
class Unit;

struct TestStageSpawn {
  std::shared_ptr<CharacterTemplate> character;
  Engine::Vector3 position;
  void VisitFields(Engine::FieldVisitor& v);
};

/// An item handed out by its pool and laid on the floor.
struct TestStageItem {
  std::shared_ptr<Core::PoolableSO> item;
  Engine::Vector3 position;
  void VisitFields(Engine::FieldVisitor& v);
};

class TestStageData : public Engine::DataAsset {
 public:
  Engine::Vector3 floorCenter{0, 0, 2};
  Engine::Vector3 floorSize{60, 1, 8};
  float leftBound = -10;
  float rightBound = 20;
  Engine::Vector3 cameraOffset{0, 3, -11};
  float cameraPitch = 10;
  float cameraHalfWidth = 8;
  TestStageSpawn hero;
  std::vector<TestStageSpawn> enemies;
  std::vector<TestStageItem> items;
  std::string inputActions = "input/PlayerControls.json";
  /// The arena borders placed under the camera (a template of `Core::Border` objects); none: no
  /// borders.
  Engine::Ref<Engine::GameObject> borders;
  /// The stage's effect and feedback managers (a template); none: no effects.
  Engine::Ref<Engine::GameObject> effects;
  /// The sound managers (a template); none: no sound.
  Engine::Ref<Engine::GameObject> audio;
  /// The stage's music player (a template carrying `Core::SoundtrackPlay`); none: no music.
  Engine::Ref<Engine::GameObject> music;
  /// The difficulty, achievement and statistics managers (a template); none: no progression.
  Engine::Ref<Engine::GameObject> progression;
  /// The stage's death services (a template carrying `Core::Stages::TestStageDeaths`): enemies
  /// then come from their pools and go back to them, and leave corpses or blink out, and the
  /// groups of its section after the stage's own enemies come out once those are killed; none:
  /// a dead character just switches off.
  Engine::Ref<Engine::GameObject> deaths;

  void VisitFields(Engine::FieldVisitor& v) override;
};

/// The stage's two bounds as planes across x, and the camera's edges.
class StageBounds : public Engine::Component, public IStageBounds, public Engine::DebugDrawSource {
 public:
  ENGINE_CLONEABLE(StageBounds)
  float left = -10;
  float right = 20;
  float cameraHalfWidth = 8;
  /// The floor's depth range (the test stage sets it from its floor).
  float depthMin = -10, depthMax = 0;
  Engine::Ref<Engine::Transform> cameraTransform;

  float LeftDistance(Engine::Vector3 p) const override { return p.x - left; }
  float RightDistance(Engine::Vector3 p) const override { return right - p.x; }
  float CameraLeftX() const override;
  float CameraRightX() const override;
  float DepthMinZ() const override { return depthMin; }
  float DepthMaxZ() const override { return depthMax; }
  /// The two bounds and the camera's edges as upright frames across the floor.
  void DrawDebug(Engine::DebugDraw& out) const override;

 protected:
  void Awake() override { world()->services().Provide<IStageBounds>(this); }
  void OnDestroy() override { world()->services().Withdraw<IStageBounds>(this); }
};

/// Keeps the camera on the target's x, inside the bounds.
class StageCameraFollow : public Engine::Component {
 public:
  ENGINE_CLONEABLE(StageCameraFollow)
  Engine::Ref<Engine::Transform> target;
  Engine::Vector3 offset{0, 3, -11};
  float minX = -1e9f, maxX = 1e9f;

 protected:
  void LateUpdate() override;
};

/// Stands in for the spawner and the navigation of a real stage: the stage's hero and enemies
/// for the AI, and straight walks across the flat floor.
class TestStageCast : public Engine::Component, public Core::AI::ICharacterRoster, public IPathService {
 public:
  std::vector<Engine::Ref<Unit>> players;
  std::vector<Engine::Ref<Unit>> enemies;
  Engine::Vector3 floorMin{-1e9f, 0, -1e9f};
  Engine::Vector3 floorMax{1e9f, 0, 1e9f};

  std::vector<Unit*> Enemies() const override;
  std::vector<Unit*> Players() const override;
  std::vector<Engine::Vector3> GetPath(Engine::Vector3 from, Engine::Vector3 to, bool ensureEndIsOnNavMesh) override;
  bool NearestWalkable(Engine::Vector3 p, float radius, Engine::Vector3& out) override;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  Engine::Vector3 OnFloor(Engine::Vector3 p) const;
};

struct TestStage {
  Unit* hero = nullptr;
  /// The stage's own enemies, as built (later groups are not listed).
  std::vector<Unit*> enemies;
  /// The stage's items, in the order of its data.
  std::vector<Engine::GameObject*> items;
  Engine::PlayerInput* input = nullptr;
  Engine::Camera* camera = nullptr;
  /// The left and right arena borders riding on the camera (none without a border attack).
  Core::Border* leftBorder = nullptr;
  Core::Border* rightBorder = nullptr;

  /// Builds the stage of `dataPath` (under the assets folder) in the active scene.
  static TestStage Build(Engine::World& world, const std::string& dataPath = "stages/TestStage.json");
};

}  // namespace Core::Character
