// The character selection's views and texts on the real main menu: join and player texts, the
// hero name, the view's show callbacks, previews that never get their controller or that a
// newer choice overtakes, and the frame mover's part-way callback.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game/character/CharacterSelectSO.h"
#include "game/core/streaming/AnimatorManager.h"
#include "game/input/selection/UICharacterSelectButton.h"
#include "game/input/selection/UICharacterView.h"
#include "game/input/selection/UICharacterViewController.h"
#include "game/input/selection/UIPlayerFrameMover.h"
#include "game/input/selection/UIPlayerInfoContainer.h"
#include "game/input/selection/UIPlayerSelection.h"
#include "tests/game/ui/MenuFixture.h"

using namespace MenuTesting;
using UI::SelectState;

namespace {

struct CharacterViews : MenuRun {
  std::vector<Engine::Gamepad*> pads;
  void Open(int players) {
    for (int i = 0; i < players; ++i) pads.push_back(scripted().AddGamepad("Pad " + std::to_string(i + 1)));
    tw.StepSeconds(1);
    Press(pads[0], "buttonSouth", 0.6);
    Press(pads[0], "buttonSouth", 0.6);
    ASSERT_TRUE(Shown("CharacterSelection"));
    for (int i = 1; i < players; ++i) Press(pads[i], "start", 0.1);
    tw.StepSeconds(0.5);
  }
  UI::UIPlayerSelection* Panel(int i) {
    for (auto* p : UI::UIPlayerSelection::SelectPlayers(world()))
      if (p->PlayerIndex() == i) return p;
    return nullptr;
  }
  UI::UIPlayerInfoContainer* Info(int i) { return Panel(i)->CharacterView()->playerInfoContainer.Get(); }
  std::shared_ptr<Core::Character::CharacterSelectSO> Hero(const std::string& path) {
    return Engine::AssetDatabase::Of(world()).Load<Core::Character::CharacterSelectSO>(path);
  }
  const Engine::AnimatorController* ControllerOf(Engine::GameObject* preview) {
    auto* anim = preview ? preview->GetComponentInChildren<Engine::Animator>(true) : nullptr;
    return anim ? anim->runtimeAnimatorController().get() : nullptr;
  }
  const Engine::AnimatorController* Streamed(const std::string& address) {
    auto* m = Core::AnimatorManager::Instance();
    auto it = m->_animatorsHandles.find(address);
    return it == m->_animatorsHandles.end() || !it->second.Result() ? nullptr : it->second.Result()->Controller().get();
  }
};

}  // namespace

TEST_F(CharacterViews, EmptyPanelsShowTheJoinSentenceAroundTheButtonAndJoinedOnesTheirPlayer) {
  LoadMenu();
  Open(2);
  UI::UIPlayerInfoContainer* empty = Info(2);
  EXPECT_TRUE(empty->joinLabel->activeInHierarchy());
  EXPECT_FALSE(empty->playerTextField->gameObject()->activeSelf());
  // "Press {0} to {1}" with the button text START: the parts before and after it.
  EXPECT_EQ(empty->joinTextFields[0]->text(), "<font-weight='300'>Press");
  EXPECT_EQ(empty->joinTextFields[1]->text(),
            "to <uppercase><B><I><font-weight='600'>join</font-weight></I></B></uppercase></font-weight>");
  EXPECT_EQ(empty->joinTextFields[1]->GetParsedText(), "to JOIN");

  UI::UIPlayerInfoContainer* joined = Info(1);
  EXPECT_FALSE(joined->joinLabel->activeSelf());
  EXPECT_TRUE(joined->playerTextField->gameObject()->activeSelf());
  EXPECT_EQ(joined->playerTextField->GetParsedText(), "PLAYER 2");
  EXPECT_EQ(joined->characterNameTextField->GetParsedText(), "ZEZIZ");
}

