// The real main menu, heard: moving through its list and choosing an entry play the interface
// sounds of the effect list.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/scene/ServiceRegistry.h"
#include "game/audio/AudioClips.h"
#include "game/audio/SoundManager.h"
#include "tests/game/ui/MenuFixture.h"

namespace {

class MenuSounds : public MenuTesting::MenuRun {};

TEST_F(MenuSounds, SelectingAndChoosingMenuEntriesPlayTheirInterfaceSounds) {
  LoadMenu();
  auto* keys = scripted().AddKeyboard();
  tw.StepSeconds(1);
  auto* sound = Engine::ServiceRegistry::Find<Core::Audio::SoundManager>(nullptr);
  ASSERT_TRUE(sound) << "the managers' scene brings the sound manager";
  std::set<std::string> heard;
  auto listen = [&](double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      tw.Step();
      for (auto* c : sound->PlayingClips()) heard.insert(Core::Audio::AudioClips::PathOf(world(), c->Clip().get()));
    }
  };
  Tap(keys, "space");
  listen(0.6);
  EXPECT_TRUE(heard.count("ui/Selection")) << "the list opens with an entry selected";
  heard.clear();
  Tap(keys, "downArrow");
  listen(0.2);
  EXPECT_TRUE(heard.count("ui/Selection")) << "the next entry";
  Tap(keys, "a");
  listen(0.2);
  EXPECT_TRUE(heard.count("ui/Accept")) << "the entry chosen";
}

}  // namespace
