/*
 * Opens an SDL window with an OpenGL 3.3 core context, gives the world's render pipeline a GL
 * device and passes it the drawable size. Create works in order: SDL video, GL attributes, window,
 * context, device, event listener. The listener then turns SDL events into calls on the world and
 * pipeline, while Present swaps buffers and paces the loop. The destructor takes things down in
 * reverse, so the world has to outlive the window.
 */
#include "engine/platform/Window.h"

#include <SDL2/SDL.h>

#include <chrono>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/detail/SdlEventPump.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/GlRenderDevice.h"
#include "engine/scene/World.h"

namespace Engine {

struct Window::Impl {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  // Stays 0 until Create subscribes; pump ids start at 1, so 0 means there is nothing to remove.
  int listener = 0;
  std::chrono::steady_clock::time_point lastPresent = std::chrono::steady_clock::now();
};

Window::Window(World& world, WindowSettings settings)
    : impl_(std::make_unique<Impl>()), world_(world), settings_(std::move(settings)) {}

std::unique_ptr<Window> Window::Create(World& world, const WindowSettings& settings) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    Log::Error("Window: SDL video does not start: {}", SDL_GetError());
    return nullptr;
  }
  // SDL reads these attributes when it creates the window and context, so they have to be set
  // first. The GL device draws its masks into the stencil bits.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | (settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
  if (settings.mode == FullScreenMode::FullScreenWindow) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (settings.mode == FullScreenMode::ExclusiveFullScreen) flags |= SDL_WINDOW_FULLSCREEN;
  // From here the half-built window owns what was opened: an early return below destroys it, and
  // the destructor skips handles that are still null.
  std::unique_ptr<Window> w(new Window(world, settings));
  w->impl_->window = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      settings.width, settings.height, flags);
  if (!w->impl_->window) {
    Log::Error("Window: cannot open a window: {}", SDL_GetError());
    return nullptr;
  }
  w->impl_->context = SDL_GL_CreateContext(w->impl_->window);
  if (!w->impl_->context) {
    Log::Error("Window: no OpenGL 3.3 core context: {}", SDL_GetError());
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->impl_->window, w->impl_->context);
  // Setting the swap interval and loading GL functions both need a current context, so they follow
  // SDL_GL_MakeCurrent.
  w->SetVSync(settings.vSync);
  auto device = CreateGlRenderDevice();
  if (!device) return nullptr;
  auto& pipeline = RenderPipeline::Of(world);
  pipeline.SetDevice(std::move(device));
  pipeline.SetScreenSize(w->width(), w->height());

  Window* raw = w.get();
  // The raw pointer stays valid when the unique_ptr moves to the caller, and the destructor
  // removes the listener before the object goes.
  w->impl_->listener = SdlEventPump::Of(world).AddListener([raw](const SDL_Event& e) {
    if (e.type == SDL_QUIT) {
      raw->world_.RequestQuit();
    } else if (e.type == SDL_WINDOWEVENT) {
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST: raw->world_.NotifyApplicationFocus(false); break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: raw->world_.NotifyApplicationFocus(true); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED: RenderPipeline::Of(raw->world_).SetScreenSize(raw->width(), raw->height()); break;
        case SDL_WINDOWEVENT_CLOSE: raw->world_.RequestQuit(); break;
        default: break;
      }
    }
  });
  Log::Info("Window: {}x{} \"{}\"", w->width(), w->height(), settings.title);
  return w;
}

Window::~Window() {
  if (auto* p = world_.GetSystem<SdlEventPump>(); p && impl_->listener) p->RemoveListener(impl_->listener);
  // GL objects go with the device, which must die while the context is still current.
  if (auto* pipe = world_.GetSystem<RenderPipeline>()) pipe->SetDevice(nullptr);
  if (impl_->context) SDL_GL_DeleteContext(impl_->context);
  if (impl_->window) SDL_DestroyWindow(impl_->window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Counts drawable pixels rather than window units, which can differ on high-density displays.
int Window::width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(impl_->window, &w, &h);
  return h;
}

void Window::SetTitle(const std::string& title) {
  settings_.title = title;
  SDL_SetWindowTitle(impl_->window, title.c_str());
}

void Window::SetMode(FullScreenMode mode) {
  settings_.mode = mode;
  Uint32 f = mode == FullScreenMode::FullScreenWindow ? SDL_WINDOW_FULLSCREEN_DESKTOP
             : mode == FullScreenMode::ExclusiveFullScreen ? SDL_WINDOW_FULLSCREEN : 0;
  if (SDL_SetWindowFullscreen(impl_->window, f) != 0) Log::Warning("Window: mode change refused: {}", SDL_GetError());
  // Reads the size back from SDL, so the pipeline gets what SDL reports now, whether or not the
  // mode change went through.
  RenderPipeline::Of(world_).SetScreenSize(width(), height());
}

void Window::SetVSync(bool on) {
  settings_.vSync = on;
  // Adaptive sync first, plain sync when the driver has none.
  if (on && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
  if (!on) SDL_GL_SetSwapInterval(0);
}

void Window::SetCursorVisible(bool visible) {
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void Window::Present() {
  SDL_GL_SwapWindow(impl_->window);
  if (settings_.targetFrameRate > 0) {
    auto budget = std::chrono::duration<double>(1.0 / settings_.targetFrameRate);
    // At 60 frames per second the budget is about 16.7 ms: a frame that took 10 ms sleeps about
    // 6.7 ms, one that took 20 ms does not sleep. An on-time frame stores the planned time, not
    // the wake-up time, so small oversleeps do not add up.
    auto next = impl_->lastPresent + std::chrono::duration_cast<std::chrono::steady_clock::duration>(budget);
    auto now = std::chrono::steady_clock::now();
    if (next > now) std::this_thread::sleep_until(next);
    // Late frames do not try to catch up; the pace restarts from now.
    impl_->lastPresent = std::max(next, now);
  } else {
    impl_->lastPresent = std::chrono::steady_clock::now();
  }
}

}  // namespace Engine
