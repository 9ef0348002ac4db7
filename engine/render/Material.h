#pragma once
// Shader plus named properties (float, int, colour, vector, matrix, texture) and keywords.
// Renderers share a material until they ask for their own instance (Renderer::material()).
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector4.h"
#include "engine/render/Shader.h"
#include "engine/assets/Texture.h"

namespace Engine {

class FieldVisitor;

using MaterialValue = std::variant<float, int, Color, Vector4, Matrix4x4, std::shared_ptr<Texture>>;

class Material {
 public:
  explicit Material(std::shared_ptr<Shader> shader);
  /// A copy has its own version, so the renderer never takes it for the original.
  Material(const Material& o);
  Material& operator=(const Material& o);
  /// A material on the shader called `shaderName` under assets/shaders.
  [[nodiscard]] static std::shared_ptr<Material> Create(std::string_view shaderName);
  /// A copy that can be changed without touching this one.
  std::shared_ptr<Material> Instantiate() const;

  const std::shared_ptr<Shader>& shader() const { return shader_; }
  void SetShader(std::shared_ptr<Shader> s);

  void SetFloat(int id, float v) { Set(id, v); }
  void SetInt(int id, int v) { Set(id, v); }
  void SetColor(int id, Color v) { Set(id, v); }
  void SetVector(int id, Vector4 v) { Set(id, v); }
  void SetMatrix(int id, const Matrix4x4& v) { Set(id, v); }
  void SetTexture(int id, std::shared_ptr<Texture> t) { Set(id, std::move(t)); }
  void SetFloat(std::string_view n, float v) { SetFloat(Shader::PropertyToID(n), v); }
  void SetInt(std::string_view n, int v) { SetInt(Shader::PropertyToID(n), v); }
  void SetColor(std::string_view n, Color v) { SetColor(Shader::PropertyToID(n), v); }
  void SetVector(std::string_view n, Vector4 v) { SetVector(Shader::PropertyToID(n), v); }
  void SetMatrix(std::string_view n, const Matrix4x4& v) { SetMatrix(Shader::PropertyToID(n), v); }
  void SetTexture(std::string_view n, std::shared_ptr<Texture> t) { SetTexture(Shader::PropertyToID(n), std::move(t)); }

  /// Readers give 0 / clear / zero / identity / none for a missing property or another type.
  float GetFloat(int id) const;
  int GetInt(int id) const;
  Color GetColor(int id) const;
  Vector4 GetVector(int id) const;
  Matrix4x4 GetMatrix(int id) const;
  std::shared_ptr<Texture> GetTexture(int id) const;
  float GetFloat(std::string_view n) const { return GetFloat(Shader::PropertyToID(n)); }
  int GetInt(std::string_view n) const { return GetInt(Shader::PropertyToID(n)); }
  Color GetColor(std::string_view n) const { return GetColor(Shader::PropertyToID(n)); }
  Vector4 GetVector(std::string_view n) const { return GetVector(Shader::PropertyToID(n)); }
  Matrix4x4 GetMatrix(std::string_view n) const { return GetMatrix(Shader::PropertyToID(n)); }
  std::shared_ptr<Texture> GetTexture(std::string_view n) const { return GetTexture(Shader::PropertyToID(n)); }
  bool HasProperty(int id) const { return props_.count(id) != 0; }
  bool HasProperty(std::string_view n) const { return HasProperty(Shader::PropertyToID(n)); }

  /// "_Color", white unless set.
  Color color() const;
  void SetColor(Color c) { SetColor(ColorId(), c); }
  /// "_MainTex".
  std::shared_ptr<Texture> mainTexture() const { return GetTexture(MainTexId()); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture(MainTexId(), std::move(t)); }

  void EnableKeyword(std::string_view k);
  void DisableKeyword(std::string_view k);
  bool IsKeywordEnabled(std::string_view k) const { return keywords_.count(std::string(k)) != 0; }
  const std::set<std::string>& enabledKeywords() const { return keywords_; }

  /// Below 3000 draws opaque (front to back, depth written); 3000 and up transparent.
  int renderQueue = 3000;
  std::string name;

  const std::map<int, MaterialValue>& properties() const { return props_; }
  /// Changes with every change and is never shared by two materials; the renderer re-sends
  /// uniforms only when it moved.
  uint64_t version() const { return version_; }

  static int ColorId();
  static int MainTexId();

 private:
  void Set(int id, MaterialValue v);
  std::shared_ptr<Shader> shader_;
  std::map<int, MaterialValue> props_;
  std::set<std::string> keywords_;
  uint64_t version_ = NextVersion();
  static uint64_t NextVersion();
};

/// A material field that scene data gives as a shader name; empty leaves none.
void MaterialByShaderField(FieldVisitor& v, const char* name, std::shared_ptr<Material>& material);

}  // namespace Engine
