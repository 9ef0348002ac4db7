/*
 * Keeps a material's shader, property values and keywords, and takes a fresh version number
 * whenever one of them changes. The typed setters end in Set, which stores the value under its id;
 * the getters look the id up and fall back to a related type or a neutral value.
 * MaterialByShaderField ties a material to scene data through its shader name alone.
 */
#include "engine/render/Material.h"

#include <atomic>

#include "engine/serialization/FieldVisitor.h"

namespace Engine {

uint64_t Material::NextVersion() {
  // One counter serves all materials, so no two hold the same number. Relaxed order is enough
  // because only uniqueness matters; the number guards no other data.
  static std::atomic<uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

// version_ is not in this list, so its default initialiser runs and the copy takes a number of its
// own.
Material::Material(const Material& o)
    : renderQueue(o.renderQueue), name(o.name), shader_(o.shader_), props_(o.props_), keywords_(o.keywords_) {}

Material& Material::operator=(const Material& o) {
  renderQueue = o.renderQueue;
  name = o.name;
  shader_ = o.shader_;
  props_ = o.props_;
  keywords_ = o.keywords_;
  version_ = NextVersion();
  return *this;
}

Material::Material(std::shared_ptr<Shader> shader) : shader_(std::move(shader)) {
  // Test the member, not the parameter: the parameter has been moved from and is empty by now.
  if (shader_) name = shader_->name();
}

std::shared_ptr<Material> Material::Create(std::string_view shaderName) {
  return std::make_shared<Material>(Shader::Find(shaderName));
}

std::shared_ptr<Material> Material::Instantiate() const {
  auto m = std::make_shared<Material>(*this);
  m->name = name + " (Instance)";
  return m;
}

void Material::SetShader(std::shared_ptr<Shader> s) {
  shader_ = std::move(s);
  version_ = NextVersion();
}

void Material::Set(int id, MaterialValue v) {
  props_[id] = std::move(v);
  version_ = NextVersion();
}

template <class T>
static const T* Find(const std::map<int, MaterialValue>& m, int id) {
  auto it = m.find(id);
  // get_if gives null when the id holds another type, so callers see a missing id and a mismatched
  // type alike.
  return it == m.end() ? nullptr : std::get_if<T>(&it->second);
}

float Material::GetFloat(int id) const {
  if (auto* v = Find<float>(props_, id)) return *v;
  if (auto* i = Find<int>(props_, id)) return static_cast<float>(*i);
  return 0.f;
}
int Material::GetInt(int id) const {
  if (auto* v = Find<int>(props_, id)) return *v;
  // The cast cuts toward zero: a stored 2.9 reads as 2 and -2.9 as -2.
  if (auto* f = Find<float>(props_, id)) return static_cast<int>(*f);
  return 0;
}
Color Material::GetColor(int id) const {
  if (auto* v = Find<Color>(props_, id)) return *v;
  if (auto* w = Find<Vector4>(props_, id)) return {w->x, w->y, w->z, w->w};
  return Color::clear();
}
Vector4 Material::GetVector(int id) const {
  if (auto* v = Find<Vector4>(props_, id)) return *v;
  if (auto* c = Find<Color>(props_, id)) return {c->r, c->g, c->b, c->a};
  return {};
}
Matrix4x4 Material::GetMatrix(int id) const {
  if (auto* v = Find<Matrix4x4>(props_, id)) return *v;
  return Matrix4x4::identity();
}
std::shared_ptr<Texture> Material::GetTexture(int id) const {
  if (auto* v = Find<std::shared_ptr<Texture>>(props_, id)) return *v;
  return nullptr;
}

// The check is needed because GetColor gives clear, not white, for a missing id.
Color Material::color() const { return HasProperty(ColorId()) ? GetColor(ColorId()) : Color::white(); }

void Material::EnableKeyword(std::string_view k) {
  if (keywords_.insert(std::string(k)).second) version_ = NextVersion();
}
void Material::DisableKeyword(std::string_view k) {
  if (keywords_.erase(std::string(k))) version_ = NextVersion();
}

int Material::ColorId() {
  static const int id = Shader::PropertyToID("_Color");
  return id;
}
int Material::MainTexId() {
  static const int id = Shader::PropertyToID("_MainTex");
  return id;
}

void MaterialByShaderField(FieldVisitor& v, const char* name, std::shared_ptr<Material>& material) {
  std::string shader = material && material->shader() ? material->shader()->name() : "";
  v.Field(name, shader);
  if (!v.IsReading()) return;
  // A material already on the named shader is kept along with its property values; only a
  // different name builds a new one.
  if (shader.empty()) material.reset();
  else if (!material || !material->shader() || material->shader()->name() != shader) material = Material::Create(shader);
}

}  // namespace Engine
