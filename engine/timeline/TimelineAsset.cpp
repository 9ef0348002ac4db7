#include "engine/timeline/TimelineAsset.h"

#include <algorithm>
#include <filesystem>

#include "engine/animation/AnimationAssets.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/scene/World.h"
#include "engine/serialization/Json.h"
#include "engine/serialization/NamedField.h"

namespace Engine {

namespace {

constexpr std::pair<const char*, TimelineTrackType> kTrackTypes[] = {{"activation", TimelineTrackType::Activation},
                                                                     {"animation", TimelineTrackType::Animation},
                                                                     {"signal", TimelineTrackType::Signal},
                                                                     {"audio", TimelineTrackType::Audio}};
constexpr std::pair<const char*, ActivationPostPlayback> kPostPlayback[] = {{"leaveAsIs", ActivationPostPlayback::LeaveAsIs},
                                                                            {"active", ActivationPostPlayback::Active},
                                                                            {"inactive", ActivationPostPlayback::Inactive},
                                                                            {"revert", ActivationPostPlayback::Revert}};

// "clip": an inline clip record, or a clip file next to the timeline.
AnimationClipPtr ReadAnimation(FieldVisitor& v, const std::string& baseDir, const std::string& track) {
  if (!v.EnterField("clip")) {
    v.Error(fmt::format("track '{}': an animation clip needs 'clip'", track));
    return nullptr;
  }
  AnimationClipPtr clip;
  if (v.CurrentKind() == NodeKind::Record) {
    clip = AnimationAssets::ReadClip(v, track);
  } else if (v.CurrentKind() != NodeKind::String) {
    v.Error(fmt::format("track '{}': 'clip' must be a clip or a file", track));
  } else {
    std::string ref;
    Visit(v, ref);
    std::string path = AnimationAssets::SafeJoin(baseDir, ref);
    std::string text;
    if (path.empty() || !AnimationAssets::ReadText(path, text))
      v.Error(fmt::format("track '{}': missing clip '{}'", track, ref));
    else if (!(clip = AnimationAssets::ParseClip(text, path)))
      v.Error(fmt::format("track '{}': clip '{}' could not be read", track, path));
  }
  v.ExitField();
  return clip;
}

void ReadClip(FieldVisitor& v, TimelineTrack& tr, const std::string& baseDir, double& last) {
  TimelineClip c;
  v.Field("start", c.start);
  double end = 0;
  c.duration = -1;
  if (v.Field("end", end)) c.duration = end - c.start;
  else v.Field("duration", c.duration);
  v.Field("clipIn", c.clipIn);
  v.Field("volume", c.volume);
  v.Field("loop", c.loop);
  if (tr.type == TimelineTrackType::Animation) {
    c.animation = ReadAnimation(v, baseDir, tr.name);
    if (c.duration < 0 && c.animation) c.duration = c.animation->length;
  } else if (tr.type == TimelineTrackType::Audio) {
    v.Field("clip", c.audioClip);
    if (c.audioClip.empty()) v.Error(fmt::format("track '{}': an audio clip needs 'clip'", tr.name));
  }
  if (c.start < 0 || c.duration < 0)
    v.Error(fmt::format("track '{}': a clip needs a start and a duration of 0 or more", tr.name));
  last = std::max(last, c.end());
  tr.clips.push_back(std::move(c));
}

void ReadTrack(FieldVisitor& v, TimelineTrack& tr, const std::string& baseDir, double& last) {
  if (!NamedField(v, "type", tr.type, kTrackTypes, "track type")) v.Error("a track needs a 'type'");
  v.Field("name", tr.name);
  if (tr.name.empty()) v.Error("a track needs a 'name' (its binding key)");
  v.Field("muted", tr.muted);
  NamedField(v, "postPlayback", tr.postPlayback, kPostPlayback, "postPlayback");
  v.ForEach("clips", [&](size_t) { v.InRecord([&] { ReadClip(v, tr, baseDir, last); }); });
  v.ForEach("signals", [&](size_t) {
    v.InRecord([&] {
      TimelineSignal& s = tr.signals.emplace_back();
      v.Field("time", s.time);
      v.Field("method", s.method);
      if (s.method.empty()) v.Error(fmt::format("track '{}': a signal needs a 'method'", tr.name));
      AnimationAssets::ReadMessageArg(v, s.arg);
      last = std::max(last, s.time);
    });
  });
  std::stable_sort(tr.clips.begin(), tr.clips.end(), [](auto& a, auto& b) { return a.start < b.start; });
  std::stable_sort(tr.signals.begin(), tr.signals.end(), [](auto& a, auto& b) { return a.time < b.time; });
}

}  // namespace

TimelineAssetPtr TimelineAsset::Parse(std::string_view text, std::string_view assetName, const std::string& baseDir) {
  auto t = std::make_shared<TimelineAsset>();
  t->name = std::filesystem::path(assetName).stem().string();
  const size_t errors = Serialization::ReadText(text, assetName, [&](FieldVisitor& v) {
    v.InRecord([&] {
      v.Field("name", t->name);
      double last = 0;
      v.ForEach("tracks", [&](size_t) {
        v.InRecord([&] { ReadTrack(v, t->tracks.emplace_back(), baseDir, last); });
      });
      t->duration = last;
      v.Field("duration", t->duration);
    });
  });
  if (errors > 0) return nullptr;
  return t;
}

TimelineAssetPtr TimelineAsset::LoadAsset(std::string_view assetPath) {
  std::string full = AnimationAssets::SafeJoin(AnimationAssets::AssetsRoot(), assetPath);
  if (full.empty()) {
    Log::Error("Timeline '{}': not a path under the assets folder", assetPath);
    return nullptr;
  }
  AssetDatabase* store = World::Current() ? &AssetDatabase::Of(*World::Current()) : nullptr;
  if (store)
    if (auto t = store->FindLoaded<TimelineAsset>(full)) return t;
  auto t = Load(full);
  if (t && store) store->KeepLoaded(full, t);
  return t;
}

TimelineAssetPtr TimelineAsset::Load(const std::string& path) {
  std::string text;
  if (!AnimationAssets::ReadText(path, text)) {
    Log::Error("Timeline '{}': cannot be read", path);
    return nullptr;
  }
  return Parse(text, path, std::filesystem::path(path).parent_path().string());
}

}  // namespace Engine
