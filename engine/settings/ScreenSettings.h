#pragma once
// Screen settings: the offered resolutions, full-screen mode and refresh rate, vertical sync,
// queued frames and the target frame rate. They reach the window through a ScreenTarget when
// one is attached (headless runs keep the values without a window).
#include <vector>

#include "engine/platform/Window.h"

namespace Engine {

struct Resolution {
  int width = 1920;
  int height = 1080;
  int refreshRate = 60;  // Hz
  bool operator==(const Resolution&) const = default;
};

struct ScreenState {
  Resolution resolution;
  FullScreenMode mode = FullScreenMode::Windowed;
  int refreshNumerator = 60;
  int refreshDenominator = 1;
  int vSyncCount = 1;       // 0: off; n: wait for every n-th blank
  int maxQueuedFrames = 2;  // frames the driver may queue ahead
  int targetFrameRate = 60; // 0 or less: unpaced
};

/// Receives screen changes (implemented over the game window).
class ScreenTarget {
 public:
  virtual ~ScreenTarget() = default;
  virtual void ApplyScreen(const ScreenState& state) = 0;
};

class ScreenSettings {
 public:
  ScreenSettings();
  /// The resolutions the options offer, in order; never empty.
  const std::vector<Resolution>& Resolutions() const { return resolutions_; }
  void SetResolutions(std::vector<Resolution> list);

  void SetResolution(int width, int height, FullScreenMode mode, int refreshNumerator = 60, int refreshDenominator = 1);
  void SetResolution(const Resolution& r, FullScreenMode mode);
  void SetVSyncCount(int count);
  void SetMaxQueuedFrames(int frames);
  void SetTargetFrameRate(int fps);
  const ScreenState& State() const { return state_; }

  /// Attaches the window (none to detach); the current state is applied at once. The target
  /// must outlive its attachment.
  void SetTarget(ScreenTarget* target);

 private:
  void Push();
  std::vector<Resolution> resolutions_;
  ScreenState state_;
  ScreenTarget* target_ = nullptr;
};

/// Applies screen settings to the game window (mode, vertical sync, frame-rate pacing).
class WindowScreenTarget final : public ScreenTarget {
 public:
  explicit WindowScreenTarget(Window& window) : window_(window) {}
  void ApplyScreen(const ScreenState& state) override;

 private:
  Window& window_;
};

}  // namespace Engine
