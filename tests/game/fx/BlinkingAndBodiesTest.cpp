// Blinking and corpses: the blink's rising frequency and its end, a blink kept against a second
// start, the end still called when the blinked object is gone; a corpse copying a character's
// sprites exactly, its particles rising from the character's sprite, and a clean corpse back in
// its pool; stopping every blink at once.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteGeometry.h"
#include "engine/render/SpriteRenderer.h"
#include "game/core/pools/PoolManager.h"
#include "game/fx/BlinkingController.h"
#include "game/fx/BodiesController.h"
#include "tests/game/fx/FxFixtures.h"

using namespace FxTesting;

namespace {

/// Something that blinks for `duration` seconds: real sprite renderers on its own object.
class Blinky : public Engine::Component, public Core::IBlinkable {
 public:
  float duration = 1;
  std::vector<Engine::SpriteRenderer*> renderers;
  std::vector<Engine::SpriteRenderer*> GetVisuals() override { return renderers; }
  float GetDuration() override { return duration; }
  Engine::Component* BlinkableOwner() override { return this; }
};

struct Blinking : ::testing::Test {
  FxWorld w;
  // The renderer sits on the blinking object itself, so destroying that object takes the sprite
  // away with it.
  Blinky* Make(float duration) {
    auto* go = w.tw.Create("Blinky");
    auto* b = go->AddComponent<Blinky>();
    b->duration = duration;
    b->renderers = {go->AddComponent<Engine::SpriteRenderer>()};
    return b;
  }
  /// Steps until `ended` or `seconds`; the seconds it took, and whether the sprite was ever hidden.
  double Run(bool& ended, double seconds, Blinky* b, bool& outHidden) {
    const double start = w.tw.clock().Now();
    outHidden = false;
    // The time limit keeps a blink that never ends from hanging the test; the caller then fails on
    // its count of ends.
    while (!ended && w.tw.clock().Now() - start < seconds) {
      w.tw.Step();
      // Latches: one hidden frame is enough, even if the sprite is shown again later.
      outHidden = outHidden || !b->renderers[0]->IsEnabled();
    }
    return w.tw.clock().Now() - start;
  }
};

TEST_F(Blinking, FrequencyRisesOverTheDurationThenTheEndIsCalledWithTheSpritesShown) {
  struct Case {
    float duration, timeToStart;
    double minEnd, maxEnd;
    bool hides;
  };
  // 0 + 2/6 < 1: about a second of blinking; 2/6 > 0.3: nothing blinks, the end follows the wait.
  for (const Case& c : {Case{1, 0, 0.7, 1.3, true}, Case{0.3f, 0.5f, 0.5, 0.6, false}}) {
    // In the first case the blink must take 0.7 to 1.3 s and hide the sprite at least once. In the
    // second the 0.5 s wait is all there is, so the end comes between 0.5 and 0.6 s and the sprite
    // is never hidden.
    SCOPED_TRACE(c.duration);
    Blinky* b = Make(c.duration);
    int ends = 0;
    bool ended = false, hidden = false;
    w.fx->blinkingManager().StartBlinking(b, [&] { ++ends, ended = true; }, 6, 12, c.timeToStart);
    // The limit of 3 s lies well above both upper bounds, so a late end shows up as a wrong time
    // and not as a missing one.
    const double took = Run(ended, 3, b, hidden);
    EXPECT_EQ(ends, 1);
    EXPECT_GE(took, c.minEnd);
    EXPECT_LE(took, c.maxEnd);
    EXPECT_EQ(hidden, c.hides);
    EXPECT_TRUE(b->renderers[0]->IsEnabled());
    EXPECT_FALSE(w.fx->blinkingManager().IsBlinking(b));
  }
}

TEST_F(Blinking, ASecondStartKeepsTheFirstBlinkAndAGoneBlinkableStillEnds) {
  Blinky* b = Make(1);
  int first = 0, second = 0;
  w.fx->blinkingManager().StartBlinking(b, [&] { ++first; }, 6, 12, 0);
  // The settings differ on purpose. Had this start replaced the first, its 5 s delay would keep
  // anything from ending within the 1.5 s stepped below.
  w.fx->blinkingManager().StartBlinking(b, [&] { ++second; }, 1, 1, 5);
  w.tw.StepSeconds(1.5);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 0);

