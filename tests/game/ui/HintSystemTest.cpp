// The control prompts: one shown at a time, pinned prompts stay up.
#include <gtest/gtest.h>

#include <map>

#include "engine/serialization/Json.h"
#include "engine/testing/TestWorld.h"
#include "game/ui/hints/HintSystem.h"

using UI_Hint::HintType;

namespace {

// Four prompts stand in for the scene's list. Each starts inactive and is kept in `prompts` by
// type as well, so a test checks the object itself and not just what the system records as
// current.
struct Hints : ::testing::Test {
  void SetUp() override {
    Engine::GameObject* go = tw.Create("HintSystem");
    hints = go->AddComponent<UI_Hint::HintSystem>();
    for (HintType t : {HintType::Select, HintType::SelectBack, HintType::Skip, HintType::PauseButtonSkip}) {
      Engine::GameObject* prompt = tw.Create("Prompt");
      prompt->SetActive(false);
      prompts[t] = prompt;
      hints->HintArray.push_back({t, Engine::Ref<Engine::GameObject>(prompt)});
    }
  }
  bool Up(HintType t) { return prompts.at(t)->activeSelf(); }
  // No current hint reads as None, so a test can compare types without touching a null pointer.
  HintType Current() { return hints->CurrentActiveHint ? hints->CurrentActiveHint->hintName : HintType::None; }
  Engine::Testing::TestWorld tw;
  UI_Hint::HintSystem* hints = nullptr;
  std::map<HintType, Engine::GameObject*> prompts;
};

}  // namespace

TEST_F(Hints, AShownPromptReplacesTheCurrentOne) {
  hints->ShowHint(HintType::Select);
  hints->ShowHint(HintType::SelectBack);
  EXPECT_FALSE(Up(HintType::Select));
  EXPECT_TRUE(Up(HintType::SelectBack));
  EXPECT_EQ(Current(), HintType::SelectBack);
  // hiding another type hides that prompt and forgets the current one, which stays up
  hints->ShowHintReal(HintType::Select);
  // Select is current here, yet Skip is the one hidden. Select's object stays active with no
  // current record, and it takes a HideHint naming Select to bring it down.
  hints->HideHint(HintType::Skip);
  EXPECT_TRUE(Up(HintType::Select));
  EXPECT_EQ(Current(), HintType::None);
  hints->HideHint(HintType::Select);
  EXPECT_FALSE(Up(HintType::Select));
}

TEST_F(Hints, APinnedPromptStaysUntilUnpinned) {
  hints->BlockHint(HintType::PauseButtonSkip);
  hints->ShowHint(HintType::PauseButtonSkip);
  // Showing Skip would normally take down the prompt before it. The pin holds that one up, so two
  // are visible while only Skip counts as current.
  hints->ShowHint(HintType::Skip);
  EXPECT_TRUE(Up(HintType::PauseButtonSkip));
  EXPECT_TRUE(Up(HintType::Skip));
  EXPECT_EQ(Current(), HintType::Skip);
  hints->HideHint(HintType::PauseButtonSkip);
  EXPECT_TRUE(Up(HintType::PauseButtonSkip));
  // pinned twice, unpinned once: still pinned
  hints->BlockHint(HintType::PauseButtonSkip);
  // Pins are counted: two blocks less one unblock leave one, so the next hide is still refused.
  hints->UnblockHint(HintType::PauseButtonSkip);
  hints->HideHint(HintType::PauseButtonSkip);
  EXPECT_TRUE(Up(HintType::PauseButtonSkip));
  // This drops the pin that is left, and the same HideHint call now works.
  hints->UnblockAllHints();
  hints->HideHint(HintType::PauseButtonSkip);
  EXPECT_FALSE(Up(HintType::PauseButtonSkip));
}

TEST_F(Hints, TheScenesPromptListIsReadFromData) {
  Engine::GameObject* go = tw.Create("Authored");
  auto* authored = go->AddComponent<UI_Hint::HintSystem>();
  // The entry gives its type by the enumerator's name and no prompt object, so the list can be
  // read without any object to refer to.
  EXPECT_EQ(Engine::Serialization::FromJson(*authored, R"({"HintArray": [{"hintName": "ReturnToMenu"}]})"), 0u);
  ASSERT_EQ(authored->HintArray.size(), 1u);
  EXPECT_EQ(authored->HintArray[0].hintName, HintType::ReturnToMenu);
  EXPECT_EQ(authored->GetHint(HintType::Skip).hintName, HintType::None) << "a type without an entry gives an empty one";
}
