#pragma once
// Base of every manager: one live instance per type, reached through Instance(). A missing
// manager is expected in the scene "Managers", loaded additively on the first such request
// of a run; types that also derive from CanCreateSingletonInstanceAtGetAttribute are made on
// the spot instead. The first singleton of a scene to wake initialises every singleton of
// the loaded scenes (SingletonsManager), so managers may use each other from Awake.
#include <functional>
#include <mutex>
#include <string>
#include <type_traits>

#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/World.h"
#include "engine/serialization/FieldVisitor.h"

namespace Core {

/// Loads a scene additively in place of the world's scene manager: a sandbox or a test that
/// brings its own managers provides it, and the load of "Managers" goes there.
class IAdditiveSceneLoader {
 public:
  virtual ~IAdditiveSceneLoader() = default;
  virtual void LoadAdditive(const std::string& sceneName) = 0;
};

/// Marker: derive from it to have Instance() create the manager when it is missing.
struct CanCreateSingletonInstanceAtGetAttribute {};

class BaseSingleton : public Engine::Component {
 public:
  /// Keep the manager across scene loads; set by the subclass before the base wake-up step.
  bool _DontDestroyOnLoad = false;
  bool initialized = false;

  /// The scene value of `_DontDestroyOnLoad`; subclasses call this first.
  void VisitFields(Engine::FieldVisitor& v) override {
    Component::VisitFields(v);
    v.Field("_DontDestroyOnLoad", _DontDestroyOnLoad);
  }

  /// Whether the current world has started its "Managers" load.
  static bool ManagersLoaded();
  static bool IsQuitting() { return _isQuitting; }
  /// Starts the load of the scene "Managers" once per world and logs "Load Managers".
  static void AssureManagersLoaded();

  /// Forgets the per-run flags: a new run in the same process (tests, a restarted world).
  static void ResetRunState();

  /// The typed initialisation step; false for components without a Singleton<T> base.
  virtual bool InitInit() { return false; }

  void OnApplicationQuit() override;

 protected:
  static bool _isQuitting;
};

class SingletonsManager {
 public:
  /// Runs InitInit of every singleton of the loaded scenes, inactive ones included, at most
  /// once per frame and scene of `obj`.
  static void TrySetAllSingletons(Engine::GameObject* obj);
  struct FrameMark {
    long long frame = -1;
    std::string scene;
  };
};

template <class T_TypeOfInheritingClass>
class Singleton : public BaseSingleton {
  using T = T_TypeOfInheritingClass;

 public:
  /// The live instance, or none (see the class comment for what a miss does).
  static T* Instance() {
    if (_isQuitting) return nullptr;
    if (T* live = _instance.Get()) return live;
    std::lock_guard<std::recursive_mutex> lock(instanceLock);
    AssureManagersLoaded();
    if (T* live = _instance.Get()) return live;
    if constexpr (std::is_base_of_v<CanCreateSingletonInstanceAtGetAttribute, T>) {
      auto* world = Engine::World::Current();
      if (!world) return nullptr;
      Engine::GameObject* go = world->CreateGameObject("Singleton_" + Engine::ClassRegistry::NameOf<T>());
      T* made = go->AddComponent<T>();
      // The component woke while attached and made itself the instance; a wake suspended by
      // the caller still gets a usable instance.
      if (!_instance.Get()) made->InitInit();
      return _instance.Get();
    }
    return nullptr;
  }
  static bool HasInstance() { return _instance.Get() != nullptr; }

  bool InitInit() override {
    CreateInstance();
    if (IsDestroyRequested()) return true;
    if (_DontDestroyOnLoad && gameObject()) {
      transform()->SetParent(nullptr);
      world()->DontDestroyOnLoad(gameObject());
    }
    initialized = true;
    return true;
  }

  void CreateInstance() {
    std::lock_guard<std::recursive_mutex> lock(instanceLock);
    if (IsDestroyRequested()) return;
    auto* scene = gameObject() ? gameObject()->scene() : nullptr;
    if (scene && !scene->isLoaded()) {
      DestroySelf();
      return;
    }
    T* live = _instance.Get();
    if (live && !live->IsDestroyRequested()) {
      if (live == this) return;
      Engine::Log::WarningOn(live->gameObject(), "Singleton already exists at {}! So destroying script on {} of type {}",
                             live->gameObject()->name(), gameObject()->name(), Engine::ClassRegistry::NameOf<T>());
      // The existing instance stays; the newcomer's component goes (its object stays).
      world()->Destroy(this);
      return;
    }
    _instance = static_cast<T*>(this);
  }

  void DestroySelf() {
    if (gameObject()) world()->Destroy(gameObject());
  }
  void DestroyImmediate() {
    if (gameObject()) world()->DestroyImmediate(gameObject());
  }

  /// The wake-up step. Subclasses set their flags, then call this.
  void Awake() override {
    if (initialized) return;
    SingletonsManager::TrySetAllSingletons(gameObject());
    if (!initialized) InitInit();
  }
  /// The destroy step.
  void OnDestroy() override {
    if (_instance.Get() == this) _instance.Reset();
  }

 private:
  static inline Engine::Ref<T> _instance;  // one per run
  static inline std::recursive_mutex instanceLock;
};

}  // namespace Core
