#pragma once
// Progress of one scene load, unload or asset clean-up. Shared by the caller and the scene
// manager; read it from routines and tasks (`co_await op->Wait()`), or listen for completion.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/routines/Waits.h"

namespace Engine {

class Scene;

class AsyncOperation {
 public:
  /// 0 to 0.9 while a scene is read and built, 0.9 while its activation is held, then 1.
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  /// Ended without doing its work (missing scene, unreadable file); `error()` says why.
  bool failed() const { return failed_; }
  /// First error met (also for a scene that loaded with bad fields); empty when none.
  const std::string& error() const { return error_; }
  /// While false a finished load waits at 0.9 and every later load waits behind it.
  bool allowSceneActivation = true;
  /// The scene loaded or unloaded; none once an unloaded scene is gone.
  Scene* scene() const { return scene_; }
  const std::string& sceneName() const { return sceneName_; }

  /// Called once when done (at once when it already is).
  void OnCompleted(std::function<void(AsyncOperation&)> f);
  /// A wait for routines and tasks.
  WaitUntil Wait() const;

  // Used by the scene manager.
  void SetProgress(float p) { progress_ = p; }
  void SetScene(Scene* s) { scene_ = s; }
  void SetSceneName(std::string n) { sceneName_ = std::move(n); }
  void Fail(std::string why);
  void NoteError(std::string why) {
    if (error_.empty()) error_ = std::move(why);
  }
  void Finish();

 private:
  float progress_ = 0;
  bool done_ = false;
  bool failed_ = false;
  std::string error_;
  std::string sceneName_;
  Scene* scene_ = nullptr;
  std::vector<std::function<void(AsyncOperation&)>> completed_;
};

}  // namespace Engine
