#pragma once
// The blinking and corpse controllers as the stage reaches them through its world's registry.
namespace Core {

class BlinkingController;
class BodiesController;

class IBlinkingService {
 public:
  virtual ~IBlinkingService() = default;
  virtual BlinkingController& Blinking() = 0;
};

class IBodiesService {
 public:
  virtual ~IBodiesService() = default;
  virtual BodiesController& Bodies() = 0;
};

}  // namespace Core
