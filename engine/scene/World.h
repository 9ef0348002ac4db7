#pragma once
// One running game world: scenes, objects, components, the clock, routines and the engine
// systems. Advanced by Step(). Several worlds may exist (tests compare them); the one stepping
// (or last made current) is World::Current(), which static helpers like Time read.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/Multicast.h"
#include "engine/core/Random.h"
#include "engine/math/Quaternion.h"
#include "engine/routines/Scheduler.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/ServiceRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/scene/WorldSystem.h"
#include "engine/time/Clock.h"
#include "engine/time/Time.h"

namespace Engine {

struct WorldSettings {
  uint64_t seed = 1;
  double fixedDeltaTime = 0.02;
  bool headless = true;
};

class World {
 public:
  explicit World(WorldSettings settings = {});
  /// Destroys every object (their components' disable and destroy run while all systems are
  /// there), then the systems in the reverse of their creation.
  ~World();
  World(const World&) = delete;

  static World* Current();
  void MakeCurrent();

  // ---- frame -----------------------------------------------------------------------------
  /// Runs one frame; the frame's real delta comes from the clock.
  void Step();
  void SetClock(std::unique_ptr<IClock> clock);
  IClock& clock() { return *clock_; }
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  Scheduler& scheduler() { return *scheduler_; }
  Rng& GetRandom() { return random_; }
  const WorldSettings& settings() const { return settings_; }

  // ---- application notifications -----------------------------------------------------------
  void NotifyApplicationFocus(bool focused);
  void NotifyApplicationPause(bool paused);
  /// Calls OnApplicationQuit on every component and raises onQuit; the loop ends after the frame.
  void RequestQuit();
  bool IsQuitRequested() const { return quitRequested_; }
  /// True while the world destroys its objects and systems: disable and destroy hooks must not
  /// start anything (a tween, a system) then.
  bool IsTearingDown() const { return destroying_; }
  Multicast<bool> onApplicationFocus;
  Multicast<> onQuit;
  Multicast<> onEndOfFrame;

  // ---- objects ---------------------------------------------------------------------------
  /// Creates an active object in `scene` (default: the active scene), optionally under `parent`.
  GameObject* CreateGameObject(std::string name, Transform* parent = nullptr, Scene* scene = nullptr);
  /// Clones an object tree; the clone wakes at once when it is active.
  GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
  GameObject* Instantiate(const GameObject& original, Vector3 position, Quaternion rotation,
                          Transform* parent = nullptr);
  /// Destroys at the end of the frame (objects take their children; components only themselves).
  void Destroy(Object* o);
  /// Destroys `delay` seconds of game time from now.
  void Destroy(Object* o, float delay);
  void DestroyImmediate(Object* o);
  void DontDestroyOnLoad(GameObject* go);

  /// While held, objects and components created or activated do not wake; WakeTree does it.
  class WakeSuspension {
   public:
    explicit WakeSuspension(World& w) : w_(w) { ++w_.wakeSuspended_; }
    ~WakeSuspension() { --w_.wakeSuspended_; }
   private:
    World& w_;
  };
  bool IsWakeSuspended() const { return wakeSuspended_ > 0; }
  /// Wakes and enables what is active in `root`'s tree and not awake yet (Awake/OnEnable per
  /// component, object by object); starts follow before the components' first update.
  void WakeTree(GameObject* root);

  // ---- scenes ----------------------------------------------------------------------------
  Scene* CreateScene(std::string name, int buildIndex = -1, std::string path = {});
  /// Destroys every object of the scene now and forgets the scene.
  void RemoveScene(Scene* scene);
  Scene* GetActiveScene() const { return activeScene_; }
  bool SetActiveScene(Scene* scene);
  Scene* PersistentScene() const { return persistentScene_; }
  const std::vector<std::unique_ptr<Scene>>& scenes() const { return scenes_; }
  Scene* GetSceneByName(std::string_view name) const;
  Scene* GetSceneByBuildIndex(int index) const;
  Scene* GetSceneByHandle(int handle) const;
  void MoveGameObjectToScene(GameObject* go, Scene* scene);

