/*
 * Starts a virtual X server as a child process, waits for its socket, and points the environment
 * at it until the object is destroyed. A separate helper runs a function in a forked child and
 * returns its exit code.
 */
#include "engine/testing/Xvfb.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fmt/format.h>

namespace Engine::Testing {

XvfbDisplay::XvfbDisplay(int width, int height) {
  if (access("/usr/bin/Xvfb", X_OK) != 0) return;
  if (const char* d = std::getenv("DISPLAY")) hadDisplay_ = true, oldDisplay_ = d;
  if (const char* v = std::getenv("SDL_VIDEODRIVER")) hadDriver_ = true, oldDriver_ = v;
  // A display number unlikely to clash with parallel test runs.
  for (int attempt = 0; attempt < 20 && !ok_; ++attempt) {
    // Gives numbers from 100 to 899. Process 1234 tries 738 first (8638 % 800 = 638), then 751.
    int n = 100 + static_cast<int>((getpid() * 7 + attempt * 13) % 800);
    std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
    struct stat st;
    // A lock file means the number is taken, so the next attempt moves on.
    if (stat(lock.c_str(), &st) == 0) continue;
    std::string disp = fmt::format(":{}", n);
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    pid_ = fork();
    if (pid_ == 0) {
      int devnull = open("/dev/null", 1);
      if (devnull >= 0) dup2(devnull, 1), dup2(devnull, 2);
      execl("/usr/bin/Xvfb", "Xvfb", disp.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp", "-noreset",
            static_cast<char*>(nullptr));
      // Reached only if `execl` fails; it ends the child without running the parent's exit
      // handlers.
      _exit(127);
    }
    if (pid_ < 0) return;
    std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
    // Polls for the socket up to 100 times, 50 ms apart, so a silent server costs about five
    // seconds per attempt.
    for (int i = 0; i < 100; ++i) {
      if (stat(sock.c_str(), &st) == 0) {
        ok_ = true;
        break;
      }
      int status = 0;
      // The server has already exited and is reaped here; clearing `pid_` keeps later code from
      // signalling a process id that may be reused.
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (ok_) display_ = disp;
    else if (pid_ > 0) kill(pid_, SIGTERM), waitpid(pid_, nullptr, 0), pid_ = -1;
  }
  if (ok_) {
    setenv("DISPLAY", display_.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  }
}

XvfbDisplay::~XvfbDisplay() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    // Waits after the signal so no zombie process is left behind.
    waitpid(pid_, nullptr, 0);
  }
  if (hadDisplay_) setenv("DISPLAY", oldDisplay_.c_str(), 1);
  else unsetenv("DISPLAY");
  if (hadDriver_) setenv("SDL_VIDEODRIVER", oldDriver_.c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");
}

}  // namespace Engine::Testing

namespace Engine::Testing {

int RunInChild(const std::function<int()>& body) {
  // Empties the stdio buffers before the fork, or both processes could print the same pending
  // text.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    int rc = body();
    // `_exit` does not flush stdio, so the child's output must be written out first.
    std::fflush(nullptr);
    _exit(rc);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  // Only the low 8 bits survive, so a body returning -1 yields 255; death by a signal yields -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace Engine::Testing
