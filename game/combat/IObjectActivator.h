#pragma once
// A character's object activator as attack modules use it: groups of child objects keyed by a
// data asset, shown or hidden together. The activator component implements it among the
// unit's children.
#include <memory>

namespace Engine {
class DataAsset;
}

namespace Core {

class IObjectActivator {
 public:
  virtual ~IObjectActivator() = default;
  /// Shows or hides the group of `key`, now or at the end of the frame.
  virtual void SetActive(const std::shared_ptr<Engine::DataAsset>& key, bool active, bool waitForEndOfFrame) = 0;
};

}  // namespace Core
