#pragma once
// Start-up: the stored binding overrides go onto the world's shared action asset.
#include <string>

#include "engine/scene/Component.h"
#include "engine/serialization/FieldVisitor.h"

namespace UI {

class BindingInit : public Engine::Component {
 public:
  ENGINE_CLONEABLE(BindingInit)
  /// Scene value; read by no operation.
  std::string provider;
  std::string inputActions = "input/PlayerControls.json";

  /// Applies the stored overrides to `inputActions` and tells the input manager's listeners.
  void Init();
  void VisitFields(Engine::FieldVisitor& v) override;
  void Start() override { Init(); }

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};

/// The older path: the same override text kept in the preferences under "rebinds", read when
/// enabled and written when disabled.
class RebindSaveLoad : public Engine::Component {
 public:
  ENGINE_CLONEABLE(RebindSaveLoad)
  static constexpr const char* kPreferenceKey = "rebinds";
  std::string actions = "input/PlayerControls.json";

  void VisitFields(Engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 protected:
  bool WantsFrameCallbacks() const override { return false; }

 private:
  /// The text read at enable could not be loaded: it is written over only once the
  /// overrides changed.
  bool unreadable_ = false;
  std::string loadedAs_;
};

}  // namespace UI