  // ---- queries ---------------------------------------------------------------------------
  /// All components of type T across loaded scenes, in creation order.
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (const TypedEntry& e : TypedEntriesOf<T>()) {
      Component* c = e.component;
      if (IsQueryable(c) && (includeInactive || c->IsActiveAndEnabled())) out.push_back(static_cast<T*>(e.typed));
    }
    return out;
  }
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (const TypedEntry& e : TypedEntriesOf<T>()) {
      Component* c = e.component;
      if (IsQueryable(c) && (includeInactive || c->IsActiveAndEnabled())) return static_cast<T*>(e.typed);
    }
    return nullptr;
  }
  /// First active object with this name.
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  size_t ObjectCount() const { return objectCount_; }
  /// Changes whenever a component is attached or removed or an object changes parent, so
  /// caches of lookups along the hierarchy know when to look again.
  uint64_t HierarchyVersion() const { return hierarchyVersion_; }
  /// Changes whenever a component of `go` or of a parent is attached or removed, or `go` or a
  /// parent changes parent: what a look-up on `go` and up its parents depends on. Never the
  /// same for two objects.
  static uint64_t LookupStamp(const GameObject& go) { return go.lookupStamp_; }

  // ---- systems ---------------------------------------------------------------------------
  /// Adds a system. Not while the world is being destroyed (a system's `Of` that would make a
  /// missing one counts): that asserts, and the late system is torn down with the rest.
  template <class T, class... A>
  T* AddSystem(A&&... a) {
    CheckSystemAdded();
    auto s = std::make_unique<T>(std::forward<A>(a)...);
    T* raw = s.get();
    systemsByType_[std::type_index(typeid(T))] = raw;
    systems_.push_back(std::move(s));
    SortSystems();
    return raw;
  }
  /// The system of type T, or null. While the world is being destroyed only the systems not
  /// yet torn down are found.
  template <class T>
  T* GetSystem() const {
    auto it = systemsByType_.find(std::type_index(typeid(T)));
    if (it != systemsByType_.end()) return static_cast<T*>(it->second);
    for (auto& s : systems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  /// The systems in hook order (valid until a system is added).
  const std::vector<WorldSystem*>& Systems() const { return orderedSystems_; }
  /// This world's services (always present; lives until every object is gone).
  ServiceRegistry& services() const { return *services_; }

  /// Pairs of (original, clone) for objects and components of one Instantiate.
  using CloneMap = std::vector<std::pair<const Object*, Object*>>;
  /// Called after a clone is built and before it wakes, to point internal references into it.
  std::function<void(const CloneMap&)> cloneFixup;

 private:
  static bool IsQueryable(const Component* c) {
    auto* s = c->gameObject() ? c->gameObject()->scene() : nullptr;
    return s && !s->hidden();
  }

  // Type queries run every frame (cameras, canvases, renderers): each queried type keeps its
  // components in creation order as they come and go, so a query neither walks every
  // component nor casts them.
  struct TypedEntry {
    Component* component;
    void* typed;  // the component as the queried type
  };
  using TypedCast = void* (*)(Component*);
  template <class T>
  static void* CastTo(Component* c) {
    return dynamic_cast<T*>(c);
  }
  struct TypedIndex {
    TypedCast cast;
    std::vector<TypedEntry> entries;
  };
  // The lists a concrete component class belongs to, of the first `checked` lists.
  struct TypedMembership {
    std::vector<uint32_t> lists;
    size_t checked = 0;
  };
  template <class T>
  const std::vector<TypedEntry>& TypedEntriesOf() const {
    return TypedEntries(std::type_index(typeid(T)), &CastTo<T>);
  }
  const std::vector<TypedEntry>& TypedEntries(std::type_index type, TypedCast cast) const;
  const TypedMembership& MembershipOf(Component* c) const;
  void AddToTypedLists(Component* c);
  void RemoveFromTypedLists(Component* c);
  friend class GameObject;
  friend class Component;
  friend class Transform;

  /// Asserts that a pointer handed to an engine call is a live object of this world (null is
  /// fine: the calls treat it as nothing); false sends the call to its safe value.
  bool CheckHandle(const Object* o) const;
  bool CheckScene(const Scene* s) const;
  void CheckSystemAdded() const;

  void RunStarts();
  void RunFixedSteps();
  void RunPass(void (Component::*fn)(), uint8_t pass);
  /// Brings the component's entry of `passFlags_` in line with its state; called wherever a
  /// state the passes test changes.
  void RefreshPasses(Component* c);
  void ProcessDestroys();
  void ProcessTimedDestroys();
  void CompactComponents();
  void SortSystems();

  void RegisterComponent(Component* c);
  void UnregisterComponent(Component* c);
  /// A new look-up stamp for `go` and everything under it.
  void TouchTree(GameObject* go);
  void OnComponentAttached(Component* c);
  void SetComponentEnabled(Component* c, bool on);
  void UpdateActiveInHierarchy(GameObject* go);
  void ApplyLifecycle(Component* c);
  void DisableComponent(Component* c);
  void DestroyObjectNow(GameObject* go);
  void DestroyComponentNow(Component* c);
  void QueueStart(Component* c);
  void AddRoot(Scene* s, GameObject* go);
  void RemoveRoot(GameObject* go);
  GameObject* CloneTree(const GameObject& src, Transform* parent, Scene* scene, CloneMap& map);
  GameObject* CloneUnder(const GameObject& original, Transform* parent, CloneMap& map);
  /// Instantiate, placed at `position` and `rotation` where they are given.
  GameObject* InstantiatePlaced(const GameObject& original, Transform* parent, const Vector3* position,
                                const Quaternion* rotation);

  WorldSettings settings_;
  TimeState time_;
  std::unique_ptr<IClock> clock_;
  double lastClock_ = 0;
  bool firstFrame_ = true;
  double fixedAccumulator_ = 0;
  Rng random_;
  std::unique_ptr<Scheduler> scheduler_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  size_t objectCount_ = 0;
  uint64_t hierarchyVersion_ = 1;
  std::vector<Component*> components_;  // creation order; null after removal until compaction
  // Beside components_: the passes that would call each one now (its object active, it enabled
  // and started, the callback not the default), so a pass reads only what it calls.
  std::vector<uint8_t> passFlags_;
  bool componentsDirty_ = false;
  std::vector<Ref<Component>> pendingStart_;
  std::vector<ObjectId> pendingDestroy_;
  std::vector<std::pair<double, ObjectId>> timedDestroy_;
  int wakeSuspended_ = 0;
  bool quitRequested_ = false;
  bool destroying_ = false;

  std::vector<std::unique_ptr<Scene>> scenes_;
  std::unique_ptr<Scene> persistent_;
  Scene* activeScene_ = nullptr;
  Scene* persistentScene_ = nullptr;
  int nextSceneHandle_ = 1;

  std::vector<std::unique_ptr<WorldSystem>> systems_;
  std::vector<WorldSystem*> orderedSystems_;
  // A hook may add a system (one made on first use): a walk goes over the list as it was when
  // it began, so a list replaced meanwhile is kept until no walk is left.
  template <class Hook>
  void ForEachSystem(Hook&& hook);
  int systemWalks_ = 0;
  std::vector<std::vector<WorldSystem*>> retiredSystemLists_;
  std::unordered_map<std::type_index, WorldSystem*> systemsByType_;
  mutable std::vector<TypedIndex> typedLists_;
  mutable std::unordered_map<std::type_index, size_t> typedListIndex_;
  mutable std::unordered_map<std::type_index, TypedMembership> typedMembership_;
  ServiceRegistry* services_ = nullptr;
};

/// Shortcuts on the current world.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
void Destroy(Object* o);
void Destroy(Object* o, float delay);
void DestroyImmediate(Object* o);
void DontDestroyOnLoad(GameObject* go);
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  auto* w = World::Current();
  return w ? w->FindObjectsOfType<T>(includeInactive) : std::vector<T*>{};
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  auto* w = World::Current();
  return w ? w->FindObjectOfType<T>(includeInactive) : nullptr;
}

}  // namespace Engine
