/*
 * Builds a small playable stage from a data asset and supplies the services its characters look
 * up. Build works in one pass: scene and managers, camera, floor and bounds, then hero, enemies
 * and items, and last the cast that lists them for the AI. The order matters, because enemies may
 * come from the spawner of the death services and the cast needs the finished characters.
 * Afterwards the components work alone: the bounds answer distance questions, the camera follows
 * the hero, and the cast answers roster and path requests. The returned struct holds plain
 * pointers into the world and owns nothing.
 */
#include "game/ai/CustomBehaviourManager.h"
#include "game/character/TestStage.h"

#include <algorithm>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/input/InputActionAsset.h"
#include "engine/input/PlayerInput.h"
#include "engine/loading/SceneManager.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"
#include "game/character/CharacterTemplate.h"
#include "game/character/InputController.h"
#include "game/character/StageBoundsDebugDraw.h"
#include "game/character/Unit.h"
#include "game/combat/AttackConfig.h"
#include "game/combat/Border.h"
#include "game/combat/DyingDelegates.h"
#include "game/combat/DyingHandler.h"
#include "game/core/StageChangeRegistry.h"
#include "game/core/pools/PoolManager.h"
#include "game/input/rebinding/StoredBindings.h"
#include "game/stage/TestStageDeaths.h"

