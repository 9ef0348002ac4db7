/*
 * Turns parsed JSON into clip data, checking types as it goes. Small readers fetch one field each
 * and fall back to a default when it is absent; the clip reader uses them to build the tracks,
 * then the events, and last the length, which depends on the times seen in both. A fault throws
 * DataError out of the whole read, so a half-built clip does not reach the caller.
 */
#include "engine/animation/AnimationJson.h"

#include <algorithm>
#include <fmt/format.h>

namespace Engine::detail {

using nlohmann::json;

// Only an absent field gives the fallback; one of the wrong type throws, null included. On a value
// that is not an object, find returns end(), so that gives the fallback too.
float NumberOr(const json& j, const char* key, float fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_number()) throw DataError(fmt::format("field '{}' must be a number", key));
  return it->get<float>();
}

std::string StringOr(const json& j, const char* key, std::string fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_string()) throw DataError(fmt::format("field '{}' must be a string", key));
  return it->get<std::string>();
}

bool BoolOr(const json& j, const char* key, bool fallback) {
  auto it = j.find(key);
  if (it == j.end()) return fallback;
  if (!it->is_boolean()) throw DataError(fmt::format("field '{}' must be true or false", key));
  return it->get<bool>();
}

// The first of float, int and string that is present decides the kind; with none of them the
// argument stays as constructed.
MessageArg ReadArg(const json& j) {
  MessageArg a;
  if (j.contains("float")) {
    a.kind = MessageArg::Kind::Float;
    a.floatValue = NumberOr(j, "float", 0);
  } else if (j.contains("int")) {
    a.kind = MessageArg::Kind::Int;
    // A number written as 2.0 is parsed as floating point and is refused here rather than cut to
    // 2.
    if (!j["int"].is_number_integer()) throw DataError("field 'int' must be an integer");
    a.intValue = j["int"].get<int>();
  } else if (j.contains("string")) {
    a.kind = MessageArg::Kind::String;
    a.stringValue = StringOr(j, "string");
  }
  return a;
}

namespace {

AnimatedKind ReadKind(const std::string& s) {
  if (s == "float") return AnimatedKind::Float;
  if (s == "color") return AnimatedKind::Color;
  if (s == "vector") return AnimatedKind::Vector;
  if (s == "bool") return AnimatedKind::Bool;
  if (s == "sprite") return AnimatedKind::Sprite;
  throw DataError(fmt::format("unknown track type '{}' (float, color, vector, bool or sprite)", s));
}

// Fills only the field that belongs to `kind`. The list check runs before any indexing, so a short
// list throws instead of being read past its end.
void ReadKeyValue(const json& v, AnimatedKind kind, AnimationKey& k) {
  auto numbers = [&](size_t n) {
    if (!v.is_array() || v.size() != n) throw DataError(fmt::format("key value must be a list of {} numbers", n));
    for (const auto& e : v)
      if (!e.is_number()) throw DataError("key value must hold numbers");
  };
  switch (kind) {
    case AnimatedKind::Float:
      if (!v.is_number()) throw DataError("key value must be a number");
      k.floatValue = v.get<float>();
      break;
    case AnimatedKind::Color:
      // Three numbers get alpha 1, so [1, 0.5, 0] reads as (1, 0.5, 0, 1); any other shape must be
      // exactly four numbers.
      if (v.is_array() && v.size() == 3) {
        numbers(3);
        k.colorValue = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), 1};
      } else {
        numbers(4);
        k.colorValue = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
      }
      break;
    case AnimatedKind::Vector:
      numbers(3);
      k.vectorValue = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
      break;
    case AnimatedKind::Bool:
      if (!v.is_boolean()) throw DataError("key value must be true or false");
      k.boolValue = v.get<bool>();
      break;
    case AnimatedKind::Sprite:
      if (!v.is_string()) throw DataError("key value must be a sprite name");
      k.sprite = v.get<std::string>();
      break;
  }
}

}  // namespace

