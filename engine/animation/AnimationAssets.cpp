/*
 * Turns JSON text into animation clips and animator controllers. A load call reads the whole file
 * and hands the text to a parse call, which walks it with a FieldVisitor and returns null if
 * errors were counted, so callers get a complete asset or nothing. ControllerReader works in a
 * fixed order, parameters, inline clips, then layers, because later parts name earlier ones and
 * store them as indexes or shared clips. Controllers loaded through an AssetDatabase are kept
 * there by full path; other loads read the file again.
 */
#include "engine/animation/AnimationAssets.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <unordered_set>

#include "engine/animation/StateMachineBehaviour.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/ClassRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/StringHash.h"
#include "engine/scene/World.h"
#include "engine/serialization/Json.h"
#include "engine/serialization/NamedField.h"

namespace Engine {

namespace {

// Fields of records may name data assets; they come from the current world's store.
class AssetContext final : public ReadContext {
 public:
  std::shared_ptr<DataAsset> ResolveAsset(std::string_view path) override { return LoadAssetInCurrentWorld(path); }
};

std::string DirOf(const std::string& path) { return std::filesystem::path(path).parent_path().string(); }

// Drops only the last extension: "clips/run.anim.json" gives "run.anim".
std::string Stem(std::string_view path) { return std::filesystem::path(path).stem().string(); }

constexpr std::pair<const char*, AnimatedKind> kTrackKinds[] = {{"float", AnimatedKind::Float},
                                                                 {"color", AnimatedKind::Color},
                                                                 {"vector", AnimatedKind::Vector},
                                                                 {"bool", AnimatedKind::Bool},
                                                                 {"sprite", AnimatedKind::Sprite}};

// One key value of a track of `kind`, at the current place.
void ReadKeyValue(FieldVisitor& v, AnimatedKind kind, AnimationKey& k) {
  switch (kind) {
    case AnimatedKind::Float: Visit(v, k.floatValue); break;
    case AnimatedKind::Bool: Visit(v, k.boolValue); break;
    case AnimatedKind::Sprite: Visit(v, k.sprite); break;
    case AnimatedKind::Vector: Visit(v, k.vectorValue); break;
    case AnimatedKind::Color: {
      std::vector<float> c;
      Visit(v, c);
      // Three numbers mean an opaque colour: [1, 0.5, 0] becomes {1, 0.5, 0, 1}. The count is
      // reported only for a list, since for another kind of node it would say nothing useful.
      if (c.size() == 3)
        k.colorValue = {c[0], c[1], c[2], 1};
      else if (c.size() == 4)
        k.colorValue = {c[0], c[1], c[2], c[3]};
      else if (v.CurrentKind() == NodeKind::List)
        v.Error(fmt::format("expected 3 or 4 numbers, got {}", c.size()));
      break;
    }
  }
}

// Collects keys from 'frames', 'keys' or both into one list ordered by time. `last` is shared by
// the clip's tracks and only grows; ReadClip takes the clip's length from it. frameRate must not
// be zero, which ReadClip sees to.
void ReadTrack(FieldVisitor& v, AnimationTrack& t, float frameRate, float& last) {
  v.Field("path", t.path);
  v.Field("component", t.component);
  v.Field("property", t.property);
  if (t.component.empty() || t.property.empty()) v.Error("a track needs 'component' and 'property'");
  NamedField(v, "type", t.kind, kTrackKinds, "track type");
  std::string atlas;
  v.Field("atlas", atlas);
  float step = 1.f / frameRate;
  v.Field("frameTime", step);
  // Sprite-sheet shorthand: one key per frame at the clip's frame rate.
  const bool frames = v.ForEach("frames", [&](size_t i) {
    AnimationKey& k = t.keys.emplace_back();
    k.time = step * float(i);
    ReadKeyValue(v, t.kind, k);
  });
  // A frame lasts one step, so the track ends one step after its last frame key: 6 frames at 12
  // per second have the last key at 5/12 s but end at 0.5 s. This has to come before 'keys' is
  // read, while t.keys holds frames only.
  if (frames) last = std::max(last, step * float(t.keys.size()));
  const bool keyed = v.ForEach("keys", [&](size_t) {
    v.InRecord([&] {
      AnimationKey& k = t.keys.emplace_back();
      v.Field("time", k.time);
      if (v.EnterField("value")) {
        ReadKeyValue(v, t.kind, k);
        v.ExitField();
      } else {
        v.Error("a key needs a 'value'");
      }
      last = std::max(last, k.time);
    });
  });
  if (!frames && !keyed) v.Error(fmt::format("track {}.{} needs 'keys' or 'frames'", t.component, t.property));
  // The sort is stable, so keys with equal times keep their order in the data.
  std::stable_sort(t.keys.begin(), t.keys.end(), [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
  // Runs after both lists are read, so the atlas applies to both: with atlas "hero.json", "run_0"
  // becomes "hero.json#run_0". Empty names stay empty, which ResolveSprite takes as no sprite.
  if (!atlas.empty())
    for (auto& k : t.keys)
      if (!k.sprite.empty()) k.sprite = atlas + "#" + k.sprite;
}

constexpr std::pair<const char*, AnimatorControllerParameterType> kParamTypes[] = {
    {"float", AnimatorControllerParameterType::Float},
    {"int", AnimatorControllerParameterType::Int},
    {"bool", AnimatorControllerParameterType::Bool},
    {"trigger", AnimatorControllerParameterType::Trigger}};

constexpr std::pair<const char*, AnimatorConditionMode> kModes[] = {
    {"if", AnimatorConditionMode::If},          {"true", AnimatorConditionMode::If},
    {"trigger", AnimatorConditionMode::If},     {"ifNot", AnimatorConditionMode::IfNot},
    {"false", AnimatorConditionMode::IfNot},    {"greater", AnimatorConditionMode::Greater},
    {"less", AnimatorConditionMode::Less},      {"equals", AnimatorConditionMode::Equals},
    {"notEqual", AnimatorConditionMode::NotEqual}};

// Floats have no equality test, and a trigger can only be tested for being set.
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

// Working state for one controller. `c` grows as the data is read, and ParseController moves it
// out at the end. clipsByName holds inline clips under their names and file clips under the
// reference as written, so states that use the same reference share one clip object.
struct ControllerReader {
  FieldVisitor& v;
  std::string asset;
  std::string baseDir;
  AnimatorController c;
  std::map<std::string, AnimationClipPtr> clipsByName;

  AnimationClipPtr ResolveClip(const std::string& ref, const std::string& state) {
    if (auto it = clipsByName.find(ref); it != clipsByName.end()) return it->second;
    // References are relative to baseDir, and SafeJoin refuses those with a ".." part. Failures
    // are not stored in clipsByName, so each state that names a bad clip gets its own error.
    std::string path = AnimationAssets::SafeJoin(baseDir, ref);
    std::string text;
    if (path.empty() || !AnimationAssets::ReadText(path, text)) {
      v.Error(fmt::format("state '{}': missing clip '{}'", state, ref));
      return nullptr;
    }
    auto clip = AnimationAssets::ParseClip(text, path);
    if (!clip) {
      v.Error(fmt::format("state '{}': clip '{}' could not be read", state, ref));
      return nullptr;
    }
    clipsByName[ref] = clip;
    c.clips.push_back(clip);
    return clip;
  }

  void ReadCondition(AnimatorCondition& cond, const std::string& from) {
    const bool named = v.Field("parameter", cond.parameter, [&](const std::string& p) {
      cond.parameterIndex = c.FindParameter(StringToHash(p));
      return cond.parameterIndex < 0 ? fmt::format("state '{}': condition on unknown parameter '{}'", from, p)
                                     : std::string();
    });
    if (!named) v.Error(fmt::format("state '{}': a condition needs a 'parameter'", from));
    // For an unknown parameter the index is negative and Bool stands in as the type, so the rest
    // of the condition can still be read; the mode check below is then skipped, as the error is
    // already reported.
    const auto type =
        cond.parameterIndex >= 0 ? c.parameters[cond.parameterIndex].type : AnimatorControllerParameterType::Bool;
    const bool flag = type == AnimatorControllerParameterType::Bool || type == AnimatorControllerParameterType::Trigger;
    // Numbers default to Equals, which ModeFits rejects for floats, so a float condition has to
    // name 'greater' or 'less' while an int one may leave the mode out.
    cond.mode = flag ? AnimatorConditionMode::If : AnimatorConditionMode::Equals;
    NamedField(v, "mode", cond.mode, kModes, "condition mode");
    if (cond.parameterIndex >= 0 && !ModeFits(cond.mode, type))
      v.Error(fmt::format("state '{}': condition mode does not fit parameter '{}'", from, cond.parameter));
    v.Field("threshold", cond.threshold);
  }

  // Stores the target as an index into `layer.states`, so the states' names and hashes must be in
  // place before this runs. `from` serves only the error texts.
  void ReadTransition(AnimatorStateTransition& t, const AnimatorControllerLayer& layer, const std::string& from) {
    v.Field("to", t.destinationName, [&](const std::string& to) {
      t.destination = layer.FindState(StringToHash(to));
      return t.destination < 0 ? fmt::format("state '{}': transition to unknown state '{}'", from, to) : std::string();
    });
    if (t.destinationName.empty()) {
      t.destination = -1;
      v.Error(fmt::format("state '{}': a transition needs 'to'", from));
    }
    // Starts true, so 'exitTime' alone is enough to turn the exit time on. A true 'hasExitTime'
    // without an 'exitTime' leaves it off, and a false one turns it off even when a time is given.
    bool hasExitTime = true;
    v.Field("hasExitTime", hasExitTime);
    t.exitTime = 0.75f;
    // An exit time counts only where the data gives one.
    t.hasExitTime = v.Field("exitTime", t.exitTime) && hasExitTime;
    t.hasFixedDuration = true;
    v.Field("fixedDuration", t.hasFixedDuration);
    v.Field("duration", t.duration, [&](float d) { return d < 0 ? std::string("duration must not be negative") : std::string(); });
    v.Field("offset", t.offset);
    t.canTransitionToSelf = true;
    v.Field("canTransitionToSelf", t.canTransitionToSelf);
    v.ForEach("conditions", [&](size_t) {
      v.InRecord([&] { ReadCondition(t.conditions.emplace_back(), from); });
    });
  }

  void ReadParameter(std::unordered_set<int>& seen) {
    AnimatorControllerParameter p;
    v.Field("name", p.name, [&](const std::string& n) {
      // Duplicates are judged by hash because parameters are looked up by hash, so two different
      // names that hash alike are refused as well.
      return seen.insert(StringToHash(n)).second ? std::string() : fmt::format("parameter '{}' is listed twice", n);
    });
    if (p.name.empty()) v.Error("a parameter needs a 'name'");
    p.nameHash = StringToHash(p.name);
    NamedField(v, "type", p.type, kParamTypes, "parameter type");
    switch (p.type) {
      case AnimatorControllerParameterType::Float: v.Field("default", p.defaultFloat); break;
      case AnimatorControllerParameterType::Int: {
        // Read as a float and cut toward zero: a default of 2.7 is stored as 2.
        float d = 0;
        v.Field("default", d);
        p.defaultInt = int(d);
        break;
      }
      case AnimatorControllerParameterType::Bool: v.Field("default", p.defaultBool); break;
      case AnimatorControllerParameterType::Trigger: {
        // A trigger keeps no default; the value is read and dropped.
        bool unused = false;
        v.Field("default", unused);
        break;
      }
    }
    c.parameters.push_back(std::move(p));
  }

  void ReadBehaviour(StateBehaviourSpec& b, const std::string& state) {
    v.Field("class", b.className, [&](const std::string& n) {
      return ClassRegistry::IsA<StateMachineBehaviour>(n)
                 ? std::string()
                 : fmt::format("state '{}': unknown state behaviour class '{}'", state, n);
    });
    // Without a usable class there is no object to read 'fields' into, so the rest of the record
    // is skipped. The callback above has reported an unknown name; only a missing one is reported
    // here.
    if (!ClassRegistry::IsA<StateMachineBehaviour>(b.className)) {
      if (b.className.empty()) v.Error(fmt::format("state '{}': a behaviour needs a 'class'", state));
      v.IgnoreRest();
      return;
    }
    b.prototype = ClassRegistry::Create<StateMachineBehaviour>(b.className);
    v.Field("fields", *b.prototype);
  }

  // Second pass over a state. Its name and hash are set and `layer.states` no longer grows, so `s`
  // stays a valid reference and transitions may point to any state of the layer.
  void ReadState(AnimatorState& s, const AnimatorControllerLayer& layer) {
    v.EnterField("name");  // read in the first pass
    v.ExitField();
    v.Field("tag", s.tag);
    s.tagHash = StringToHash(s.tag);
    v.Field("speed", s.speed);
    v.Field("clip", s.clipName, [&](const std::string& ref) {
      // ResolveClip reports its own errors, so the callback returns an empty message even when
      // s.clip ends up null.
      if (!ref.empty()) s.clip = ResolveClip(ref, s.name);
      return std::string();
    });
    v.Field("speedParameter", s.speedParameter, [&](const std::string& p) {
      s.speedParameterIndex = c.FindParameter(StringToHash(p));
      return s.speedParameterIndex < 0 || c.parameters[s.speedParameterIndex].type != AnimatorControllerParameterType::Float
                 ? fmt::format("state '{}': speed parameter '{}' is not a float parameter", s.name, p)
                 : std::string();
    });
    v.ForEach("behaviours", [&](size_t) {
      v.InRecord([&] { ReadBehaviour(s.behaviours.emplace_back(), s.name); });
    });
    v.ForEach("transitions", [&](size_t) {
      v.InRecord([&] { ReadTransition(s.transitions.emplace_back(), layer, s.name); });
    });
  }

  void ReadLayer(AnimatorControllerLayer& layer) {
    // The layer is already in c.layers at this point, so the first unnamed one is called "Layer
    // 1", not "Layer 0".
    layer.name = fmt::format("Layer {}", c.layers.size());
    v.Field("name", layer.name);
    v.Field("weight", layer.defaultWeight);
    // Names first, so transitions may point forward.
    v.ForEach("states", [&](size_t) {
      // Added before the entry is opened as a record, so a malformed entry still takes a slot and
      // states[i] in the second pass matches entry i. The reference is good only until the next
      // emplace_back.
      AnimatorState& s = layer.states.emplace_back();
      v.InRecord([&] {
        v.Field("name", s.name, [&](const std::string& n) {
          return layer.FindState(StringToHash(n)) >= 0 ? fmt::format("layer '{}': state '{}' is listed twice", layer.name, n)
                                                       : std::string();
        });
        if (s.name.empty()) v.Error(fmt::format("layer '{}': a state needs a 'name'", layer.name));
        s.nameHash = StringToHash(s.name);
        v.IgnoreRest();
      });
    });
    if (!layer.states.empty())
      v.ForEach("states", [&](size_t i) {
        // Entries that are not records are left to the first pass, which has already tried to open
        // them.
        if (v.CurrentKind() == NodeKind::Record) v.InRecord([&] { ReadState(layer.states[i], layer); });
      });
    v.ForEach("anyState", [&](size_t) {
      v.InRecord([&] { ReadTransition(layer.anyStateTransitions.emplace_back(), layer, "Any State"); });
    });
    // The first state is the default unless 'defaultState' names another. An unknown name leaves a
    // negative index along with its error.
    std::string def = layer.states.empty() ? "" : layer.states[0].name;
    layer.defaultState = 0;
    v.Field("defaultState", def, [&](const std::string& d) {
      layer.defaultState = layer.FindState(StringToHash(d));
      return layer.defaultState < 0 ? fmt::format("layer '{}': unknown default state '{}'", layer.name, d)
                                    : std::string();
    });
  }

  void Read() {
    c.name = asset;
    v.Field("name", c.name);
    std::unordered_set<int> seen;
    // Parameters come first because conditions and speed parameters turn names into indexes into
    // c.parameters, and conditions also check the type found there.
    v.ForEach("parameters", [&](size_t) { v.InRecord([&] { ReadParameter(seen); }); });
    c.Finish();
    // Read before the layers, so ResolveClip finds these by name before it tries a file. If two
    // share a name, both stay in c.clips but states get the later one.
    v.ForEach("clips", [&](size_t) {
      auto clip = AnimationAssets::ReadClip(v, "");
      if (clip->name.empty()) v.Error("an inline clip needs a 'name'");
      clipsByName[clip->name] = clip;
      c.clips.push_back(clip);
    });
    v.ForEach("layers", [&](size_t) { v.InRecord([&] { ReadLayer(c.layers.emplace_back()); }); });
    if (c.layers.empty()) v.Error("a controller needs at least one layer");
  }
};

}  // namespace

// The first of 'float', 'int' and 'string' that is present wins and the ones after it are not
// looked at; with none of them, a.kind keeps the value it came in with.
void AnimationAssets::ReadMessageArg(FieldVisitor& v, MessageArg& a) {
  if (v.Field("float", a.floatValue))
    a.kind = MessageArg::Kind::Float;
  else if (v.Field("int", a.intValue))
    a.kind = MessageArg::Kind::Int;
  else if (v.Field("string", a.stringValue))
    a.kind = MessageArg::Kind::String;
}

// Returns a clip even when errors were found, so callers can use the pointer without a null check;
// whether the result is kept is decided from the error count in the parse calls.
std::shared_ptr<AnimationClip> AnimationAssets::ReadClip(FieldVisitor& v, std::string_view fallbackName) {
  auto c = std::make_shared<AnimationClip>();
  c->name = std::string(fallbackName);
  v.InRecord([&] {
    v.Field("name", c->name);
    v.Field("frameRate", c->frameRate, [](float r) { return r > 0 ? std::string() : std::string("frameRate must be above 0"); });
    // ReadTrack divides by the rate, so a bad one is replaced here to let the remaining tracks be
    // read and their errors reported too.
    if (c->frameRate <= 0) c->frameRate = 60;
    v.Field("loop", c->loop);
    float last = 0;
    v.ForEach("tracks", [&](size_t) {
      v.InRecord([&] { ReadTrack(v, c->tracks.emplace_back(), c->frameRate, last); });
    });
    v.ForEach("events", [&](size_t) {
      v.InRecord([&] {
        AnimationEvent& e = c->events.emplace_back();
        v.Field("time", e.time);
        v.Field("function", e.functionName);
        if (e.functionName.empty()) v.Error("an event needs a 'function'");
        ReadMessageArg(v, e.arg);
        last = std::max(last, e.time);
      });
    });
    std::stable_sort(c->events.begin(), c->events.end(),
                     [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    // Without a 'length' in the data the clip ends at its latest frame end, key or event. A given
    // 'length' replaces that, whether shorter or longer.
    c->length = last;
    v.Field("length", c->length, [](float l) { return l < 0 ? std::string("length must not be negative") : std::string(); });
  });
  return c;
}

// Works on the path's text, part by part, without touching the disk. An empty or absolute path, or
// one with a ".." part, gives an empty string, which callers take as failure; a file name such as
// "run..json" passes because only whole parts are compared.
std::string AnimationAssets::SafeJoin(const std::string& baseDir, std::string_view relative) {
  std::filesystem::path rel(relative);
  if (relative.empty() || rel.is_absolute()) return {};
  for (const auto& part : rel)
    if (part == "..") return {};
  return (std::filesystem::path(baseDir) / rel).string();
}

// `out` is changed only when the file could be opened.
bool AnimationAssets::ReadText(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// The file's stem is the fallback, so a clip from "clips/run.json" without a 'name' is called
// "run".
AnimationClipPtr AnimationAssets::ParseClip(std::string_view text, std::string_view assetName) {
  std::shared_ptr<AnimationClip> clip;
  const size_t errors =
      Serialization::ReadText(text, assetName, [&](FieldVisitor& v) { clip = ReadClip(v, Stem(assetName)); });
  if (errors > 0) return nullptr;
  return clip;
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
  AnimatorController controller;
  // State behaviours can have fields that name data assets, which this context resolves; it must
  // live until ReadText returns.
  AssetContext ctx;
  const size_t errors = Serialization::ReadText(
      text, assetName,
      [&](FieldVisitor& v) {
        ControllerReader r{v, std::string(assetName), baseDir, {}, {}};
        v.InRecord([&] { r.Read(); });
        controller = std::move(r.c);
      },
      &ctx);
  if (errors > 0) return nullptr;
  return std::make_shared<AnimatorController>(std::move(controller));
}

std::string AnimationAssets::AssetsRoot() {
  if (World* w = World::Current()) return AssetDatabase::Of(*w).root().string();
  return AssetDatabase::DefaultRoot().string();
}

namespace {
// The file of a controller named by its path under an assets folder; empty (and said) when the
// path would leave the folder.
std::string ControllerFile(const std::string& root, std::string_view assetPath) {
  std::string full = AnimationAssets::SafeJoin(root, assetPath);
  if (full.empty()) Log::Error("Animator controller '{}': not a path under the assets folder", assetPath);
  return full;
}
}  // namespace

// With a current world the controller goes through that world's store. Without one nothing keeps
// it, so each call parses the file again and returns a separate object.
AnimatorControllerPtr AnimationAssets::LoadControllerAsset(std::string_view assetPath) {
  if (World* w = World::Current()) return LoadControllerAsset(AssetDatabase::Of(*w), assetPath);
  std::string full = ControllerFile(AssetsRoot(), assetPath);
  return full.empty() ? nullptr : LoadController(full);
}

AnimatorControllerPtr AnimationAssets::LoadControllerAsset(AssetDatabase& store, std::string_view assetPath) {
  std::string full = ControllerFile(store.root().string(), assetPath);
  if (full.empty()) return nullptr;
  if (auto c = store.FindLoaded<AnimatorController>(full)) return c;
  auto c = LoadController(full);
  // A failed load is not kept, so the next request for the same path reads the file again and
  // repeats its errors.
  if (c) store.KeepLoaded(full, c);
  return c;
}

AnimatorControllerPtr AnimationAssets::LoadController(const std::string& path) {
  std::string text;
  if (!ReadText(path, text)) {
    Log::Error("Animator controller '{}': cannot be read", path);
    return nullptr;
  }
  // The controller's own folder becomes the base for its clip references: "units/hero.json" naming
  // "clips/run.json" reads "units/clips/run.json".
  return ParseController(text, path, DirOf(path));
}

}  // namespace Engine
