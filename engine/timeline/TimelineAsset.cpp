/*
 * Turns timeline JSON into a shared, read-only asset. LoadAsset resolves a path under the assets
 * folder and consults a cache, Load reads the file's text, and Parse builds the tracks. The
 * helpers report bad data by throwing, and Parse catches that, malformed JSON included, in one
 * place, so a timeline is returned whole or not at all. What Parse guarantees, such as named
 * tracks, sorted clips and no negative clip times, is what the director can then rely on.
 */
#include "engine/timeline/TimelineAsset.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/AnimationJson.h"
#include "engine/core/Log.h"

namespace Engine {

using nlohmann::json;
using detail::BoolOr;
using detail::DataError;
using detail::NumberOr;
using detail::StringOr;

namespace {

TimelineTrackType ReadType(const std::string& s) {
  if (s == "activation") return TimelineTrackType::Activation;
  if (s == "animation") return TimelineTrackType::Animation;
  if (s == "signal") return TimelineTrackType::Signal;
  if (s == "audio") return TimelineTrackType::Audio;
  throw DataError(fmt::format("unknown track type '{}' (activation, animation, signal or audio)", s));
}

ActivationPostPlayback ReadPost(const std::string& s) {
  if (s == "leaveAsIs") return ActivationPostPlayback::LeaveAsIs;
  if (s == "active") return ActivationPostPlayback::Active;
  if (s == "inactive") return ActivationPostPlayback::Inactive;
  if (s == "revert") return ActivationPostPlayback::Revert;
  throw DataError(fmt::format("unknown postPlayback '{}' (leaveAsIs, active, inactive or revert)", s));
}

// Accepts a clip written inline as an object or a file name relative to baseDir. Failure to find
// or parse the file throws, so the caller can read the clip's length without a null check.
AnimationClipPtr ReadAnimation(const json& cj, const std::string& baseDir, const std::string& track) {
  auto it = cj.find("clip");
  if (it == cj.end()) throw DataError(fmt::format("track '{}': an animation clip needs 'clip'", track));
  if (it->is_object()) return std::make_shared<AnimationClip>(detail::ReadClip(*it, track));
  if (!it->is_string()) throw DataError(fmt::format("track '{}': 'clip' must be a clip or a file", track));
  std::string path = AnimationAssets::SafeJoin(baseDir, it->get<std::string>());
  std::string text;
  if (path.empty() || !AnimationAssets::ReadText(path, text))
    throw DataError(fmt::format("track '{}': missing clip '{}'", track, it->get<std::string>()));
  auto clip = AnimationAssets::ParseClip(text, path);
  if (!clip) throw DataError(fmt::format("track '{}': clip '{}' could not be read", track, path));
  return clip;
}

}  // namespace

TimelineAssetPtr TimelineAsset::Parse(std::string_view text, std::string_view assetName, const std::string& baseDir) {
  try {
    auto j = json::parse(text);
    if (!j.is_object()) throw DataError("a timeline must be an object");
    auto t = std::make_shared<TimelineAsset>();
    // Without a name in the data, the file name minus folder and extension is used:
    // "cuts/intro.json" gives "intro".
    t->name = StringOr(j, "name", std::filesystem::path(assetName).stem().string());
    double last = 0;
    for (const auto& tj : j.value("tracks", json::array())) {
      TimelineTrack tr;
      tr.type = ReadType(StringOr(tj, "type"));
      tr.name = StringOr(tj, "name");
      if (tr.name.empty()) throw DataError("a track needs a 'name' (its binding key)");
      tr.muted = BoolOr(tj, "muted", false);
      tr.postPlayback = ReadPost(StringOr(tj, "postPlayback", "leaveAsIs"));
      for (const auto& cj : tj.value("clips", json::array())) {
        TimelineClip c;
        c.start = NumberOr(cj, "start", 0);
        // An end takes precedence over a duration: start 2 and end 5 give 3 seconds. With neither,
        // -1 marks the length as missing; an animation clip then takes its source clip's length,
        // while other track types are rejected by the range check below.
        if (cj.contains("end"))
          c.duration = NumberOr(cj, "end", 0) - c.start;
        else
          c.duration = NumberOr(cj, "duration", -1);
        c.clipIn = NumberOr(cj, "clipIn", 0);
        c.volume = NumberOr(cj, "volume", 1);
        c.loop = BoolOr(cj, "loop", false);
        if (tr.type == TimelineTrackType::Animation) {
          c.animation = ReadAnimation(cj, baseDir, tr.name);
          if (c.duration < 0) c.duration = c.animation->length;
        } else if (tr.type == TimelineTrackType::Audio) {
          c.audioClip = StringOr(cj, "clip");
          if (c.audioClip.empty()) throw DataError(fmt::format("track '{}': an audio clip needs 'clip'", tr.name));
        }
        if (c.start < 0 || c.duration < 0)
          throw DataError(fmt::format("track '{}': a clip needs a start and a duration of 0 or more", tr.name));
        // Tracks the latest clip end or signal time across all tracks, which becomes the duration
        // when the data gives none.
        last = std::max(last, c.end());
        tr.clips.push_back(std::move(c));
      }
      for (const auto& sj : tj.value("signals", json::array())) {
        TimelineSignal s;
        s.time = NumberOr(sj, "time", 0);
        s.method = StringOr(sj, "method");
        if (s.method.empty()) throw DataError(fmt::format("track '{}': a signal needs a 'method'", tr.name));
        s.arg = detail::ReadArg(sj);
        last = std::max(last, s.time);
        tr.signals.push_back(std::move(s));
      }
      // Data may list clips and signals in any order. The stable sort keeps the written order for
      // equal starts, which decides which of two animation clips the director applies last.
      std::stable_sort(tr.clips.begin(), tr.clips.end(), [](auto& a, auto& b) { return a.start < b.start; });
      std::stable_sort(tr.signals.begin(), tr.signals.end(), [](auto& a, auto& b) { return a.time < b.time; });
      t->tracks.push_back(std::move(tr));
    }
    t->duration = NumberOr(j, "duration", float(last));
    return t;
  } catch (const std::exception& e) {
    Log::Error("Timeline '{}': {}", assetName, e.what());
    return nullptr;
  }
}

TimelineAssetPtr TimelineAsset::LoadAsset(std::string_view assetPath) {
  // Weak entries share an asset without keeping it alive. Once its last holder lets go, lock()
  // fails and the file is read again, replacing the expired entry.
  static std::map<std::string, std::weak_ptr<const TimelineAsset>, std::less<>> cache;
  std::string full = AnimationAssets::SafeJoin(AnimationAssets::AssetsRoot(), assetPath);
  if (full.empty()) {
    Log::Error("Timeline '{}': not a path under the assets folder", assetPath);
    return nullptr;
  }
  if (auto it = cache.find(full); it != cache.end())
    if (auto t = it->second.lock()) return t;
  auto t = Load(full);
  // A failed load is not stored, so the next call tries the file again.
  if (t) cache[full] = t;
  return t;
}

TimelineAssetPtr TimelineAsset::Load(const std::string& path) {
  std::string text;
  if (!AnimationAssets::ReadText(path, text)) {
    Log::Error("Timeline '{}': cannot be read", path);
    return nullptr;
  }
  // The timeline's own folder becomes the base directory, so clip files it names are looked up
  // relative to it.
  return Parse(text, path, std::filesystem::path(path).parent_path().string());
}

}  // namespace Engine
