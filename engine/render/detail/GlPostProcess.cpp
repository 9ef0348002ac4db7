/*
 * Runs full-screen effects over a finished frame. The constructor builds the program, looks up its
 * uniforms and creates a texture and a vertex array; Apply copies the framebuffer into that
 * texture and draws it back through the fragment shader. Construction, Apply and destruction all
 * issue GL calls, so the context that owns these objects must be current, with GLEW's functions
 * loaded. If the program cannot be built, ok() returns false and Apply does nothing.
 */
#include "engine/render/detail/GlPostProcess.h"

#include <GL/glew.h>

#include <string>

#include "engine/core/Log.h"

namespace Engine::detail {
namespace {

// One triangle covers the screen; the effects run in the order a tube would show them: glass
// bulge and big pixels move where the frame is read, tape fringes split the channels, the
// colour adjustments grade, scan lines and phosphor stripes darken, grain goes on top.
const char* kVertex = R"(#version 330 core
out vec2 vUV;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
  vUV = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D _Screen;
uniform vec2 _ScreenSize;
uniform float _Time;
uniform int _ColorOn;
uniform float _Exposure;
uniform float _Contrast;
uniform float _HueShift;
uniform float _Saturation;
uniform vec4 _Filter;
uniform float _Grain;
uniform int _LowRes;
uniform float _PixelSize;
uniform int _Tape;
uniform int _Phosphor;
uniform int _ScanLines;
uniform int _Warp;
out vec4 fragColor;

vec3 Hue(vec3 c, float degrees) {
  // Rotation about the grey axis.
  float a = radians(degrees);
  vec3 k = vec3(0.57735);
  float cs = cos(a);
  return c * cs + cross(k, c) * sin(a) + k * dot(k, c) * (1.0 - cs);
}

void main() {
  vec2 uv = vUV;
  if (_Warp == 1) {
    vec2 c = uv * 2.0 - 1.0;
    c *= 1.0 + 0.06 * dot(c.yx, c.yx);
    uv = c * 0.5 + 0.5;
    if (any(lessThan(uv, vec2(0.0))) || any(greaterThan(uv, vec2(1.0)))) {
      fragColor = vec4(0.0, 0.0, 0.0, 1.0);
      return;
    }
  }
  if (_LowRes == 1) {
    vec2 cells = _ScreenSize / max(_PixelSize, 1.0);
    uv = (floor(uv * cells) + 0.5) / cells;
  }
  vec3 col;
  if (_Tape == 1) {
    float shift = (1.5 + sin(uv.y * 40.0 + _Time * 3.0)) / _ScreenSize.x;
    col = vec3(texture(_Screen, uv + vec2(shift, 0.0)).r, texture(_Screen, uv).g,
               texture(_Screen, uv - vec2(shift, 0.0)).b);
  } else {
    col = texture(_Screen, uv).rgb;
  }
  if (_ColorOn == 1) {
    col *= exp2(_Exposure);
    col = (col - 0.5) * (1.0 + _Contrast / 100.0) + 0.5;
    col = Hue(col, _HueShift);
    col *= _Filter.rgb;
    float luma = dot(col, vec3(0.2126, 0.7152, 0.0722));
    col = mix(vec3(luma), col, 1.0 + _Saturation / 100.0);
  }
  if (_ScanLines == 1) col *= 0.8 + 0.2 * step(1.0, mod(gl_FragCoord.y, 2.0));
  if (_Phosphor == 1) {
    int m = int(mod(gl_FragCoord.x, 3.0));
    col *= m == 0 ? vec3(1.0, 0.75, 0.75) : (m == 1 ? vec3(0.75, 1.0, 0.75) : vec3(0.75, 0.75, 1.0));
  }
  if (_Grain > 0.0) {
    float n = fract(sin(dot(gl_FragCoord.xy + fract(_Time) * 97.0, vec2(12.9898, 78.233))) * 43758.5453);
    col += (n - 0.5) * _Grain * 0.25;
  }
  fragColor = vec4(clamp(col, 0.0, 1.0), 1.0);
}
)";

// Returns a shader the caller must delete, or 0 after logging the driver's message.
GLuint CompileStage(GLenum type, const char* src) {
  GLuint s = glCreateShader(type);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    Log::Error("Shader \"PostProcess\": {} stage does not compile: {}", type == GL_VERTEX_SHADER ? "vertex" : "fragment", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

// Locations start at -1, which glUniform calls silently ignore. texW and texH record the size the
// texture was last allocated with; starting at 0 they force an allocation on the first Apply,
// which refuses sizes of 0 or less.
struct GlPostProcess::Impl {
  GLuint program = 0, texture = 0, vao = 0;
  int texW = 0, texH = 0;
  GLint screen = -1, screenSize = -1, time = -1, colorOn = -1, exposure = -1, contrast = -1, hueShift = -1,
        saturation = -1, filter = -1, grain = -1, lowRes = -1, pixelSize = -1, tape = -1, phosphor = -1,
        scanLines = -1, warp = -1;
};

GlPostProcess::GlPostProcess() : impl_(std::make_unique<Impl>()) {
  // Both stages are compiled even if the first fails, so one run logs the errors of both.
  GLuint v = CompileStage(GL_VERTEX_SHADER, kVertex), f = CompileStage(GL_FRAGMENT_SHADER, kFragment);
  if (v && f) {
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (ok) {
      impl_->program = p;
    } else {
      char log[2048] = {};
      glGetProgramInfoLog(p, sizeof log, nullptr, log);
      Log::Error("Shader \"PostProcess\" does not link: {}", log);
      glDeleteProgram(p);
    }
  }
  // A linked program no longer needs its stages. GL only marks them while they are attached and
  // frees them when the program goes.
  if (v) glDeleteShader(v);
  if (f) glDeleteShader(f);
  // Without a program the texture and vertex array are not created and their names stay 0, which
  // the destructor checks.
  if (!impl_->program) return;
  auto& i = *impl_;
  // The names must match the uniforms declared in kFragment; a misspelt one yields -1, and its
  // setting then has no effect without any error.
  auto at = [&](const char* n) { return glGetUniformLocation(i.program, n); };
  i.screen = at("_Screen"), i.screenSize = at("_ScreenSize"), i.time = at("_Time"), i.colorOn = at("_ColorOn");
  i.exposure = at("_Exposure"), i.contrast = at("_Contrast"), i.hueShift = at("_HueShift");
  i.saturation = at("_Saturation"), i.filter = at("_Filter"), i.grain = at("_Grain"), i.lowRes = at("_LowRes");
  i.pixelSize = at("_PixelSize"), i.tape = at("_Tape"), i.phosphor = at("_Phosphor");
  i.scanLines = at("_ScanLines"), i.warp = at("_Warp");
  glGenTextures(1, &i.texture);
  glGenVertexArrays(1, &i.vao);
}

GlPostProcess::~GlPostProcess() {
  if (impl_->program) glDeleteProgram(impl_->program);
  if (impl_->texture) glDeleteTextures(1, &impl_->texture);
  if (impl_->vao) glDeleteVertexArrays(1, &impl_->vao);
}

bool GlPostProcess::ok() const { return impl_->program != 0; }

// Works on the framebuffer bound at the time of the call, reading and drawing the area from (0, 0)
// to width x height. Of the GL state it touches, only the vertex array binding is put back; the
// viewport, the disabled tests and blending, the masks, the program and the texture on unit 0 stay
// as set here.
void GlPostProcess::Apply(const VolumeProfile& profile, float time, int width, int height) {
  auto& i = *impl_;
  if (!i.program || width <= 0 || height <= 0) return;
  GLint vao = 0;
  glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, i.texture);
  // Storage is allocated again only when the size changes; otherwise the copy below reuses it.
  if (i.texW != width || i.texH != height) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The tape shift can read past the left and right edges; clamping repeats the edge pixel there
    // instead of wrapping to the other side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    i.texW = width, i.texH = height;
  }
  // The copy must come before the draw, because the shader reads the old frame while the new one
  // is written over it.
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, width, height);