AnimationClip ReadClip(const json& j, const std::string& fallbackName) {
  if (!j.is_object()) throw DataError("a clip must be an object");
  AnimationClip c;
  c.name = StringOr(j, "name", fallbackName);
  c.frameRate = NumberOr(j, "frameRate", 60);
  // Checked before the tracks are read because the default frame step divides by this rate.
  if (c.frameRate <= 0) throw DataError(fmt::format("clip '{}': frameRate must be above 0", c.name));
  c.loop = BoolOr(j, "loop", false);
  float last = 0;
  if (auto it = j.find("tracks"); it != j.end()) {
    if (!it->is_array()) throw DataError(fmt::format("clip '{}': 'tracks' must be a list", c.name));
    for (const auto& tj : *it) {
      AnimationTrack t;
      t.path = StringOr(tj, "path");
      t.component = StringOr(tj, "component");
      t.property = StringOr(tj, "property");
      if (t.component.empty() || t.property.empty())
        throw DataError(fmt::format("clip '{}': a track needs 'component' and 'property'", c.name));
      t.kind = ReadKind(StringOr(tj, "type", "float"));
      const std::string atlas = StringOr(tj, "atlas");
      // When a track has both 'frames' and 'keys', the frames win and the keys are not read.
      if (auto fr = tj.find("frames"); fr != tj.end()) {
        // Sprite-sheet shorthand: one key per frame at the clip's frame rate.
        if (!fr->is_array()) throw DataError(fmt::format("clip '{}': 'frames' must be a list", c.name));
        float step = NumberOr(tj, "frameTime", 1.f / c.frameRate);
        for (size_t i = 0; i < fr->size(); ++i) {
          AnimationKey k;
          k.time = step * float(i);
          ReadKeyValue((*fr)[i], t.kind, k);
          t.keys.push_back(std::move(k));
        }
        // The end lies one step past the last key so the last frame gets its full time: 4 frames
        // at 10 per second have keys at 0, 0.1, 0.2 and 0.3 s and end at 0.4 s.
        last = std::max(last, step * float(fr->size()));
      } else if (auto ks = tj.find("keys"); ks != tj.end() && ks->is_array()) {
        for (const auto& kj : *ks) {
          AnimationKey k;
          k.time = NumberOr(kj, "time", 0);
          if (!kj.contains("value")) throw DataError(fmt::format("clip '{}': a key needs a 'value'", c.name));
          ReadKeyValue(kj["value"], t.kind, k);
          last = std::max(last, k.time);
          t.keys.push_back(std::move(k));
        }
      } else {
        throw DataError(fmt::format("clip '{}': track {}.{} needs 'keys' or 'frames'", c.name, t.component, t.property));
      }
      // Sample's binary search needs this order. Keys with equal times stay in data order, and the
      // search then settles on the last of them.
      std::stable_sort(t.keys.begin(), t.keys.end(), [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
      // With atlas "hero.json", the frame "walk_0" becomes "hero.json#walk_0"; empty names stay
      // empty.
      if (!atlas.empty())
        for (auto& k : t.keys)
          if (!k.sprite.empty()) k.sprite = atlas + "#" + k.sprite;
      c.tracks.push_back(std::move(t));
    }
  }
  if (auto it = j.find("events"); it != j.end()) {
    if (!it->is_array()) throw DataError(fmt::format("clip '{}': 'events' must be a list", c.name));
    for (const auto& ej : *it) {
      AnimationEvent e;
      e.time = NumberOr(ej, "time", 0);
      e.functionName = StringOr(ej, "function");
      if (e.functionName.empty()) throw DataError(fmt::format("clip '{}': an event needs a 'function'", c.name));
      e.arg = ReadArg(ej);
      last = std::max(last, e.time);
      c.events.push_back(std::move(e));
    }
    // The stable sort keeps events that share a time in the order the data lists them.
    std::stable_sort(c.events.begin(), c.events.end(), [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  }
  // A given length replaces the derived one, even if keys or events lie beyond it. Zero is
  // accepted; the animator then treats the state as lasting one second.
  c.length = NumberOr(j, "length", last);
  if (c.length < 0) throw DataError(fmt::format("clip '{}': length must not be negative", c.name));
  return c;
}

}  // namespace Engine::detail
