#pragma once
// Small scene components: the ground kind for footsteps, the editor's frame-rate tuning aid, and
// the pause menu's restart and next-stage changes.
#include <functional>
#include <memory>

#include "engine/assets/DataAsset.h"
#include "engine/core/Multicast.h"
#include "engine/scene/Component.h"
#include "engine/serialization/EnumNames.h"
#include "game/core/Singleton.h"
#include "game/core/scenes/SceneEvent.h"

namespace Core {

enum class SurfaceType { Default = 0, Sand = 100, Metal = 300, Water = 600 };
ENGINE_ENUM_NAMES(SurfaceType, {"Default", 0}, {"Sand", 100}, {"Metal", 300}, {"Water", 600})

class Surface : public Engine::Component {
 public:
  ::Core::SurfaceType _surfaceType = ::Core::SurfaceType::Default;
  ::Core::SurfaceType GetSurfaceType() const { return _surfaceType; }
  /// The same read under the footstep code's name (it shadows the enum inside this class).
  ::Core::SurfaceType SurfaceType() const { return _surfaceType; }
  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(Surface)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

/// Tuning aid of the editor; a built game has no editor, so it does nothing.
class TimeController : public Engine::Component {
 public:
  int frameRate = 60;
  void VisitFields(Engine::FieldVisitor& v) override;
  ENGINE_CLONEABLE(TimeController)

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

class SceneChanger : public Singleton<SceneChanger> {
 public:
  /// The stage asset of the last stage played; set by the stage runner when it goes.
  std::shared_ptr<Engine::DataAsset> LastStageSO;
  SceneEvent onSceneLoaded;
  void VisitFields(Engine::FieldVisitor& v) override {
    Singleton::VisitFields(v);
    v.Field("onSceneLoaded", onSceneLoaded);
  }

  // The level end, the current and the next stage come from the world's stage runner
  // (`IStageRunner`).
  void ReloadScene();
  void LoadPreviousScene();
  void LoadNextScene();

  void OnEnable() override;
  void OnDisable() override;
  ENGINE_CLONEABLE(SceneChanger)

 private:
  void Complete(std::shared_ptr<Engine::DataAsset> stage, bool restart, bool won);
};

}  // namespace Core
