#pragma once
// A pool key: a data asset naming the template that instances are copied from.
#include <string>

#include "engine/assets/DataAsset.h"

namespace Engine {
class GameObject;
}

namespace Core {

class IPoolable {
 public:
  virtual ~IPoolable() = default;
  virtual Engine::GameObject* PoolableGameObject() = 0;
  virtual bool Allowed() const = 0;
  virtual std::string name() const = 0;
  /// The key's instances are characters: the stage wipe destroys their pool.
  virtual bool HoldsCharacters() const { return false; }
};

/// A component that can be killed at once, so disabling every pool leaves nothing half alive
/// (a pooled unit).
class IQuickKillable {
 public:
  virtual ~IQuickKillable() = default;
  virtual void QuickKill() = 0;
};

class PoolableSO : public Engine::DataAsset, public IPoolable {
 public:
  std::string name() const override { return Engine::DataAsset::name(); }
};

}  // namespace Core