TEST_F(CharacterViews, AShowAfterAHideRunsOnlyItsOwnCallback) {
  LoadMenu();
  Open(1);
  UI::UICharacterView* view = Panel(3)->CharacterView();
  int first = 0, second = 0;
  view->ShowPanel(true, [&] { ++first; });
  view->ShowPanel(false, nullptr);
  view->ShowPanel(true, [&] { ++second; });
  tw.StepSeconds(0.5);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 1);
}

TEST_F(CharacterViews, APreviewWhoseControllerNeverArrivesEndsItsWaitAndShowsNothing) {
  LoadMenu();
  Engine::GameObject* rosterObject = Any("Roster");
  ASSERT_TRUE(rosterObject);
  auto* roster = rosterObject->GetComponent<UI::UICharacterViewController>();
  roster->characters[1] = Hero("tests/characterselect/LostSelect.json");  // the scene's roster, one entry broken
  Open(2);
  ASSERT_EQ(Panel(1)->CurrentCharacterButton()->Character->characterName, "Lost");
  Engine::GameObject* preview = Panel(1)->spawnedCharacter.Get();
  ASSERT_TRUE(preview);
  EXPECT_FALSE(preview->activeSelf()) << "nothing is shown";
  EXPECT_EQ(ControllerOf(preview), nullptr);
  EXPECT_TRUE(Engine::Log::Contains(Engine::LogLevel::Warning, "its animator controller never arrived"));
  Press(pads[1], "dpad/right");
  tw.StepSeconds(0.3);
  Engine::GameObject* next = Panel(1)->spawnedCharacter.Get();
  ASSERT_TRUE(next);
  EXPECT_TRUE(next->activeSelf());
  EXPECT_EQ(ControllerOf(next), Streamed("characters/animator/Vedade.animator.json"));
}

TEST_F(CharacterViews, ALateSpawnNeverReplacesANewerChoice) {
  LoadMenu();
  Open(1);
  UI::UIPlayerSelection* panel = Panel(0);
  // The slow hero's controller is not streamed yet; Vedade's is.
  panel->SpawnCharacter(Hero("tests/characterselect/SlowSelect.json"), 0);
  panel->SpawnCharacter(Hero("characters/heroes/Vedade/VedadeSelect.json"), 0);
  Engine::GameObject* newest = panel->spawnedCharacter.Get();
  ASSERT_TRUE(tw.StepUntil([&] { return Streamed("characters/animator/Brute.animator.json") != nullptr; }, 600));
  tw.StepSeconds(0.2);
  EXPECT_EQ(panel->spawnedCharacter.Get(), newest);
  EXPECT_EQ(ControllerOf(newest), Streamed("characters/animator/Vedade.animator.json"));
  int previews = 0;
  for (auto* a : panel->CharacterView()->GetSpawnPoint()->gameObject()->GetComponentsInChildren<Engine::Animator>(true))
    previews += a->IsDestroyRequested() ? 0 : 1;
  EXPECT_EQ(previews, 1) << "one preview under the spawn point";
}

TEST_F(CharacterViews, AFrameMoveRunsItsCallbackPartWayWhileStillMoving) {
  auto* go = tw.Create("Frame");
  auto* rect = go->AddComponent<Engine::RectTransform>();
  auto* mover = go->AddComponent<UI::UIPlayerFrameMover>();
  mover->movingFrameTransform = rect;
  mover->endPositionX = 100;
  int called = 0;
  float xWhenCalled = -1;
  mover->MovePanel(true, 1.f, [&] {
    ++called;
    xWhenCalled = rect->anchoredPosition.x;
  });
  tw.StepSeconds(0.3);
  EXPECT_EQ(called, 0);
  tw.StepSeconds(0.12);
  EXPECT_EQ(called, 1) << "0.38 s into a 1 s move";
  EXPECT_GT(xWhenCalled, 0.f);
  EXPECT_LT(xWhenCalled, 100.f);
  tw.StepSeconds(1);
  EXPECT_EQ(called, 1);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 100.f);
  mover->TestReset();
  tw.StepSeconds(1);
  EXPECT_FLOAT_EQ(rect->anchoredPosition.x, 0.f);
}
