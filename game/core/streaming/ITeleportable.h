#pragma once
// Something on an object that can put the object elsewhere at once.
#include "engine/math/Vector3.h"

namespace Core {

/// A component that puts its object elsewhere at once (a unit: through its movement, vertical
/// speed not kept), as a late animator controller moves an off-view character just outside.
class ITeleportable {
 public:
  virtual ~ITeleportable() = default;
  virtual void TeleportNow(Engine::Vector3 position) = 0;
};

}  // namespace Core
