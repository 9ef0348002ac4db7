#pragma once
// Starts a private X server (Xvfb) for tests and benchmarks that need a real OpenGL window on
// Mesa's software renderer. Stops it when destroyed.
#include <string>
#include <sys/types.h>

namespace Engine::Testing {

class XvfbDisplay {
 public:
  /// Starts Xvfb on a free display number and points DISPLAY (and SDL) at it.
  XvfbDisplay(int width = 1280, int height = 720);
  ~XvfbDisplay();
  XvfbDisplay(const XvfbDisplay&) = delete;
  /// False when Xvfb is not installed or did not come up (callers skip).
  bool ok() const { return ok_; }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
  std::string display_;
  std::string oldDisplay_, oldDriver_;
  bool hadDisplay_ = false, hadDriver_ = false;
};

}  // namespace Engine::Testing

#include <functional>

namespace Engine::Testing {

/// Runs `body` in a forked child and returns its result (-1 when it crashed). The child leaves
/// with _exit, so driver libraries loaded there (Mesa, D-Bus) never reach the leak checker of
/// the test process.
int RunInChild(const std::function<int()>& body);

}  // namespace Engine::Testing
