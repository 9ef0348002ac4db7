#pragma once
// The stage camera's lock as a combo grab uses it: the camera stops following while heroes hold
// one enemy together. The camera manager provides it in its world's service registry.
namespace Core {

class ICameraLock {
 public:
  virtual ~ICameraLock() = default;
  virtual void SetLockCamera(bool locked) = 0;
  virtual bool LockCamera() const = 0;
};

}  // namespace Core
