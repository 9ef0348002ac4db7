/*
 * Keeps one ScreenState and hands the whole of it to the attached target after each accepted
 * change. Sizes and refresh ratios that are not positive are refused with a log line, while
 * vertical sync and queued frames are clamped. With no target the values are just kept.
 */
#include "engine/settings/ScreenSettings.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace Engine {

ScreenSettings::ScreenSettings() : resolutions_{{1920, 1080, 60}, {1280, 720, 60}} {}

void ScreenSettings::SetResolutions(std::vector<Resolution> list) {
  list.erase(std::remove_if(list.begin(), list.end(), [](const Resolution& r) { return r.width <= 0 || r.height <= 0; }),
             list.end());
  // Checked after the filtering, so a list of only bad entries also leaves the previous one in
  // place.
  if (list.empty()) {
    Log::Error("Screen settings: empty resolution list ignored");
    return;
  }
  resolutions_ = std::move(list);
}

void ScreenSettings::SetResolution(int width, int height, FullScreenMode mode, int num, int den) {
  if (width <= 0 || height <= 0 || num <= 0 || den <= 0) {
    Log::Error("Screen settings: bad resolution {}x{} @ {}/{}", width, height, num, den);
    return;
  }
  // Whole Hz, rounded down: 60000/1001 is stored as 59, while the exact ratio stays in the two
  // fields below.
  state_.resolution = {width, height, num / den};
  state_.mode = mode;
  state_.refreshNumerator = num;
  state_.refreshDenominator = den;
  Push();
}

void ScreenSettings::SetResolution(const Resolution& r, FullScreenMode mode) {
  SetResolution(r.width, r.height, mode, r.refreshRate, 1);
}

void ScreenSettings::SetVSyncCount(int count) {
  state_.vSyncCount = std::clamp(count, 0, 4);
  Push();
}
void ScreenSettings::SetMaxQueuedFrames(int frames) {
  state_.maxQueuedFrames = std::clamp(frames, 1, 10);
  Push();
}
void ScreenSettings::SetTargetFrameRate(int fps) {
  state_.targetFrameRate = fps;
  Push();
}

void ScreenSettings::SetTarget(ScreenTarget* target) {
  target_ = target;
  // Brings a target attached late up to date with earlier changes.
  Push();
}

void ScreenSettings::Push() {
  if (target_) target_->ApplyScreen(state_);
}

void WindowScreenTarget::ApplyScreen(const ScreenState& s) {
  window_.SetMode(s.mode);
  window_.SetVSync(s.vSyncCount > 0);
  window_.SetTargetFrameRate(s.targetFrameRate);
}

}  // namespace Engine
