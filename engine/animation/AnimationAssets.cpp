#include "engine/animation/AnimationAssets.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_set>

#include "engine/animation/StateMachineBehaviour.h"
#include "engine/animation/AnimationJson.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/StringHash.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/scene/World.h"
#include "engine/serialization/Json.h"

namespace Engine {

using nlohmann::json;
using detail::BoolOr;
using detail::DataError;
using detail::NumberOr;
using detail::StringOr;

namespace {

// Fields of records may name data assets; they come from the current world's store.
class AssetContext final : public ReadContext {
 public:
  std::shared_ptr<DataAsset> ResolveAsset(std::string_view path) override { return LoadAssetInCurrentWorld(path); }
};

std::string DirOf(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

AnimatorControllerParameterType ReadParamType(const std::string& s) {
  if (s == "float") return AnimatorControllerParameterType::Float;
  if (s == "int") return AnimatorControllerParameterType::Int;
  if (s == "bool") return AnimatorControllerParameterType::Bool;
  if (s == "trigger") return AnimatorControllerParameterType::Trigger;
  throw DataError(fmt::format("unknown parameter type '{}' (float, int, bool or trigger)", s));
}

AnimatorConditionMode ReadMode(const std::string& s) {
  if (s == "if" || s == "true" || s == "trigger") return AnimatorConditionMode::If;
  if (s == "ifNot" || s == "false") return AnimatorConditionMode::IfNot;
  if (s == "greater") return AnimatorConditionMode::Greater;
  if (s == "less") return AnimatorConditionMode::Less;
  if (s == "equals") return AnimatorConditionMode::Equals;
  if (s == "notEqual") return AnimatorConditionMode::NotEqual;
  throw DataError(fmt::format("unknown condition mode '{}'", s));
}

bool ModeFits(AnimatorConditionMode m, AnimatorControllerParameterType t) {
  using M = AnimatorConditionMode;
  using T = AnimatorControllerParameterType;
  switch (t) {
    case T::Float: return m == M::Greater || m == M::Less;
    case T::Int: return m == M::Greater || m == M::Less || m == M::Equals || m == M::NotEqual;
    case T::Bool: return m == M::If || m == M::IfNot;
    case T::Trigger: return m == M::If;
  }
  return false;
}

struct ControllerReader {
  std::string asset;
  std::string baseDir;
  AnimatorController c;
  std::map<std::string, AnimationClipPtr> clipsByName;

  AnimationClipPtr ResolveClip(const std::string& ref, const std::string& state) {
    if (auto it = clipsByName.find(ref); it != clipsByName.end()) return it->second;
    std::string path = AnimationAssets::SafeJoin(baseDir, ref);
    std::string text;
    if (path.empty() || !AnimationAssets::ReadText(path, text))
      throw DataError(fmt::format("state '{}': missing clip '{}'", state, ref));
    auto clip = AnimationAssets::ParseClip(text, path);
    if (!clip) throw DataError(fmt::format("state '{}': clip '{}' could not be read", state, ref));
    clipsByName[ref] = clip;
    c.clips.push_back(clip);
    return clip;
  }

  AnimatorStateTransition ReadTransition(const json& tj, const AnimatorControllerLayer& layer, const std::string& from) {
    AnimatorStateTransition t;
    t.destinationName = StringOr(tj, "to");
    t.destination = layer.FindState(StringToHash(t.destinationName));
    if (t.destination < 0)
      throw DataError(fmt::format("state '{}': transition to unknown state '{}'", from, t.destinationName));
    t.hasExitTime = tj.contains("exitTime") ? BoolOr(tj, "hasExitTime", true) : false;
    t.exitTime = NumberOr(tj, "exitTime", 0.75f);
    t.hasFixedDuration = BoolOr(tj, "fixedDuration", true);
    t.duration = NumberOr(tj, "duration", 0);
    t.offset = NumberOr(tj, "offset", 0);
    t.canTransitionToSelf = BoolOr(tj, "canTransitionToSelf", true);
    if (t.duration < 0) throw DataError(fmt::format("state '{}': transition duration must not be negative", from));
    if (auto cs = tj.find("conditions"); cs != tj.end()) {
      if (!cs->is_array()) throw DataError(fmt::format("state '{}': 'conditions' must be a list", from));
      for (const auto& cj : *cs) {
        AnimatorCondition cond;
        cond.parameter = StringOr(cj, "parameter");
        cond.parameterIndex = c.FindParameter(StringToHash(cond.parameter));
        if (cond.parameterIndex < 0)
          throw DataError(fmt::format("state '{}': condition on unknown parameter '{}'", from, cond.parameter));
        auto type = c.parameters[cond.parameterIndex].type;
        std::string fallback = type == AnimatorControllerParameterType::Bool || type == AnimatorControllerParameterType::Trigger
                                   ? "if"
                                   : "equals";
        cond.mode = ReadMode(StringOr(cj, "mode", fallback));
        if (!ModeFits(cond.mode, type))
          throw DataError(fmt::format("state '{}': condition mode does not fit parameter '{}'", from, cond.parameter));
        cond.threshold = NumberOr(cj, "threshold", 0);
        t.conditions.push_back(std::move(cond));
      }
    }
    return t;
  }

  void Read(const json& j) {
    if (!j.is_object()) throw DataError("a controller must be an object");
    c.name = StringOr(j, "name", asset);
    std::unordered_set<int> seen;
    for (const auto& pj : j.value("parameters", json::array())) {
      AnimatorControllerParameter p;
      p.name = StringOr(pj, "name");
      if (p.name.empty()) throw DataError("a parameter needs a 'name'");
      p.nameHash = StringToHash(p.name);
      if (!seen.insert(p.nameHash).second) throw DataError(fmt::format("parameter '{}' is listed twice", p.name));
      p.type = ReadParamType(StringOr(pj, "type", "float"));
      switch (p.type) {
        case AnimatorControllerParameterType::Float: p.defaultFloat = NumberOr(pj, "default", 0); break;
        case AnimatorControllerParameterType::Int: p.defaultInt = int(NumberOr(pj, "default", 0)); break;
        case AnimatorControllerParameterType::Bool: p.defaultBool = BoolOr(pj, "default", false); break;
        case AnimatorControllerParameterType::Trigger: break;
      }
      c.parameters.push_back(std::move(p));
    }
    c.Finish();

    for (const auto& cj : j.value("clips", json::array())) {
      auto clip = std::make_shared<AnimationClip>(detail::ReadClip(cj, ""));
      if (clip->name.empty()) throw DataError("an inline clip needs a 'name'");
      clipsByName[clip->name] = clip;
      c.clips.push_back(clip);
    }

    const auto& layers = j.value("layers", json::array());
    if (layers.empty()) throw DataError("a controller needs at least one layer");
    for (const auto& lj : layers) {
      AnimatorControllerLayer layer;
      layer.name = StringOr(lj, "name", fmt::format("Layer {}", c.layers.size()));
      layer.defaultWeight = NumberOr(lj, "weight", 1);
      const auto& states = lj.value("states", json::array());
      // Names first, so transitions may point forward.
      for (const auto& sj : states) {
        AnimatorState s;
        s.name = StringOr(sj, "name");
        if (s.name.empty()) throw DataError(fmt::format("layer '{}': a state needs a 'name'", layer.name));
        s.nameHash = StringToHash(s.name);
        if (layer.FindState(s.nameHash) >= 0)
          throw DataError(fmt::format("layer '{}': state '{}' is listed twice", layer.name, s.name));
        layer.states.push_back(std::move(s));
      }
      for (size_t i = 0; i < states.size(); ++i) {
        const auto& sj = states[i];
        auto& s = layer.states[i];
        s.tag = StringOr(sj, "tag");
        s.tagHash = StringToHash(s.tag);
        s.speed = NumberOr(sj, "speed", 1);
        s.clipName = StringOr(sj, "clip");
        if (!s.clipName.empty()) s.clip = ResolveClip(s.clipName, s.name);
        s.speedParameter = StringOr(sj, "speedParameter");
        if (!s.speedParameter.empty()) {
          s.speedParameterIndex = c.FindParameter(StringToHash(s.speedParameter));
          if (s.speedParameterIndex < 0 || c.parameters[s.speedParameterIndex].type != AnimatorControllerParameterType::Float)
            throw DataError(fmt::format("state '{}': speed parameter '{}' is not a float parameter", s.name, s.speedParameter));
        }
        for (const auto& bj : sj.value("behaviours", json::array())) {
          StateBehaviourSpec b;
          b.className = StringOr(bj, "class");
          if (!ClassRegistry::IsA<StateMachineBehaviour>(b.className))
            throw DataError(fmt::format("state '{}': unknown state behaviour class '{}'", s.name, b.className));
          b.prototype = ClassRegistry::Create<StateMachineBehaviour>(b.className);
          if (auto f = bj.find("fields"); f != bj.end()) {
            AssetContext ctx;
            const size_t errors = Serialization::FromJson(*b.prototype, f->dump(), asset, &ctx);
            if (errors > 0)
              throw DataError(fmt::format("state '{}': bad fields for '{}' (reported above)", s.name, b.className));
          }
          s.behaviours.push_back(std::move(b));
        }
        for (const auto& tj : sj.value("transitions", json::array()))
          s.transitions.push_back(ReadTransition(tj, layer, s.name));
      }
      for (const auto& tj : lj.value("anyState", json::array()))
        layer.anyStateTransitions.push_back(ReadTransition(tj, layer, "Any State"));
      std::string def = StringOr(lj, "defaultState", layer.states.empty() ? "" : layer.states[0].name);
      layer.defaultState = layer.states.empty() ? 0 : layer.FindState(StringToHash(def));
      if (layer.defaultState < 0)
        throw DataError(fmt::format("layer '{}': unknown default state '{}'", layer.name, def));
      c.layers.push_back(std::move(layer));
    }
  }
};

}  // namespace

std::string AnimationAssets::SafeJoin(const std::string& baseDir, std::string_view relative) {
  std::filesystem::path rel(relative);
  if (relative.empty() || rel.is_absolute()) return {};
  for (const auto& part : rel)
    if (part == "..") return {};
  return (std::filesystem::path(baseDir) / rel).string();
}

bool AnimationAssets::ReadText(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

AnimationClipPtr AnimationAssets::ParseClip(std::string_view text, std::string_view assetName) {
  try {
    auto j = json::parse(text);
    auto stem = std::filesystem::path(assetName).stem().string();
    return std::make_shared<AnimationClip>(detail::ReadClip(j, stem));
  } catch (const std::exception& e) {
    Log::Error("Animation clip '{}': {}", assetName, e.what());
    return nullptr;
  }
}

AnimationClipPtr AnimationAssets::LoadClip(const std::string& path) {
  std::string text;
  if (!ReadText(path, text)) {
    Log::Error("Animation clip '{}': cannot be read", path);
    return nullptr;
  }
  return ParseClip(text, path);
}

AnimatorControllerPtr AnimationAssets::ParseController(std::string_view text, std::string_view assetName,
                                                        const std::string& baseDir) {
  ControllerReader r;
  r.asset = std::string(assetName);
  r.baseDir = baseDir;
  try {
    r.Read(json::parse(text));
  } catch (const std::exception& e) {
    Log::Error("Animator controller '{}': {}", assetName, e.what());
    return nullptr;
  }
  return std::make_shared<AnimatorController>(std::move(r.c));
}

std::string AnimationAssets::AssetsRoot() {
  if (World* w = World::Current()) return AssetDatabase::Of(*w).root().string();
  return AssetDatabase::DefaultRoot().string();
}

AnimatorControllerPtr AnimationAssets::LoadControllerAsset(std::string_view assetPath) {
  static std::map<std::string, std::weak_ptr<const AnimatorController>, std::less<>> cache;
  std::string full = SafeJoin(AssetsRoot(), assetPath);
  if (full.empty()) {
    Log::Error("Animator controller '{}': not a path under the assets folder", assetPath);
    return nullptr;
  }
  if (auto it = cache.find(full); it != cache.end())
    if (auto c = it->second.lock()) return c;
  auto c = LoadController(full);
  if (c) cache[full] = c;
  return c;
}

AnimatorControllerPtr AnimationAssets::LoadController(const std::string& path) {
  std::string text;
  if (!ReadText(path, text)) {
    Log::Error("Animator controller '{}': cannot be read", path);
    return nullptr;
  }
  return ParseController(text, path, DirOf(path));
}

}  // namespace Engine
