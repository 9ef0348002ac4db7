#pragma once
// The game's sound managers from their template, on the null audio device, in a world of real
// characters; what the sound manager plays is read by clip name.
#include <set>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/scene/ServiceRegistry.h"
#include "game/audio/AudioClips.h"
#include "game/audio/AudioSettings.h"
#include "game/audio/OmbrakObjListManager.h"
#include "game/audio/SoundManager.h"
#include "tests/game/character/UnitFixtures.h"

namespace AudioTesting {

using Core::Audio::AudioClipController;
using Core::Audio::ClipType;
using Core::Audio::SoundManager;

struct AudioWorld : CharacterTesting::UnitWorld {
  SoundManager* sound = nullptr;
  Ombrak::OmbrakObjListManager* lists = nullptr;
  explicit AudioWorld(bool managers = true) {
    Core::AudioSettings::playOriginalSoundtrack = false;
    if (!managers) return;
    if (Engine::GameObject* t = Engine::AssetDatabase::Of(tw.world()).LoadTemplate("audio/AudioManagers.template.json"))
      tw->Instantiate(*t);
    tw.Step();
    sound = Engine::ServiceRegistry::Find<SoundManager>(nullptr);
    lists = Engine::ServiceRegistry::Find<Ombrak::OmbrakObjListManager>(nullptr);
  }
  ~AudioWorld() { Core::AudioSettings::playOriginalSoundtrack = false; }

  Core::Audio::AudioClipPtr Clip(const std::string& name) { return Core::Audio::AudioClips::Get(tw.world(), name); }
  /// The names of the clips in play, in the order they started.
  std::vector<std::string> Playing(ClipType type) {
    std::vector<std::string> out;
    for (AudioClipController* c : sound->PlayingClips())
      if (c->GetClipType() == type) out.push_back(Core::Audio::AudioClips::PathOf(tw.world(), c->Clip().get()));
    return out;
  }
  AudioClipController* Controller(const std::string& name) {
    for (AudioClipController* c : sound->PlayingClips())
      if (c->Clip() == Clip(name)) return c;
    return nullptr;
  }
  float Volume(AudioClipController* c) { return c && c->_source ? c->_source->volume : -1.f; }
};

/// Every clip name the sound manager started while `run` ran, one check a frame.
template <class F>
std::set<std::string> HeardWhile(AudioWorld& w, int frames, F&& perFrame) {
  std::set<std::string> heard;
  for (int i = 0; i < frames; ++i) {
    perFrame(i);
    w.tw.Step();
    for (AudioClipController* c : w.sound->PlayingClips())
      heard.insert(Core::Audio::AudioClips::PathOf(w.tw.world(), c->Clip().get()));
  }
  return heard;
}

}  // namespace AudioTesting