  // The dead enemy's sprites go before the blink ends: its decommission still follows.
  Blinky* gone = Make(1);
  bool ended = false;
  w.fx->blinkingManager().StartBlinking(gone, [&] { ended = true; }, 2, 7, 0.2f);
  // At 0.3 s the 0.2 s delay is over and the one-second blink is under way, so the object
  // disappears in the middle of it.
  w.tw.StepSeconds(0.3);
  Engine::Destroy(gone->gameObject());
  w.tw.StepSeconds(1.5);
  EXPECT_TRUE(ended);
}

TEST_F(Blinking, StoppingAllEndsEveryBlinkOnceAndNoSpriteChangesAfter) {
  Blinky* a = Make(2);
  Blinky* b = Make(2);
  int endsA = 0, endsB = 0;
  w.fx->blinkingManager().StartBlinking(a, [&] { ++endsA; }, 6, 12, 0);
  // The delay of 0.5 s means that at 0.3 s, when everything is stopped, a is already blinking and
  // b is still waiting.
  w.fx->blinkingManager().StartBlinking(b, [&] { ++endsB; }, 6, 12, 0.5f);
  w.tw.StepSeconds(0.3);
  w.fx->blinkingManager().StopBlinkingAll();
  EXPECT_EQ(endsA, 1);
  EXPECT_EQ(endsB, 1) << "one still waiting to start ends too";
  EXPECT_FALSE(w.fx->blinkingManager().IsBlinking(a));
  EXPECT_FALSE(w.fx->blinkingManager().IsBlinking(b));
  // Whether the sprites happen to be shown at this moment is left open; the loop only demands that
  // they stay as they are.
  const bool shownA = a->renderers[0]->IsEnabled(), shownB = b->renderers[0]->IsEnabled();
  // Long enough to pass the 0.2 s that were left of b's delay, so a start that survived the stop
  // would come to light.
  for (int i = 0; i < 90; ++i) {
    w.tw.Step();
    ASSERT_EQ(a->renderers[0]->IsEnabled(), shownA) << "its routine is stopped";
    ASSERT_EQ(b->renderers[0]->IsEnabled(), shownB);
  }
  // Still one end each: the frames after the stop must not call either end again.
  EXPECT_EQ(endsA + endsB, 2);
  w.fx->blinkingManager().StartBlinking(a, [&] { ++endsA; }, 6, 12, 0);
  EXPECT_TRUE(w.fx->blinkingManager().IsBlinking(a)) << "and can blink again";
}

TEST(Bodies, TheCorpsesParticlesRiseFromTheCharactersOwnSprite) {
  FxWorld w;
  Core::Character::Unit* u = w.Spawn("Vava", {2, 0, 2}, 1, 10);
  ASSERT_TRUE(u && w.fx);
  std::vector<Engine::SpriteRenderer*> sprites = u->MyCharacterVisual()->GetVisuals();
  ASSERT_FALSE(sprites.empty());
  ASSERT_TRUE(sprites[0]->sprite());
  Core::Body* seen = nullptr;
  // Catches the body that the controller takes for the corpse. It is checked right after SetupBody
  // with no step between, so the event has to be raised inside that call.
  w.fx->bodiesController().OnBodySetup.Add(Engine::Callback<Core::Body*>::Lambda(static_cast<const void*>(&seen), [&](Core::Body* b) { seen = b; }));
  w.fx->bodiesController().SetupBody(u->transform()->position(), sprites);
  ASSERT_TRUE(seen && !seen->particleSystems.empty());
  Engine::ParticleSystem* soul = seen->particleSystems[0].Get();
  ASSERT_TRUE(soul);
  EXPECT_EQ(soul->shapeSprite, sprites[0]->sprite()) << "the shape is the character's sprite";
  EXPECT_TRUE(soul->gameObject()->activeInHierarchy()) << "switched on";
  w.tw.StepSeconds(0.3);
  EXPECT_GT(soul->particleCount(), 0) << "and emitting";
  // Fresh particles lie on the sprite's quad, over its whole width.
  soul->Clear(false);
  soul->Emit(200);
  // Corner 0 gives the lower bounds of x and y, corner 1 the upper x and corner 3 the upper y.
  // Particle positions are compared with these directly, with a margin of 1e-4 for rounding.
  const auto c = Engine::SpriteCorners(*sprites[0]->sprite());
  // Starts with the extremes swapped, so the first particle sets both.
  float minX = 1e9f, maxX = -1e9f;
  for (const Engine::Particle& p : soul->particles()) {
    minX = std::min(minX, p.position.x);
    maxX = std::max(maxX, p.position.x);
    EXPECT_TRUE(p.position.y >= c[0].y - 1e-4f && p.position.y <= c[3].y + 1e-4f) << p.position.y;
  }
  EXPECT_GE(minX, c[0].x - 1e-4f);
  EXPECT_LE(maxX, c[1].x + 1e-4f);
  // With 200 particles spread evenly, covering less than 80% of the width is practically
  // impossible, while a point source would give a spread near zero.
  EXPECT_GT(maxX - minX, 0.8f * (c[1].x - c[0].x)) << "spread over the sprite, not from a point";
}

