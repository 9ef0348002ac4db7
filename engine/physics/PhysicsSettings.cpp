/*
 * Starts from complete defaults and lays the JSON values over them. Load reads the text and hands
 * it to FromJson, which walks it with a field visitor; the two readers fill layer names and clear
 * bits in the matrix. Because a full object exists before reading begins, a missing file or a bad
 * value leaves usable settings. Layer numbers run from 0 to 31, one bit each in a row.
 */
#include "engine/physics/PhysicsSettings.h"

#include <charconv>
#include <fstream>
#include <sstream>

#include "engine/core/Log.h"
#include "engine/serialization/Json.h"

namespace Engine {

PhysicsSettings::PhysicsSettings() {
  collisionMatrix.fill(0xFFFFFFFFu);
  layerNames[0] = "Default";
}

bool PhysicsSettings::LayersCollide(int a, int b) const {
  // Checked before use, as a layer outside the range would index past the array or shift too far.
  // Such a layer meets nothing.
  if (a < 0 || a > 31 || b < 0 || b > 31) return false;
  return (collisionMatrix[a] >> b) & 1u;
}

void PhysicsSettings::SetLayersCollide(int a, int b, bool collide) {
  if (a < 0 || a > 31 || b < 0 || b > 31) {
    Log::Warning("Physics: layer pair ({}, {}) is out of range 0-31", a, b);
    return;
  }
  // Both rows change together, so the answer does not depend on argument order: clearing 6 and 10
  // drops bit 10 of row 6 and bit 6 of row 10.
  if (collide) {
    collisionMatrix[a] |= (1u << b);
    collisionMatrix[b] |= (1u << a);
  } else {
    collisionMatrix[a] &= ~(1u << b);
    collisionMatrix[b] &= ~(1u << a);
  }
}

int PhysicsSettings::NameToLayer(std::string_view name) const {
  // Unnamed layers hold empty names, so an empty name would otherwise match the first of them.
  // When two layers share a name, the lower number wins.
  if (name.empty()) return -1;
  for (int i = 0; i < 32; ++i)
    if (layerNames[i] == name) return i;
  return -1;
}

namespace {

// "layers": {"6": "AttackHitbox", ...}: names by layer number.
void ReadLayerNames(FieldVisitor& v, PhysicsSettings& s) {
  v.InRecord([&] {
    v.ForEachKey([&](const std::string& key) {
      int index = -1;
      auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), index);
      std::string name;
      // The value is read before the key is judged, so a bad key still has its value visited.
      Visit(v, name);
      // Parsing stops at the first character that is no digit, so "6x" yields 6; comparing the end
      // position refuses it.
      if (ec != std::errc() || end != key.data() + key.size() || index < 0 || index > 31)
        v.Error("expected a layer number 0-31 as the key");
      else
        s.layerNames[static_cast<size_t>(index)] = std::move(name);
    });
  });
}

// "ignoreLayerCollisions": [[6, 10], ...]: pairs of layers that never meet.
void ReadIgnoredPairs(FieldVisitor& v, PhysicsSettings& s) {
  v.ForEach("ignoreLayerCollisions", [&](size_t) {
    size_t n = 0;
    if (!v.EnterArray(n)) return;
    if (n != 2) {
      v.Error(fmt::format("expected 2 layer numbers, got {}", n));
    } else {
      // The -1 marks a number that could not be read. The pair is applied only when both were, so
      // half a pair changes nothing.
      int64_t layer[2] = {-1, -1};
      for (size_t i = 0; i < 2; ++i) {
        v.EnterElement(i);
        v.Int(layer[i], 0, 31);
        v.ExitElement();
      }
      if (layer[0] >= 0 && layer[1] >= 0) s.SetLayersCollide(int(layer[0]), int(layer[1]), false);
    }
    // Pairs with the successful EnterArray above and runs for a wrong length too, so the visitor
    // is back at the outer list for the next pair.
    v.ExitArray();
  });
}

}  // namespace

PhysicsSettings PhysicsSettings::FromJson(std::string_view text, std::string_view source) {
  PhysicsSettings s;
  Serialization::ReadText(text, source, [&](FieldVisitor& v) {
    v.InRecord([&] {
      v.Field("gravity", s.gravity);
      v.Field("gravity2D", s.gravity2D);
      v.Field("queriesHitTriggers", s.queriesHitTriggers);
      if (v.EnterField("layers")) {
        ReadLayerNames(v, s);
        v.ExitField();
      }
      ReadIgnoredPairs(v, s);
    });
  });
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
