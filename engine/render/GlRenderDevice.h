#pragma once
// OpenGL 3.3 core device. Needs a current GL context (made by Engine::Window).
#include <memory>

#include "engine/render/RenderDevice.h"

namespace Engine {

/// None when GLEW cannot start on the current context.
[[nodiscard]] std::unique_ptr<RenderDevice> CreateGlRenderDevice();

}  // namespace Engine
