/*
 * Loads and unloads the stage and animator assets that belong to a scene, looked up by the scene's
 * name. Awake turns the two serialized lists into maps, makes the object outlast scene changes and
 * starts loading the players' animators. The per-scene calls then read those maps and pass the
 * work to the stage and to the animator and atlas managers. Unloading may go on after the call
 * returns; ReleasingDone tells when the managers have finished.
 */
#include "game/core/streaming/AddressablesLoader.h"

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/routines/Waits.h"
#include "engine/scene/World.h"
#include "game/core/streaming/AnimatorManager.h"
#include "game/core/streaming/AtlasManager.h"

namespace Core {

ENGINE_REGISTER_CLASS(AddressablesLoader, "AddressablesLoader");

AddressablesLoader* AddressablesLoader::Instance() {
  return Engine::ServiceRegistry::Find<AddressablesLoader>(static_cast<const Engine::Component*>(nullptr));
}

void AddressablesLoader::VisitFields(Engine::FieldVisitor& v) {
  Component::VisitFields(v);
  v.Field("playersAnimators", playersAnimators);
  v.Field("scenesWithStage", scenesWithStage);
  v.Field("scenesWithAnimators", scenesWithAnimators);
}

void AddressablesLoader::Awake() {
  // Registered under two types: Instance() finds it by its own class, other code by the streaming
  // interface. OnDestroy withdraws both at once.
  world()->services().Provide<AddressablesLoader>(this);
  world()->services().Provide<ISceneAssetStreaming>(this);
  // Detached first, so that the object does not hang under a parent that goes away with its scene.
  transform()->SetParent(nullptr);
  world()->DontDestroyOnLoad(gameObject());
  _scenesWithAddressables.clear();
  for (const auto& entry : scenesWithStage) {
    // The first entry for a name wins: emplace leaves it in place, and a later duplicate is logged
    // and ignored.
    if (!_scenesWithAddressables.emplace(entry.SceneName, entry.Stage).second)
      Engine::Log::Error("AddressablesLoader: scene {} is listed twice", entry.SceneName);
  }
  _scenesWithAnimators.clear();
  for (const auto& entry : scenesWithAnimators) {
    if (!_scenesWithAnimators.emplace(entry.SceneName, entry.AnimatorsReferences).second)
      Engine::Log::Error("AddressablesLoader: scene {} is listed twice", entry.SceneName);
  }
  StartRoutine(LoadPlayers());
}

void AddressablesLoader::OnDestroy() {
  world()->services().WithdrawAll(this);
}

// Runs as a routine because the animator manager may not exist yet when Awake runs; loading begins
// once it does.
Engine::Routine AddressablesLoader::LoadPlayers() {
  // Asking also starts the managers' scene when it is missing.
  if (!AnimatorManager::Instance()) co_await Engine::WaitUntil([] { return AnimatorManager::Instance() != nullptr; });
  for (const auto& reference : playersAnimators) AnimatorManager::Instance()->LoadAnimator(reference);
}

// HasInstance is asked first because Instance() can start the managers' scene, which a mere query
// should not do. A manager that does not exist counts as finished.
bool AddressablesLoader::ReleasingDone() const {
  const bool atlas = AtlasManager::HasInstance() && AtlasManager::Instance()->IsReleasingAll();
  const bool animator = AnimatorManager::HasInstance() && AnimatorManager::Instance()->IsReleasingAll();
  return !atlas && !animator;
}

void AddressablesLoader::LoadAddressablesForScene(const std::string& sceneName) {
  // A scene may be listed with no stage, so the pointer is tested as well as the key. Scenes
  // without a stage still go on to their animators.
  if (auto stage = _scenesWithAddressables.find(sceneName); stage != _scenesWithAddressables.end() && stage->second) {
    stage->second->LoadIntros();
    stage->second->ManageLoadedCharacters(Stages::StageSO::PathID::Main, 0);
  }
  auto it = _scenesWithAnimators.find(sceneName);
  if (it == _scenesWithAnimators.end() || !AnimatorManager::HasInstance()) return;
  for (const auto& reference : it->second) AnimatorManager::Instance()->LoadAnimator(reference);
}

void AddressablesLoader::UnloadAddressablesForScene(const std::string& sceneName) {
  if (auto stage = _scenesWithAddressables.find(sceneName); stage != _scenesWithAddressables.end() && stage->second)
    stage->second->UnloadIntros();
  // The managers release everything whatever the scene's name, even for a scene in neither list;
  // only the intros depend on the name.
  if (AtlasManager::HasInstance()) AtlasManager::Instance()->ReleaseAll();
  if (AnimatorManager::HasInstance()) AnimatorManager::Instance()->ReleaseAll();
}

}  // namespace Core
