#pragma once
// The game window with its OpenGL 3.3 context. Creating it puts an OpenGL device on the world's
// render pipeline; window events arrive through the SDL event pump (quit asks the world to quit,
// focus changes reach every component's OnApplicationFocus).
#include <memory>
#include <string>

namespace Engine {

class World;

enum class FullScreenMode { Windowed, FullScreenWindow, ExclusiveFullScreen };

struct WindowSettings {
  std::string title = "Brawler";
  int width = 1280;
  int height = 720;
  FullScreenMode mode = FullScreenMode::Windowed;
  bool vSync = true;
  /// Frames per second the loop is paced to; 0 or less runs unpaced (vertical sync may still wait).
  int targetFrameRate = 60;
  bool hidden = false;
};

class Window {
 public:
  /// Opens the window on `world`. Logs and returns none when there is no display or no OpenGL 3.3.
  [[nodiscard]] static std::unique_ptr<Window> Create(World& world, const WindowSettings& settings);
  ~Window();
  Window(const Window&) = delete;

  int width() const;
  int height() const;
  void SetTitle(const std::string& title);
  void SetMode(FullScreenMode mode);
  FullScreenMode mode() const { return settings_.mode; }
  void SetVSync(bool on);
  bool vSync() const { return settings_.vSync; }
  void SetTargetFrameRate(int fps) { settings_.targetFrameRate = fps; }
  int targetFrameRate() const { return settings_.targetFrameRate; }
  /// Shows or hides the mouse cursor over the window.
  static void SetCursorVisible(bool visible);

  /// Shows the frame just rendered, then sleeps what is left of the frame's time budget.
  void Present();

 private:
  Window(World& world, WindowSettings settings);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  World& world_;
  WindowSettings settings_;
};

}  // namespace Engine
