#pragma once
// Shader compile and link shared by the OpenGL device and its effects pass, so both report
// failures the same way.
#include <GL/glew.h>

#include <string>

namespace Engine::detail {

/// Compiles both stages of shader `name` and links them; 0 (logged) when a stage does not
/// compile or the program does not link.
GLuint BuildProgram(const std::string& name, const std::string& vertex, const std::string& fragment);

}  // namespace Engine::detail
