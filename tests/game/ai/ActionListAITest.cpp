/*
 * Runs enemies on the action-list AI in a stepped world and checks which action they start, when
 * they repeat it and how crowded enemies are pushed apart. Several cases go the same way: a zombie
 * is made from a template, it and a hero are entered in the cast where the AI finds its targets,
 * and the world is stepped until an action has started. The controller makes the AI object while
 * stepping, so the class name has to be set on the controller beforehand and the object is looked
 * up again through it. The last test hands a controller an older kind of AI object instead and
 * records its decisions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/Log.h"
#include "game/ai/AIv2.h"
#include "game/ai/AntiOverlap.h"
#include "game/ai/SimpleAI.h"
#include "game/ai/SimpleAIController.h"
#include "game/character/AnimatorController.h"
#include "game/character/BaseCharacterStats.h"
#include "game/character/CharacterMovement.h"
#include "game/character/TestStage.h"
#include "game/core/StageChangeRegistry.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;

namespace {

// Gives null when the controller is of another kind, when it has no AI yet, or when its AI is not
// an AIv2. Callers poll it for that reason.
Core::AIv2* AIOf(Unit* u) {
  auto* c = dynamic_cast<Core::SimpleAIController*>(u->MyController());
  return c ? dynamic_cast<Core::AIv2*>(c->_AI.get()) : nullptr;
}

// The zombie as the action-list AI drives it (the game's own enemies think with trees).
Unit* ListZombie(UnitWorld& w, Engine::Vector3 at, int settle) {
  // With `settle` at 0 the world has not stepped since the unit was made, so a caller can still
  // change its controller before the AI is created. The result is null if the template does not
  // load.
  auto t = Engine::AssetDatabase::Of(w.tw.world())
               .Load<Core::Character::CharacterTemplate>("tests/ai/ActionListZombie.template.json");
  Unit* u = t ? t->Instantiate(w.tw.world(), at, 2) : nullptr;
  if (u && settle > 0) w.tw.Step(settle);
  return u;
}

// Height is left out, so a jump or a knock-up does not count as distance.
float FlatDistance(Unit* a, Unit* b) {
  const auto d = a->transform()->position() - b->transform()->position();
  return std::sqrt(d.x * d.x + d.z * d.z);
}

TEST(ActionListAI, OnTheTestStageTheEnemyWalksToTheHeroAndHitsHim) {
  UnitWorld w;
  TestStage stage = TestStage::Build(w.tw.world(), "tests/ai/ActionListTestStage.json");
  ASSERT_NE(stage.hero, nullptr);
  ASSERT_EQ(stage.enemies.size(), 1u);
  Unit* zombie = stage.enemies[0];
  w.tw.Step();
  ASSERT_NE(AIOf(zombie), nullptr) << "the enemy's template carries the action-list AI";
  const float start = FlatDistance(zombie, stage.hero);
  const float hp = stage.hero->MyStats()->hp;
  bool attacked = false, near = false;
  // Gives up after 1200 steps, but stops as soon as an attack was seen and the hero has lost
  // health. Both flags are sticky, since the enemy may leave the attack state or step back before
  // the blow is registered.
  for (int f = 0; f < 60 * 20 && !(attacked && stage.hero->MyStats()->hp < hp); ++f) {
    w.tw.Step();
    near |= FlatDistance(zombie, stage.hero) < 1.5f;
    attacked |= StateOf(zombie) == "Attack";
  }
  EXPECT_GT(start, 5.f);
  EXPECT_TRUE(near) << "it walked up to the hero";
  EXPECT_TRUE(attacked) << "it attacked";
  EXPECT_LT(stage.hero->MyStats()->hp, hp) << "the blow landed";
}

// A zombie facing right at the origin and a hero placed per case: the first action started.
struct FirstAction {
  const char* what;
  Engine::Vector3 hero;
  const char* ai;
  int action;  // index in the list, -1 the idle action
};

TEST(ActionListAI, TheFirstActionStartedFollowsWhereTheTargetStands) {
  const FirstAction cases[] = {
      {"behind: turn", {-1.2f, 0, 2}, "Core.SimpleAIv2", 0},
      {"in reach: attack", {1.2f, 0, 2}, "Core.SimpleAIv2", 2},
      {"far: approach", {8, 0, 2}, "Core.SimpleAIv2", 3},
      {"near but off depth: keep offset", {0.5f, 0, 3.5f}, "Core.SimpleAIv2", 4},
      {"an empty list only idles", {1.2f, 0, 2}, "Core.AIv2", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    UnitWorld w;
    auto& cast = w.Provide<TestStageCast>("Cast");
    w.Provide<StageBounds>("Bounds");
    Unit* zombie = ListZombie(w, {0, 0, 2}, 0);
    ASSERT_NE(zombie, nullptr);
    // This must come before the first step, because the controller picks the AI class from this
    // name when it makes the object.
    dynamic_cast<Core::SimpleAIController*>(zombie->MyController())->AI = c.ai;
    Unit* hero = w.Spawn("Vava", c.hero, 1, 0);
    cast.players.emplace_back(hero);
    cast.enemies.emplace_back(zombie);
    // The facing is forced so that "behind" is certain: with the zombie looking right from x 0, a
    // hero at x -1.2 is at its back.
    zombie->MyCharacterMovement()->ForceFlipToRight();
    Core::AIv2* ai = nullptr;
    for (int f = 0; f < 60 && !(ai && ai->currenAction); ++f) {
      w.tw.Step();
      ai = AIOf(zombie);
    }
    ASSERT_TRUE(ai && ai->currenAction);
    // Compares the object itself, not a name: it must be the very entry at that index, or the
    // separate idle action, which is not part of the list.
    EXPECT_EQ(ai->currenAction, c.action < 0 ? ai->nullAction.get() : ai->actions.at(c.action).get());
    EXPECT_EQ(ai->actions.size(), c.action < 0 ? 0u : 5u);
    if (c.action == 0) {
      EXPECT_TRUE(zombie->MyCharacterMovement()->LooksLeft()) << "it turned";
    }
    if (c.action == 3) {
      EXPECT_TRUE(zombie->MyController()->IsGoToActive()) << "it walks";
    }
  }
}

TEST(ActionListAI, AnActionWaitsItsDurationBeforeItStartsAgain) {
  UnitWorld w;
  auto& cast = w.Provide<TestStageCast>("Cast");
  Unit* zombie = ListZombie(w, {0, 0, 2}, 0);
  Unit* hero = w.Spawn("Vava", {1.2f, 0, 2}, 1, 0);
  cast.players.emplace_back(hero);
  cast.enemies.emplace_back(zombie);
  Core::AIv2* ai = nullptr;
  // The lookup sits in the loop's increment, so it runs after each step and sees an AI made during
  // that step.
  for (int f = 0; f < 60 && !(ai && ai->currenAction); ++f, ai = AIOf(zombie)) w.tw.Step();
  ASSERT_TRUE(ai);
  Core::AIv2::AIAction* attack = ai->actions.at(2).get();
  ASSERT_EQ(ai->currenAction, attack);
  const float started = attack->lastInvokeTime;
  float restarted = -1;
  for (int f = 0; f < 60 * 8 && restarted < 0; ++f) {
    w.tw.Step();
    // The time changes only when the action is started again, so the difference between the two
    // values is the real gap between starts.
    if (attack->lastInvokeTime != started) restarted = attack->lastInvokeTime;
  }
  ASSERT_GT(restarted, 0) << "it attacked again";
  EXPECT_GE(restarted - started, attack->duration);
  // 0.3 * 0.4 = 0.12 off the base of 5, so this zombie waits 4.88.
  EXPECT_NEAR(attack->duration, 5 - 0.3f * 0.4f, 1e-4f) << "the zombie's aggression 0.4 shortens it";
}

TEST(ActionListAI, AnUnknownAIClassFallsBackToTheEmptyList) {
  UnitWorld w;
  Unit* zombie = ListZombie(w, {0, 0, 2}, 0);
  dynamic_cast<Core::SimpleAIController*>(zombie->MyController())->AI = "Core.NoSuchAI";
  w.tw.Step(2);
  ASSERT_NE(AIOf(zombie), nullptr);
  EXPECT_TRUE(AIOf(zombie)->actions.empty());
  EXPECT_TRUE(Engine::Log::Contains("'Core.NoSuchAI' is no action-list AI class"));
}

TEST(ActionListAI, BeforeAStageChangeTheAIIsMadeAgainAndTheUnitPutAway) {
  UnitWorld w;
  auto* registry = w.tw.Create("StageChangeRegistry")->AddComponent<Core::StageChangeRegistry>();
  Unit* zombie = ListZombie(w, {0, 0, 2}, 2);
  // Kept only to compare addresses: after the stage change the old object may be gone, so it must
  // not be dereferenced.
  Core::AIv2* before = AIOf(zombie);
  ASSERT_NE(before, nullptr);
  registry->BeforeStageChangeInvoke();
  EXPECT_FALSE(zombie->gameObject()->activeSelf());
  EXPECT_NE(AIOf(zombie), before);
}

TEST(ActionListAI, PairsCloserThanOnePushApartByAtMostTheTimeStep) {
  struct Case {
    float gap;
    float push;  // along x, of the left one
  } cases[] = {{0.5f, -0.1f}, {0, 0}, {2, 0}, {0.99f, -0.1f * 0.99f / std::pow(0.99f * 0.99f + 0.3f, 3.f)}};
  // The raw push is step * gap / (gap² + 0.3)³, capped at the step. At 0.5 that is 0.1 * 0.5 /
  // 0.166, about 0.3, so the cap of 0.1 applies; at 0.99 it is about 0.047 and goes through
  // uncapped. At gap 0 there is no direction to push in, and at 2 the pair is too far apart.
  for (const auto& c : cases) {
    auto p = Core::AI::ListAntiOverlapPushes({{0, 0, 0}, {c.gap, 0, 0}}, 0.1f);
    EXPECT_NEAR(p[0].x, c.push, 1e-5f) << c.gap;
    EXPECT_NEAR(p[1].x, -c.push, 1e-5f) << c.gap;
  }
}

TEST(ActionListAI, ThePassMovesEnemiesApartButNotAnImmuneOne) {
  UnitWorld w;
  auto& cast = w.Provide<TestStageCast>("Cast");
  Unit* a = ListZombie(w, {0, 0, 2}, 0);
  Unit* b = ListZombie(w, {0.5f, 0, 2}, 0);
  Unit* c = ListZombie(w, {6, 0, 2}, 0);
  Unit* d = ListZombie(w, {6.5f, 0, 2}, 0);
  // Two separate pairs, a with b and c with d, each 0.5 apart. The 5.5 units between the pairs
  // keep one from disturbing the other.
  for (Unit* u : {a, b, c, d}) cast.enemies.emplace_back(u);
  w.tw.Step(2);
  d->SetImmune(100);
  // The starting positions are read after the first steps and after the immunity is set, so later
  // changes are measured from there.
  const float ab = FlatDistance(a, b), dx = d->transform()->position().x;
  const float cx = c->transform()->position().x;
  // The worker hands its result back in some later frame: wait for the pushes, not for a time.
  EXPECT_TRUE(w.tw.StepUntil([&] { return FlatDistance(a, b) > ab + 0.1f && c->transform()->position().x < cx - 0.05f; },
                             20000));
  EXPECT_LT(c->transform()->position().x, cx - 0.05f) << "pushed by the immune one";
  EXPECT_NEAR(d->transform()->position().x, dx, 1e-4f) << "the immune one stays";
  EXPECT_GT(Core::SimpleAIController::AntyOverlapLastInvokeTime(a), 0);
}

}  // namespace

namespace {

// The older AI object: nothing in the game makes it, so the test gives one to a controller.
TEST(ActionListAI, TheSimpleAIPicksFromItsThreeTablesByWhatItDidLastAndWhetherItCanAttack) {
  // The empty name is a valid pick in the general and the follow-up table, but not in the attack
  // table.
  const std::set<std::string> general{"Approach", "Keep distance", ""}, attack{"Attack", "Block"},
      after{"Follow up", "Step back", ""};
  for (float heroX : {1.f, 8.f}) {
    SCOPED_TRACE(heroX);
    UnitWorld w;
    auto& cast = w.Provide<TestStageCast>("Cast");
    Unit* zombie = ListZombie(w, {0, 0, 2}, 2);
    Unit* hero = w.Spawn("Vava", {heroX, 0, 2}, 1, 0);
    cast.players.emplace_back(hero);
    cast.enemies.emplace_back(zombie);
    auto* controller = dynamic_cast<Core::SimpleAIController*>(zombie->MyController());
    ASSERT_NE(controller, nullptr);
    auto ai = std::make_unique<Core::SimpleAI>(controller);
    std::vector<std::string> names;
    // The raw pointer is captured because the unique_ptr is moved into the controller next. The
    // object itself stays at the same address, so the listener can go on using it.
    ai->OnDecide.AddListener(Engine::Callback<>::Lambda(&names, [&names, a = ai.get()] { names.push_back(a->CurrentActionName); }));
    controller->_AI = std::move(ai);
    w.tw.StepSeconds(4);
    // Four seconds at one decision every half second make about eight; asking for six leaves room
    // for a late start.
    ASSERT_GE(names.size(), 6u) << "a decision every half second";
    if (heroX > 5) {
      // At a distance of 8 the zombie cannot attack, so each pick has to come from the general
      // table.
      for (const auto& n : names) EXPECT_TRUE(general.count(n)) << n;
      continue;
    }
    EXPECT_TRUE(attack.count(names[0])) << "in reach at once: " << names[0];
    // Stops one short of the end, because the last decision has no successor to check.
    for (size_t i = 0; i + 1 < names.size(); ++i) {
      if (attack.count(names[i])) {
        EXPECT_TRUE(after.count(names[i + 1])) << names[i] << " then " << names[i + 1];
      }
    }
  }
}

}  // namespace
