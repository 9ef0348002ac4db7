#pragma once
// The blinking and corpse controllers as the stage reaches them through its world's registry: the
// game manager's while a stage runs, else the effects' (worlds without a stage).
namespace Core {

class BlinkingController;
class BodiesController;

class IBlinkingService {
 public:
  virtual ~IBlinkingService() = default;
  /// None while the provider has no controller yet.
  virtual BlinkingController* StageBlinking() = 0;
};

class IBodiesService {
 public:
  virtual ~IBodiesService() = default;
  virtual BodiesController* StageBodies() = 0;
};

}  // namespace Core
