#include "engine/physics/PhysicsSettings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Log.h"

namespace Engine {

PhysicsSettings::PhysicsSettings() {
  collisionMatrix.fill(0xFFFFFFFFu);
  layerNames[0] = "Default";
}

bool PhysicsSettings::LayersCollide(int a, int b) const {
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (collisionMatrix[a] >> b) & 1u;
}

void PhysicsSettings::SetLayersCollide(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Warning("Physics: layer pair ({}, {}) is out of range 0-31", a, b);
    return;
  }
  if (collide) {
    collisionMatrix[a] |= (1u << b);
    collisionMatrix[b] |= (1u << a);
  } else {
    collisionMatrix[a] &= ~(1u << b);
    collisionMatrix[b] &= ~(1u << a);
  }
}

int PhysicsSettings::NameToLayer(std::string_view name) const {
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (layerNames[i] == name) return i;
  return -1;
}

namespace {

bool ReadFloats(const nlohmann::json& j, float* out, size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

}  // namespace

PhysicsSettings PhysicsSettings::FromJson(std::string_view text, std::string_view source) {
  PhysicsSettings s;
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    Log::Error("{}: not a JSON object; physics defaults used", source);
    return s;
  }
  if (j.contains("gravity")) {
    float g[3];
    if (ReadFloats(j["gravity"], g, 3))
      s.gravity = {g[0], g[1], g[2]};
    else
      Log::Error("{}: field 'gravity' must be 3 numbers", source);
  }
  if (j.contains("gravity2D")) {
    float g[2];
    if (ReadFloats(j["gravity2D"], g, 2))
      s.gravity2D = {g[0], g[1]};
    else
      Log::Error("{}: field 'gravity2D' must be 2 numbers", source);
  }
  if (j.contains("queriesHitTriggers")) {
    if (j["queriesHitTriggers"].is_boolean())
      s.queriesHitTriggers = j["queriesHitTriggers"].get<bool>();
    else
      Log::Error("{}: field 'queriesHitTriggers' must be true or false", source);
  }
  if (j.contains("layers")) {
    const auto& layers = j["layers"];
    if (!layers.is_object()) {
      Log::Error("{}: field 'layers' must map layer numbers to names", source);
    } else {
      for (auto it = layers.begin(); it != layers.end(); ++it) {
        int index = -1;
        try {
          index = std::stoi(it.key());
        } catch (...) {
        }
        if (index < 0 || index > 31 || !it.value().is_string()) {
          Log::Error("{}: field 'layers.{}' must be a layer 0-31 with a name", source, it.key());
          continue;
        }
        s.layerNames[index] = it.value().get<std::string>();
      }
    }
  }
  if (j.contains("ignoreLayerCollisions")) {
    const auto& pairs = j["ignoreLayerCollisions"];
    if (!pairs.is_array()) {
      Log::Error("{}: field 'ignoreLayerCollisions' must be a list of layer pairs", source);
    } else {
      for (const auto& p : pairs) {
        if (!p.is_array() || p.size() != 2 || !p[0].is_number_integer() || !p[1].is_number_integer()) {
          Log::Error("{}: entry of 'ignoreLayerCollisions' must be two layer numbers", source);
          continue;
        }
        s.SetLayersCollide(p[0].get<int>(), p[1].get<int>(), false);
      }
    }
  }
  return s;
}

PhysicsSettings PhysicsSettings::Load(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    Log::Warning("Physics settings '{}' not found; defaults used", path);
    return {};
  }
  std::stringstream ss;
  ss << in.rdbuf();
  return FromJson(ss.str(), path);
}

}  // namespace Engine
