/*
 * Turns a vertex and a fragment source into one linked GL program, with 0 standing for failure at
 * both levels. A stage or link that fails is logged with the driver's own message and its object
 * deleted, so a caller that gets 0 has nothing to free.
 */
#include "engine/render/detail/GlShader.h"

#include "engine/core/Log.h"

namespace Engine::detail {
namespace {

GLuint CompileShader(GLenum type, const std::string& source, const std::string& name) {
  GLuint s = glCreateShader(type);
  const char* p = source.c_str();
  glShaderSource(s, 1, &p, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error("Shader \"{}\": {} stage does not compile: {}", name, type == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

GLuint BuildProgram(const std::string& name, const std::string& vertex, const std::string& fragment) {
  // Both stages compile even when the first fails, so one run reports every broken stage.
  GLuint v = CompileShader(GL_VERTEX_SHADER, vertex, name), f = CompileShader(GL_FRAGMENT_SHADER, fragment, name);
  if (!v || !f) {
    if (v) glDeleteShader(v);
    if (f) glDeleteShader(f);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  // GL only marks an attached shader for deletion and frees it together with the program, so the
  // linked program and the failed-link path below need no shader cleanup.
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    Log::Error("Shader \"{}\" does not link: {}", name, log);
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

}  // namespace Engine::detail
