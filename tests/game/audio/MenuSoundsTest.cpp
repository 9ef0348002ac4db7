// The real main menu, heard: moving through its list and choosing an entry play the interface
// sounds of the effect list. The character-selection and pause sound components are bound to
// the menu's selection events here, as a designer binds them, since their own screens are not
// built yet.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/scene/ServiceRegistry.h"
#include "game/audio/AudioClips.h"
#include "game/audio/SoundManager.h"
#include "game/audio/UISFXSounds.h"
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
  // Samples after each frame and not just at the end, so a sound that is over before the wait ends
  // still counts. A wait of 0.2 s is 12 frames.
  auto listen = [&](double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      tw.Step();
      for (auto* c : sound->PlayingClips()) heard.insert(Core::Audio::AudioClips::PathOf(world(), c->Clip().get()));
    }
  };
  Tap(keys, "space");
  listen(0.6);
  EXPECT_TRUE(heard.count("ui/Selection")) << "the list opens with an entry selected";
  // Without this the ui/Selection from opening the list would satisfy the next check.
  heard.clear();
  Tap(keys, "downArrow");
  listen(0.2);
  EXPECT_TRUE(heard.count("ui/Selection")) << "the next entry";
  Tap(keys, "a");
  listen(0.2);
  EXPECT_TRUE(heard.count("ui/Accept")) << "the entry chosen";
}

TEST_F(MenuSounds, CharacterSelectionAndPauseSoundsBoundToSelectionEventsPlayTheirIds) {
  LoadMenu();
  auto* keys = scripted().AddKeyboard();
  tw.StepSeconds(1);
  auto* sound = Engine::ServiceRegistry::Find<Core::Audio::SoundManager>(nullptr);
  ASSERT_TRUE(sound);
  auto buttonSounds = world().FindObjectsOfType<Core::UIButtonSounds>(true);
  // A single match makes index 0 a sure way to the object that also takes the two added
  // components.
  ASSERT_EQ(buttonSounds.size(), 1u);
  Engine::GameObject* events = buttonSounds[0]->gameObject();
  events->AddComponent<Core::UICharacterSelectionSounds>();
  events->AddComponent<Core::UIPauseMenuSounds>();
  Engine::GameObject* list = Any("Buttons");
  ASSERT_TRUE(list);
  auto entries = list->GetComponentsInChildren<Core::UISelectionHandler>(true);
  std::vector<std::string> names;
  for (auto* e : entries) names.push_back(e->gameObject()->name());
  // The table below reaches entries by index, so the order is pinned first: entries[1] is Options
  // and entries[4] is Quit.
  ASSERT_EQ(names, (std::vector<std::string>{"Play", "Options", "MusicRoom", "Credits", "Quit"}));

  // Down the list each entry entered plays one sound; back up each entry left plays one.
  struct Step {
    const char* key;
    Core::SceneEvent* event;
    const char* method;
    const char* clip;
  };
  // From Play, four moves down enter Options, MusicRoom, Credits and Quit; three moves up leave
  // Quit, Credits and MusicRoom and end on Options, which the last check confirms.
  const Step steps[] = {
      {"downArrow", &entries[1]->onSelect, "PlayOnCharacterChange", "ui/CharacterSelect"},
      {"downArrow", &entries[2]->onSelect, "PlayOnCharacterVariantChange", "ui/CharacterColorVariant"},
      {"downArrow", &entries[3]->onSelect, "PlayOnCharacterSelected", "ui/CharacterAccept"},
      {"downArrow", &entries[4]->onSelect, "PlayOnCancel", "ui/SelectScreenCancel"},
      {"upArrow", &entries[4]->onDeselect, "PlayOnFinishSelection", "ui/SelectScreenFinish"},
      {"upArrow", &entries[3]->onDeselect, "PlayOnPauseOn", "ui/PauseStart"},
      {"upArrow", &entries[2]->onDeselect, "PlayOnPauseOff", "ui/PauseEnd"},
  };
  // A binding holds the object and a method name, and all seven are in place before the list
  // opens. Since they stay bound, one move can sound two: going up from Quit leaves it and also
  // enters Credits again, whose select event plays ui/CharacterAccept.
  for (const Step& s : steps) s.event->calls.push_back({events, s.method});

  Tap(keys, "space");
  tw.StepSeconds(0.6);
  ASSERT_EQ(Selected(), "Play");
  for (const Step& s : steps) {
    // A new set per move, and a check that the clip is among those heard rather than the sole one,
    // because of such second sounds.
    std::set<std::string> heard;
    Tap(keys, s.key);
    for (int i = 0; i < 15; ++i) {
      tw.Step();
      for (auto* c : sound->PlayingClips()) heard.insert(Core::Audio::AudioClips::PathOf(world(), c->Clip().get()));
    }
    EXPECT_TRUE(heard.count(s.clip)) << s.method << " after " << s.key << " to " << Selected();
  }
  EXPECT_EQ(Selected(), "Options");
}

}  // namespace
