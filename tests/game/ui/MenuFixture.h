#pragma once
// The managers' scene (input manager, slots) with the real main menu loaded beside it, the
// string tables initialised and the game's fonts; players are scripted devices.
#include <string>

#include "engine/localization/Localization.h"
#include "engine/testing/DemoScene.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/EventSystem.h"
#include "game/character/CharacterSelectSO.h"
#include "game/input/selection/UICharacterSelectButton.h"
#include "game/input/selection/UIPlayerSelection.h"
#include "game/ui/MenuView.h"
#include "tests/game/input/InputFixture.h"

namespace MenuTesting {

class MenuRun : public InputTesting::InputRun {
 protected:
  void SetUp() override {
    Start(Porting::PlatformKind::PC);
    Engine::Testing::UseAssets(BRAWLER_SOURCE_DIR "/assets");
    auto& loc = Engine::Localization::Of(world());
    (void)loc.InitializationOperation();
    ASSERT_TRUE(tw.StepUntil([&] { return loc.IsInitialized(); }, 120));
    loc.SelectLocale(0);
  }
  /// Loads the real main menu and makes it the active scene.
  void LoadMenu() {
    Engine::SceneManager::Of(world()).LoadScene("MainMenu", Engine::LoadSceneMode::Additive);
    tw.Step(1);
    Engine::Scene* s = world().GetSceneByName("MainMenu");
    ASSERT_TRUE(s);
    world().SetActiveScene(s);
    tw.Step(2);
  }
  UI::MenuView* View(const std::string& name) {
    for (auto* v : world().FindObjectsOfType<UI::MenuView>(true))
      if (v->gameObject()->name() == name) return v;
    return nullptr;
  }
  /// An object by name, inactive ones too.
  Engine::GameObject* Any(const std::string& name) {
    for (auto* t : world().FindObjectsOfType<Engine::RectTransform>(true))
      if (t->gameObject()->name() == name) return t->gameObject();
    return nullptr;
  }
  bool Shown(const std::string& view) {
    UI::MenuView* v = View(view);
    return v && v->gameObject()->activeInHierarchy();
  }
  std::string Selected() {
    Engine::EventSystem* es = Engine::EventSystem::Current(world());
    Engine::GameObject* go = es ? es->currentSelectedGameObject() : nullptr;
    return go ? go->name() : std::string("(none)");
  }
  /// The character selection's panel of player `i`, and the hero it points at.
  UI::UIPlayerSelection* Panel(int i) {
    for (auto* p : UI::UIPlayerSelection::SelectPlayers(world()))
      if (p->PlayerIndex() == i) return p;
    return nullptr;
  }
  std::string Hero(int i) {
    auto* b = Panel(i)->CurrentCharacterButton();
    return b && b->Character ? b->Character->characterName : std::string("(none)");
  }
  /// Presses `control` for one frame, then lets frames pass for `settle` seconds.
  void Press(Engine::InputDevice* d, const char* control, double settle = 0.1) {
    Tap(d, control);
    tw.StepSeconds(settle);
  }
};

}  // namespace MenuTesting
