#pragma once
// Switches its object off on the phone build when its list names the phone.
#include <vector>

#include "engine/scene/Component.h"
#include "engine/serialization/EnumNames.h"
#include "engine/serialization/FieldVisitor.h"

class DisableIfPlatform : public Engine::Component {
 public:
  ENGINE_CLONEABLE(DisableIfPlatform)
  enum class PlatformType { PC = 0, Xbox = 1, Switch = 2, PlayStation = 3, Editor = 4, Mobile = 5, Android = 6, iOS = 7 };
  ENGINE_ENUM_NAMES_FRIEND(PlatformType, {"PC", 0}, {"Xbox", 1}, {"Switch", 2}, {"PlayStation", 3}, {"Editor", 4},
                           {"Mobile", 5}, {"Android", 6}, {"iOS", 7})

  std::vector<PlatformType> platforms;

  /// On the phone build: Disable for Mobile, and once more for Android.
  void OnEnable() override;
  /// Deactivates the object; a derived component may switch off only itself.
  virtual void Disable();
  void VisitFields(Engine::FieldVisitor& v) override;

 protected:
  bool WantsFrameCallbacks() const override { return false; }
};
