/*
 * Draws the pipeline's items with OpenGL 3.3, caching compiled shader variants and uploaded
 * textures between frames. BeginFrame sets the frame's base state, SetViewport and
 * SetViewProjection set up a view, and Draw then picks a program, applies the material, sets the
 * render state and streams the geometry. EndFrame ages the caches. GL state persists between
 * calls, so Draw, Clear and ClearMask each set the write masks they depend on. Creation, use and
 * destruction all need the window's context to be current.
 */
#include "engine/render/GlRenderDevice.h"

#include <GL/glew.h>

#include <cstring>
#include <set>
#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/render/detail/GlPostProcess.h"
#include "engine/render/detail/GlShader.h"
#include "engine/render/SpriteGeometry.h"
#include "engine/assets/Texture.h"

namespace Engine {
namespace {

// Used when a material names no shader, its file is missing or it does not compile, and for masks.
const char* kBuiltinSource = R"(
#ifdef VERTEX
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixV;
uniform mat4 _MatrixP;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = _MatrixP * _MatrixV * _ObjectToWorld * vec4(aPos, 1.0);
}
#endif
#ifdef FRAGMENT
in vec2 vUV;
in vec4 vColor;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform int _MaskPass;
out vec4 fragColor;
void main() {
  vec4 c = texture(_MainTex, vUV);
  if (_MaskPass == 1) {
    if (c.a <= vColor.a) discard;
    fragColor = vec4(1.0);
    return;
  }
  fragColor = c * vColor * _Color;
}
#endif
)";

// A linked program with its uniform locations. A location of -1 means the shader lacks that
// uniform, and GL ignores writes to it. The last material and version tell ApplyMaterial which
// values the program still holds.
struct Program {
  GLuint id = 0;
  std::unordered_map<int, GLint> locations;
  GLint objectToWorld = -1, view = -1, proj = -1, mainTex = -1, color = -1, maskPass = -1;
  const Material* lastMaterial = nullptr;
  uint64_t lastVersion = 0;
};

// Keyed by address; the weak owner tells a texture that died (and whose address came back for a
// new one) from the one uploaded.
struct GpuTexture {
  // 0 until the first upload; TextureFor creates the GL name then and reuses it for later uploads
  // at this address.
  GLuint id = 0;
  std::weak_ptr<Texture> owner;
  uint32_t version = 0;
  uint64_t lastUsed = 0;
  // The filter mode at upload; a change on the texture makes TextureFor upload again, even with
  // the same version.
  bool point = true;
};