  glViewport(0, 0, width, height);
  // Scissor, depth, stencil, blending or a colour mask left over from earlier draws would keep
  // parts of the old frame or mix it in.
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_STENCIL_TEST);
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // The depth mask stays off afterwards, and a depth clear has no effect until it is turned on
  // again.
  glDepthMask(GL_FALSE);
  glUseProgram(i.program);
  // Texture unit 0, the one made active above.
  glUniform1i(i.screen, 0);
  glUniform2f(i.screenSize, static_cast<float>(width), static_cast<float>(height));
  glUniform1f(i.time, time);
  const bool color = profile.colorAdjustments.has_value();
  // Without colour adjustments the defaults are still uploaded, but _ColorOn at 0 makes the shader
  // skip them.
  const ColorAdjustments ca = profile.colorAdjustments.value_or(ColorAdjustments{});
  glUniform1i(i.colorOn, color ? 1 : 0);
  glUniform1f(i.exposure, ca.postExposure);
  glUniform1f(i.contrast, ca.contrast);
  glUniform1f(i.hueShift, ca.hueShift);
  glUniform1f(i.saturation, ca.saturation);
  glUniform4f(i.filter, ca.colorFilter.r, ca.colorFilter.g, ca.colorFilter.b, ca.colorFilter.a);
  // Missing or inactive grain is sent as 0, which skips the grain step.
  glUniform1f(i.grain, profile.filmGrain && profile.filmGrain->active ? profile.filmGrain->intensity : 0.f);
  const RetroEffects& r = profile.retro;
  glUniform1i(i.lowRes, r.lowResolution ? 1 : 0);
  glUniform1f(i.pixelSize, r.pixelSize);
  glUniform1i(i.tape, r.tape ? 1 : 0);
  glUniform1i(i.phosphor, r.phosphor ? 1 : 0);
  glUniform1i(i.scanLines, r.scanLines ? 1 : 0);
  glUniform1i(i.warp, r.warp ? 1 : 0);
  // The core profile refuses to draw without a vertex array bound, even though this one has no
  // attributes.
  glBindVertexArray(i.vao);
  // The vertex shader derives positions from gl_VertexID: 0, 1 and 2 give (-1, -1), (3, -1) and
  // (-1, 3), a triangle that covers the whole screen, with vUV running from 0 to 1 across the
  // visible part.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(static_cast<GLuint>(vao));
}

}  // namespace Engine::detail