namespace Core::Character {

ENGINE_REGISTER_CLASS(TestStageData, "Core.Character.TestStageData");
ENGINE_REGISTER_CLASS(StageBounds, "Core.Character.StageBounds");
ENGINE_REGISTER_CLASS(StageCameraFollow, "Core.Character.StageCameraFollow");
ENGINE_REGISTER_CLASS(TestStageCast, "Core.Character.TestStageCast");

namespace {
constexpr int kFloorLayer = 8;
}

void TestStageSpawn::VisitFields(Engine::FieldVisitor& v) {
  v.Field("character", character);
  v.Field("position", position);
}

void TestStageItem::VisitFields(Engine::FieldVisitor& v) {
  v.Field("item", item);
  v.Field("position", position);
}

// The quoted names identify the fields in stored stage data, so a rename has to be made there as
// well.
void TestStageData::VisitFields(Engine::FieldVisitor& v) {
  v.Field("floorCenter", floorCenter);
  v.Field("floorSize", floorSize);
  v.Field("leftBound", leftBound);
  v.Field("rightBound", rightBound);
  v.Field("cameraOffset", cameraOffset);
  v.Field("cameraPitch", cameraPitch);
  v.Field("cameraHalfWidth", cameraHalfWidth);
  v.Field("hero", hero);
  v.Field("enemies", enemies);
  v.Field("items", items);
  v.Field("inputActions", inputActions);
  v.Field("borders", borders);
  v.Field("effects", effects);
  v.Field("audio", audio);
  v.Field("music", music);
  v.Field("progression", progression);
  v.Field("deaths", deaths);
}

// Without a camera the centre counts as 0: a half width of 8 then gives edges at -8 and 8.
float StageBounds::CameraLeftX() const {
  return (cameraTransform ? cameraTransform->position().x : 0.f) - cameraHalfWidth;
}
float StageBounds::CameraRightX() const {
  return (cameraTransform ? cameraTransform->position().x : 0.f) + cameraHalfWidth;
}

void StageBounds::DrawDebug(Engine::DebugDraw& out) const {
  DrawStageBounds(out, left, right, CameraLeftX(), CameraRightX());
}

namespace {
// Leaves out units that are destroyed or switched off. Entries stay in the cast's lists, so a unit
// that is switched on again shows up without being added twice.
std::vector<Unit*> Live(const std::vector<Engine::Ref<Unit>>& list) {
  std::vector<Unit*> out;
  for (auto& r : list)
    if (Unit* u = r.Get(); u && u->gameObject()->activeInHierarchy()) out.push_back(u);
  return out;
}
}  // namespace

void TestStageCast::Awake() {
  world()->services().Provide<Core::AI::ICharacterRoster>(this);
  world()->services().Provide<IPathService>(this);
}

void TestStageCast::OnDestroy() { world()->services().WithdrawAll(this); }

std::vector<Unit*> TestStageCast::Enemies() const { return Live(enemies); }
std::vector<Unit*> TestStageCast::Players() const { return Live(players); }

// Height is dropped to 0 whatever the input. With the default floor, x is held in -30 to 30 and z
// in -2 to 6, so (35, 1, 0) becomes (30, 0, 0).
Engine::Vector3 TestStageCast::OnFloor(Engine::Vector3 p) const {
  return {std::clamp(p.x, floorMin.x, floorMax.x), 0, std::clamp(p.z, floorMin.z, floorMax.z)};
}

// Both ends are clamped, so the flag about the end point has no work to do here. The result has
// two points even when they coincide.
std::vector<Engine::Vector3> TestStageCast::GetPath(Engine::Vector3 from, Engine::Vector3 to, bool) {
  // The floor is flat and empty: the straight line is the path.
  return {OnFloor(from), OnFloor(to)};
}

// Measures on the ground plane only, and compares squares to save a root. One unit outside the
// edge passes with radius 1 and fails with 0.5 (1 > 0.25); on failure out keeps its old value.
bool TestStageCast::NearestWalkable(Engine::Vector3 p, float radius, Engine::Vector3& out) {
  const Engine::Vector3 q = OnFloor(p);
  const float dx = q.x - p.x, dz = q.z - p.z;
  if (dx * dx + dz * dz > radius * radius) return false;
  out = q;
  return true;
}

void StageCameraFollow::LateUpdate() {
  if (!target) return;
  Engine::Vector3 p = transform()->position();
  // Only x follows, so the height, depth and pitch set by Build stay. With no target the camera
  // rests where it was.
  p.x = std::clamp(target->position().x + offset.x, minX, maxX);
  transform()->SetPosition(p);
}

TestStage TestStage::Build(Engine::World& world, const std::string& dataPath) {
  TestStage out;
  auto& db = Engine::AssetDatabase::Of(world);
  auto data = db.Load<TestStageData>(dataPath);
  if (!data) {
    Engine::Log::Error("Test stage {} did not load: nothing built", dataPath);
    return out;
  }

  // Players steer only in scenes of the build; outside one the test stage stands in for a stage
  // placed after the build's last scene.
  if (!world.GetActiveScene() || world.GetActiveScene()->buildIndex() < 0) {
    // Indices count from 0, so the count itself is the first free one: five scenes give 5, while
    // an empty build is raised to the minimum of 2.
    const int index = std::max(Engine::SceneManager::Of(world).buildList().count(), 2);
    world.SetActiveScene(world.CreateScene("TestStage", index));
  }

  // The stage's lifecycle lists, which the characters register in.
  if (!Core::StageChangeRegistry::HasInstance())
    world.CreateGameObject("StageChangeRegistry")->AddComponent<Core::StageChangeRegistry>();

  if (Engine::GameObject* fx = data->effects.Get()) world.Instantiate(*fx);
  if (Engine::GameObject* audio = data->audio.Get()) world.Instantiate(*audio);
  if (Engine::GameObject* music = data->music.Get()) world.Instantiate(*music);
  if (Engine::GameObject* p = data->progression.Get()) world.Instantiate(*p);
  Core::Stages::TestStageDeaths* deaths = nullptr;
  if (Engine::GameObject* d = data->deaths.Get())
    deaths = world.Instantiate(*d)->GetComponentInChildren<Core::Stages::TestStageDeaths>(true);

  Engine::GameObject* camGo = world.CreateGameObject("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->transform()->SetPosition(data->cameraOffset);
  camGo->transform()->SetEulerAngles({data->cameraPitch, 0, 0});
  out.camera = camGo->AddComponent<Engine::Camera>();
  out.camera->fieldOfView = 40;
  out.camera->backgroundColor = {0.32f, 0.45f, 0.62f, 1};

  // The arena's edges travel with the camera; a border faces into the arena.
  if (Engine::GameObject* borders = data->borders.Get()) {
    Engine::GameObject* placed = world.Instantiate(*borders, camGo->transform());
    // A border that looks right stands on the left side. If several look the same way, the last
    // one found is reported.
    for (Core::Border* b : placed->GetComponentsInChildren<Core::Border>(true))
      (b->LookingRight() ? out.leftBorder : out.rightBorder) = b;
  }

  Engine::GameObject* floor = world.CreateGameObject("Floor");
  floor->SetLayer(kFloorLayer);
  // The box hangs below floorCenter, so its top face lies at that height: with a thickness of 1
  // the centre goes 0.5 down.
  floor->transform()->SetPosition(data->floorCenter - Engine::Vector3{0, data->floorSize.y * 0.5f, 0});
  auto* box = floor->AddComponent<Engine::BoxCollider>();
  box->size = data->floorSize;
  Engine::GameObject* floorView = world.CreateGameObject("FloorView", floor->transform());
  floorView->transform()->SetLocalPosition({0, data->floorSize.y * 0.5f, 0});
  // The built-in plane is 10 x 10 units.
  floorView->transform()->SetLocalScale({data->floorSize.x / 10.f, 1, data->floorSize.z / 10.f});
  floorView->AddComponent<Engine::MeshFilter>()->mesh = Engine::Mesh::Plane();
  floorView->AddComponent<Engine::MeshRenderer>()->material()->SetColor(Engine::Color(0.42f, 0.40f, 0.36f, 1));

  // The enemies' trees advance ten times a second (a managers scene that arrives later keeps one).
  if (!Core::AI::CustomBehaviourManager::HasInstance())
    world.CreateGameObject("AI")->AddComponent<Core::AI::CustomBehaviourManager>();

  Engine::GameObject* boundsGo = world.CreateGameObject("Bounds");
  auto* bounds = boundsGo->AddComponent<StageBounds>();
  bounds->left = data->leftBound;
  bounds->right = data->rightBound;
  bounds->cameraHalfWidth = data->cameraHalfWidth;
  bounds->cameraTransform = camGo->transform();
  bounds->depthMin = data->floorCenter.z - data->floorSize.z * 0.5f;
  bounds->depthMax = data->floorCenter.z + data->floorSize.z * 0.5f;
  world.CreateGameObject("LeftBound", boundsGo->transform())->transform()->SetPosition({data->leftBound, 0, 0});
  world.CreateGameObject("RightBound", boundsGo->transform())->transform()->SetPosition({data->rightBound, 0, 0});

  // Each character owns a dying handler wired to the game's death rules, as the spawner does.
  auto spawn = [&world](const TestStageSpawn& s, int team, bool player) -> Unit* {
    // The handler comes first because Instantiate takes it. The cast gives the two branches a
    // common pointer type.
    Core::DyingHandler* handler = player ? static_cast<Core::DyingHandler*>(Core::DyingHandler::Create<Core::PlayerDyingHandler>(world))
                                         : Core::DyingHandler::Create<Core::EnemyDyingHandler>(world);
    Unit* u = s.character->Instantiate(world, s.position, team, {}, handler);
    if (!u) {
      // Without a unit nothing would use the handler, so its object goes too.
      Engine::Destroy(handler->gameObject());
      return nullptr;
    }
    using CB = Core::DyingHandler::HandlerCallback;
    if (player)
      handler->Bind(u, CB(&Core::DyingDelegates::OnPlayerDie, "OnPlayerDie"),
                    CB(&Core::DyingDelegates::OnPlayerDecomission, "OnPlayerDecomission"));
    else
      handler->Bind(u, CB(&Core::DyingDelegates::OnEnemyDie, "OnEnemyDie"),
                    CB(&Core::DyingDelegates::OnEnemyDecommision, "OnEnemyDecommision"));
    return u;
  };

  if (data->hero.character) {
    out.hero = spawn(data->hero, 1, true);
    if (out.hero) {
      // A child of the hero, but Unit moves it under the input home, if there is one, before the
      // hero is destroyed.
      Engine::GameObject* pi = world.CreateGameObject("PlayerInput", out.hero->transform());
      out.input = pi->AddComponent<Engine::PlayerInput>();
      out.input->defaultActionMap = "Gameplay";
      std::shared_ptr<const Engine::InputActionAsset> actions =
          Engine::InputActionAsset::LoadFromFile((db.root() / data->inputActions).string());
      if (actions) {
        // The loaded asset is const, so the stored controls are applied to the asset the input
        // returns from actions().
        out.input->SetActions(std::move(actions));
        // The player's stored controls, as for every player the input layer makes.
        if (Engine::InputActionAsset* own = out.input->actions()) UI::StoredBindings::LoadStored(*own, out.input);
      } else
        Engine::Log::Error("Test stage: input actions {} did not load; the hero stands still", data->inputActions);
      auto* ic = pi->AddComponent<InputController>();
      ic->SetController(out.hero->MyController());
      auto* follow = camGo->AddComponent<StageCameraFollow>();
      follow->target = out.hero->transform();
      follow->offset = {0, data->cameraOffset.y, data->cameraOffset.z};
      // Keeps the view's edges inside the bounds: -10 and 20 with half width 8 let the camera
      // travel from -2 to 12. The bounds must lie at least two half widths apart, since std::clamp
      // needs its low limit no higher than its high one.
      follow->minX = data->leftBound + data->cameraHalfWidth;
      follow->maxX = data->rightBound - data->cameraHalfWidth;
    }
  }
  if (deaths && out.hero) deaths->AddPlayer(out.hero);
  for (auto& e : data->enemies) {
    // An entry without a character is skipped. The pool is used only when the death services exist
    // and the template names its character data; otherwise the enemy is built like the hero, on
    // team 2.
    if (!e.character) continue;
    // With the stage's death services an enemy comes from its pool, as on a stage.
    Unit* u = deaths && e.character->character
                  ? deaths->Spawner().SpawnEnemy(e.character->character, e.position, SpawnVariants::Default)
                  : spawn(e, 2, false);
    if (u) out.enemies.push_back(u);
  }

  // Items come from their pools, as anything spawned during play does.
  for (auto& i : data->items) {
    // Entries without an item, or with no pool manager, are skipped, so a position in out.items
    // need not match the one in the data.
    Core::PoolManager* pools = i.item ? Core::PoolManager::Instance() : nullptr;
    Engine::GameObject* go =
        pools ? pools->GetItem(i.item.get(), i.position, Engine::Quaternion::identity(), true, true) : nullptr;
    if (go) out.items.push_back(go);
  }

  auto* cast = world.CreateGameObject("Cast")->AddComponent<TestStageCast>();
  const Engine::Vector3 half = data->floorSize * 0.5f;
  cast->floorMin = data->floorCenter - half;
  cast->floorMax = data->floorCenter + half;
  if (out.hero) cast->players.emplace_back(out.hero);
  for (Unit* u : out.enemies) cast->enemies.emplace_back(u);
  // The section's later groups join the cast as they come out.
  if (deaths) {
    // The callback may outlive the cast, so it holds a reference that reads as null once the cast
    // is gone.
    Engine::Ref<TestStageCast> castRef(cast);
    deaths->Spawner().OnEnemySpawned.Add(Engine::Callback<Unit*>::Lambda(
        cast,
        [castRef](Unit* u) {
          TestStageCast* c = castRef.Get();
          if (!c || !u) return;
          // An enemy that comes out again from its pool may already be listed, and a second entry
          // would show it twice to the AI.
          if (std::none_of(c->enemies.begin(), c->enemies.end(), [u](const Engine::Ref<Unit>& r) { return r.Get() == u; }))
            c->enemies.emplace_back(u);
        },
        "TestStageCast"));
  }
  return out;
}

}  // namespace Core::Character