class GlRenderDevice final : public RenderDevice {
 public:
  GlRenderDevice() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    // The vertex array records the attribute layout and the index buffer. Draw fills both buffers
    // through the bindings made here and does not bind them itself.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, color)));
    builtin_ = Build("builtin", kBuiltinSource, {});
  }
  ~GlRenderDevice() override {
    // GL ignores a delete of name 0, so variants that failed to build need no check here.
    for (auto& [k, p] : programs_) glDeleteProgram(p.id);
    glDeleteProgram(builtin_.id);
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    glDeleteBuffers(1, &vbo_);
    glDeleteBuffers(1, &ibo_);
    glDeleteVertexArrays(1, &vao_);
  }

  void BeginFrame(int w, int h) override {
    ++frame_;
    width_ = w, height_ = h;
    glBindVertexArray(vao_);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glStencilMask(0xFF);
    glDisable(GL_SCISSOR_TEST);
    // Forgets which material each program held, so the first draw with a program in every frame
    // sends all of the material's values again.
    for (auto& [k, p] : programs_) p.lastMaterial = nullptr;
  }

  void SetViewport(const Rect& r) override {
    GLint x = static_cast<GLint>(r.x), y = static_cast<GLint>(r.y);
    GLsizei w = static_cast<GLsizei>(r.width), h = static_cast<GLsizei>(r.height);
    glViewport(x, y, w, h);
    // glClear ignores the viewport, so the scissor box is kept equal to it for Clear to use.
    glScissor(x, y, w, h);
  }

  void Clear(bool color, Color c, bool depth) override {
    // Limits the clear to the current viewport, so a camera covering part of the screen leaves the
    // rest alone. It is turned off again below because draws and ClearMask run without it.
    glEnable(GL_SCISSOR_TEST);
    GLbitfield bits = 0;
    if (color) {
      glClearColor(c.r, c.g, c.b, c.a);
      // glClear obeys the write masks. A mask draw leaves colour writes off and a transparent draw
      // leaves depth writes off, so both are turned on before clearing.
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
      glDepthMask(GL_TRUE);
      bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits) glClear(bits);
    glDisable(GL_SCISSOR_TEST);
  }

  void ClearMask() override {
    // Ordinary draws leave the stencil write mask at 0, which would turn this clear into a no-op.
    glStencilMask(0xFF);
    glClearStencil(0);
    glClear(GL_STENCIL_BUFFER_BIT);
  }

  void SetViewProjection(const Matrix4x4& v, const Matrix4x4& p) override { view_ = v, proj_ = p; }

  void PostProcess(const VolumeProfile& profile, float time) override {
    // Created on first use, so a run without post-processing never builds it.
    if (!post_) post_ = std::make_unique<detail::GlPostProcess>();
    post_->Apply(profile, time, width_, height_);
  }

  void Draw(const DrawItem& item) override {
    if (!item.vertexCount || !item.indexCount) return;
    Program& prog = ProgramFor(item.material);
    glUseProgram(prog.id);
    glUniformMatrix4fv(prog.objectToWorld, 1, GL_FALSE, item.model.data());
    glUniformMatrix4fv(prog.view, 1, GL_FALSE, view_.data());
    glUniformMatrix4fv(prog.proj, 1, GL_FALSE, proj_.data());
    glUniform1i(prog.maskPass, item.stencil == StencilMode::WriteMask ? 1 : 0);
    // Unit 0 is reserved for _MainTex; the material's other textures count up from 1.
    int unit = 1;
    if (item.material && &prog != &builtin_) {
      ApplyMaterial(prog, *item.material, unit);
    } else {
      // The built-in program knows only _Color, so a material whose shader could not be used still
      // tints the draw.
      Color c = item.material ? item.material->color() : Color::white();
      glUniform4f(prog.color, c.r, c.g, c.b, c.a);
    }
    // The draw's own texture wins over the material's; with neither, white leaves the colours
    // unchanged when multiplied.
    std::shared_ptr<Texture> main = item.texture;
    if (!main && item.material) main = item.material->mainTexture();
    if (!main) main = WhiteTexture();
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureFor(main));
    glUniform1i(prog.mainTex, 0);

    // Render state.
    if (item.stencil == StencilMode::WriteMask) {
      // Mask pass: writes 1 into the stencil wherever a fragment survives, and touches neither
      // colour nor depth. In the built-in shader the vertex alpha is the cut-off: at 0.5, a texel
      // with alpha 0.5 is discarded and one with 0.6 marks the mask.
      glEnable(GL_STENCIL_TEST);
      glStencilFunc(GL_ALWAYS, 1, 0xFF);
      glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
      glStencilMask(0xFF);
      glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
      glDepthMask(GL_FALSE);
    } else {
      // Undoes the colour mask a preceding mask draw left off, and protects the stencil from
      // ordinary draws.
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      glStencilMask(0x00);
      if (item.stencil == StencilMode::None) {
        glDisable(GL_STENCIL_TEST);
      } else {
        glEnable(GL_STENCIL_TEST);
        // InsideMask passes where the stencil holds 1, OutsideMask everywhere else.
        glStencilFunc(item.stencil == StencilMode::InsideMask ? GL_EQUAL : GL_NOTEQUAL, 1, 0xFF);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
      }
      // Transparent items are tested against depth but do not write it, so they cannot hide what
      // is drawn behind them later.
      glDepthMask(item.transparent ? GL_FALSE : GL_TRUE);
    }
    if (item.depthTest) glEnable(GL_DEPTH_TEST);
    else glDisable(GL_DEPTH_TEST);
    if (item.transparent) {
      glEnable(GL_BLEND);
      // Alpha has its own source factor so that blending over an opaque target stays opaque:
      // source 0.5 over 1 gives 0.5 + 1 * 0.5 = 1, where the colour factors would give 0.75.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glDisable(GL_BLEND);
    }
    // Each draw replaces the whole buffer store, so the driver need not wait for earlier draws
    // still reading the old one. Indices therefore count from this item's first vertex.
    glBufferData(GL_ARRAY_BUFFER, item.vertexCount * sizeof(Vertex), item.vertices, GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, item.indexCount * sizeof(uint32_t), item.indices, GL_STREAM_DRAW);
    glDrawElements(item.lines ? GL_LINES : GL_TRIANGLES, static_cast<GLsizei>(item.indexCount), GL_UNSIGNED_INT, nullptr);
    glActiveTexture(GL_TEXTURE0);
  }

  void EndFrame() override {
    glFlush();
    // Materials come and go; forgetting the choices only costs one look-up each.
    if (chosen_.size() > 4096) chosen_.clear();
    // Textures unused for a while are freed; a texture whose owner is gone is never drawn again.
    for (auto it = textures_.begin(); it != textures_.end();) {
      // A texture last drawn in frame 100 is freed at the end of frame 701. Drawing it again later
      // simply uploads it anew.
      if (frame_ - it->second.lastUsed > 600) {
        glDeleteTextures(1, &it->second.id);
        it = textures_.erase(it);
      } else {
        ++it;
      }
    }
  }

  // Reads back the area given to BeginFrame as tightly packed RGBA, top row first.
  bool ReadPixels(std::vector<uint8_t>& rgba, int& w, int& h) override {
    w = width_, h = height_;
    std::vector<uint8_t> raw(static_cast<size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    rgba.resize(raw.size());
    size_t row = static_cast<size_t>(w) * 4;
    // GL returns the bottom row first, so rows are copied in reverse: with a height of 720, output
    // row 0 comes from raw row 719.
    for (int y = 0; y < h; ++y) std::memcpy(&rgba[y * row], &raw[(h - 1 - y) * row], row);
    // Blending can leave any alpha in the frame buffer; the image is handed out opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
  }

 private:
  // Compiles one source twice, with VERTEX or FRAGMENT defined to select the stage. The version
  // line has to come first in GLSL, so it is added here, ahead of the keyword defines. A failed
  // build returns id 0 with all locations at -1.
  Program Build(const std::string& name, const std::string& source, const std::set<std::string>& keywords) {
    std::string defines;
    for (auto& k : keywords) defines += "#define " + k + " 1\n";
    std::string vs = "#version 330 core\n#define VERTEX 1\n" + defines + source;
    std::string fs = "#version 330 core\n#define FRAGMENT 1\n" + defines + source;
    Program p;
    p.id = detail::BuildProgram(name, vs, fs);
    if (!p.id) return p;
    p.objectToWorld = glGetUniformLocation(p.id, "_ObjectToWorld");
    p.view = glGetUniformLocation(p.id, "_MatrixV");
    p.proj = glGetUniformLocation(p.id, "_MatrixP");
    p.mainTex = glGetUniformLocation(p.id, "_MainTex");
    p.color = glGetUniformLocation(p.id, "_Color");
    p.maskPass = glGetUniformLocation(p.id, "_MaskPass");
    return p;
  }

  Program& ProgramFor(const Material* m) {
    if (!m || !m->shader() || !m->shader()->valid()) return builtin_;
    // The variant only changes with the material: look it up again when its version moved.
    ProgramChoice& choice = chosen_[m];
    if (choice.version == m->version() && choice.program) return *choice.program;
    // One set names the variant and builds it: the enabled keywords the shader declares, and
    // those it switches on when one of their properties is set.
    std::set<std::string> keywords;
    for (auto& k : m->enabledKeywords())
      if (m->shader()->HasKeyword(k)) keywords.insert(k);
    for (auto& k : m->shader()->keywordsIfSet())
      for (int prop : k.properties)
        if (m->HasProperty(prop)) {
          keywords.insert(k.keyword);
          break;
        }
    // The set is sorted, so the same keywords give the same key whatever order they were enabled
    // in: shader 3 with B and A becomes "3|A|B".
    std::string key = std::to_string(m->shader()->id());
    for (auto& k : keywords) key += "|" + k;
    auto it = programs_.find(key);
    if (it == programs_.end()) it = programs_.emplace(key, Build(m->shader()->name(), m->shader()->source(), keywords)).first;
    choice.version = m->version();
    // A failed variant stays in the cache with id 0, so it falls back to the built-in program
    // without being compiled again. The pointer remains valid as the map grows, because
    // unordered_map does not move its elements.
    choice.program = it->second.id ? &it->second : &builtin_;
    return *choice.program;
  }

  void ApplyMaterial(Program& p, const Material& m, int& unit) {
    // The program still holds this material's values when it drew it last, unchanged; only
    // texture units are shared between programs and are bound again.
    const bool current = p.lastMaterial == &m && p.lastVersion == m.version();
    p.lastMaterial = &m;
    p.lastVersion = m.version();
    // Uniforms belong to the program, so without this reset a material lacking _Color would
    // inherit the tint of the one drawn before it.
    if (!current && !m.HasProperty(Material::ColorId())) glUniform4f(p.color, 1, 1, 1, 1);
    for (auto& [id, value] : m.properties()) {
      if (current && !std::holds_alternative<std::shared_ptr<Texture>>(value)) continue;
      auto it = p.locations.find(id);
      // Locations are looked up by name once per program and property; a missing uniform is
      // remembered as -1 too.
      if (it == p.locations.end()) it = p.locations.emplace(id, glGetUniformLocation(p.id, Shader::IDToProperty(id).c_str())).first;
      GLint loc = it->second;
      // Draw handles _MainTex itself, since the item's texture may override the material's.
      if (loc < 0 || id == Material::MainTexId()) continue;
      std::visit(
          [&](auto&& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, float>) glUniform1f(loc, v);
            else if constexpr (std::is_same_v<T, int>) glUniform1i(loc, v);
            else if constexpr (std::is_same_v<T, Color>) glUniform4f(loc, v.r, v.g, v.b, v.a);
            else if constexpr (std::is_same_v<T, Vector4>) glUniform4f(loc, v.x, v.y, v.z, v.w);
            else if constexpr (std::is_same_v<T, Matrix4x4>) glUniformMatrix4fv(loc, 1, GL_FALSE, v.data());
            else if constexpr (std::is_same_v<T, std::shared_ptr<Texture>>) {
              if (!v || unit >= 8) return;
              glActiveTexture(GL_TEXTURE0 + unit);
              glBindTexture(GL_TEXTURE_2D, TextureFor(v));
              glUniform1i(loc, unit++);
            }
          },
          value);
    }
  }

  // Returns the GL name for a texture, uploading its pixels when it is new, its version or filter
  // changed, or another texture now lives at its address. Being asked for also marks it as used
  // this frame, which keeps EndFrame from freeing it. The pointer must not be null.
  GLuint TextureFor(const std::shared_ptr<Texture>& tp) {
    const Texture& t = *tp;
    GpuTexture& g = textures_[&t];
    g.lastUsed = frame_;
    bool same = !g.owner.expired() && g.owner.lock() == tp;
    if (g.id && same && g.version == t.version() && g.point == t.pointFilter) return g.id;
    if (!g.id) glGenTextures(1, &g.id);
    g.owner = tp;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint filter = t.pointFilter ? GL_NEAREST : GL_LINEAR;
    // No mipmaps are uploaded, so the minifying filter has to be one without them; GL's default
    // would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    static const uint8_t kClear[4] = {0, 0, 0, 0};
    // A texture without size or pixels is uploaded as a single all-zero texel, so drawing it still
    // has a complete texture to sample.
    bool empty = t.width() <= 0 || t.height() <= 0 || t.pixels().empty();
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, empty ? 1 : t.width(), empty ? 1 : t.height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 empty ? kClear : t.pixels().data());
    g.version = t.version();
    g.point = t.pointFilter;
    return g.id;
  }

  GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
  Program builtin_;
  std::unique_ptr<detail::GlPostProcess> post_;
  // Entries stay until the device is destroyed, because the choices below point into this map.
  std::unordered_map<std::string, Program> programs_;
  // Material versions are never shared, so a stale entry (a freed material's address taken by
  // a new one) never matches.
  struct ProgramChoice {
    uint64_t version = 0;
    Program* program = nullptr;
  };
  std::unordered_map<const Material*, ProgramChoice> chosen_;
  std::unordered_map<const Texture*, GpuTexture> textures_;
  Matrix4x4 view_, proj_;
  // Set by BeginFrame, then used by post-processing and ReadPixels.
  int width_ = 1, height_ = 1;
  uint64_t frame_ = 0;
};

}  // namespace

std::unique_ptr<RenderDevice> CreateGlRenderDevice() {
  // Makes GLEW load entry points by asking for their addresses, since the extension string it
  // would otherwise consult is gone from core contexts.
  glewExperimental = GL_TRUE;
  GLenum err = glewInit();
  // GLEW reports "no GLX display" on some Mesa set-ups even though the core functions loaded.
  if (err != GLEW_OK && !glCreateShader) {
    Log::Error("Renderer: GLEW failed: {}", reinterpret_cast<const char*>(glewGetErrorString(err)));
    return nullptr;
  }
  // Discards an error glewInit can leave behind on a core context, so that a later check does not
  // blame the wrong call.
  glGetError();
  Log::Info("Renderer: OpenGL {} ({})", reinterpret_cast<const char*>(glGetString(GL_VERSION)),
            reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  return std::make_unique<GlRenderDevice>();
}

}  // namespace Engine