TEST(Bodies, ACorpseCopiesTheCharactersSpritesAsTheyAreAndGoesBackClean) {
  FxWorld w;
  Core::Character::Unit* u = w.Spawn("Vava", {2, 0, 2}, 1, 10);
  ASSERT_TRUE(u && w.fx);
  // Turned left so that a copy which ignores the facing differs from the character.
  u->MyCharacterMovement()->ForceFlipToLeft();
  w.tw.Step(7);  // some way into its animation
  std::vector<Engine::SpriteRenderer*> sprites = u->MyCharacterVisual()->GetVisuals();
  ASSERT_FALSE(sprites.empty());
  Core::Body* seen = nullptr;
  w.fx->bodiesController().OnBodySetup.Add(Engine::Callback<Core::Body*>::Lambda(static_cast<const void*>(&seen), [&](Core::Body* b) { seen = b; }));
  w.fx->bodiesController().SetupBody(u->transform()->position(), sprites);
  ASSERT_TRUE(seen);
  Engine::SpriteRenderer* copy = seen->spriteRenderers[0].Get();
  EXPECT_EQ(copy->sprite(), sprites[0]->sprite());
  EXPECT_EQ(copy->flipX, sprites[0]->flipX);
  // World matrices are compared, so the two may have different parents. The index i runs along the
  // rows: i = 6 is m[1][2].
  const auto a = copy->transform()->localToWorldMatrix(), b = sprites[0]->transform()->localToWorldMatrix();
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(a.m[i / 4][i % 4], b.m[i / 4][i % 4], 1e-4) << "placed, scaled and turned as the character";
  ASSERT_TRUE(copy->drawMaterial());
  // With a shared material, a change made for the corpse would also show on the character.
  EXPECT_NE(copy->drawMaterial(), sprites[0]->drawMaterial()) << "a material of its own";

  w.tw.StepSeconds(3.1);  // the corpse asset's duration
  // The body is switched off and not destroyed, which is why seen and copy can still be read. Its
  // sprite and material must be gone, or the next corpse from the pool would start with them.
  EXPECT_FALSE(seen->gameObject()->activeSelf());
  EXPECT_FALSE(copy->sprite());
  EXPECT_FALSE(copy->sharedMaterial());

  // Two corpses are set up and removed without a step between, so neither can have run out by
  // itself.
  w.fx->bodiesController().SetupBody({0, 0, 2}, sprites);
  w.fx->bodiesController().SetupBody({1, 0, 2}, sprites);
  w.fx->bodiesController().RemoveAllBodies();
  // The pool is looked up by the corpse's effect asset; nothing of it may still count as in use.
  auto corpse = w.Asset<Core::EffectSO>("effects/Corpse.json");
  EXPECT_TRUE(Core::PoolManager::Instance()->GetAllInUse(corpse.get()).empty());
}

}  // namespace
