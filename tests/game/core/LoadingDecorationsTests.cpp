// The loading canvas's decorations: a seeded pick of the animated element, the spinner, and the
// endless back-and-forth of the background and the pulsing image, all stopped with the canvas.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/scene/Transform.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/core/scenes/LoadingScreenAnimatedObjects.h"
#include "game/core/scenes/LoadingScreenBackgroundMover.h"
#include "game/core/scenes/LoadingScreenImageFader.h"
#include "game/core/scenes/LoadingScreenObjectsRotationController.h"

using namespace Engine;
using Core::LoadingScreenAnimatedObjectSo;
using Core::LoadingScreenAnimatedObjectsSet;
using Core::LoadingScreenObjectsRotationController;

namespace {

// Sprite and controller both carry the entry's name, so a test can tell from the sprite which
// entry was picked. The sprite needs no texture, as only its identity and name are compared.
std::shared_ptr<LoadingScreenAnimatedObjectSo> Entry(const std::string& name, bool animate, bool rotate) {
  auto e = std::make_shared<LoadingScreenAnimatedObjectSo>();
  e->SetName(name);
  e->baseSprite = Sprite::Create(nullptr, Rect(), {0.5f, 0.5f}, 100.f, name);
  e->shouldAnimate = animate;
  e->shouldRotate = rotate;
  auto controller = std::make_shared<AnimatorController>();
  controller->name = name;
  controller->Finish();
  e->animator = controller;
  return e;
}

/// A set on a canvas object with its spinner, and an element (with an animator) whose child
/// holds the picture. Returns the picks of `shows` showings of the canvas.
struct Decoration {
  Testing::TestWorld tw;
  GameObject* canvas = nullptr;
  GameObject* element = nullptr;
  Image* picture = nullptr;
  Animator* animator = nullptr;
  LoadingScreenObjectsRotationController* spinner = nullptr;
  LoadingScreenAnimatedObjectsSet* set = nullptr;

  explicit Decoration(uint64_t seed) : tw(1.0 / 60.0, seed) {
    canvas = tw.Create("Canvas");
    // The canvas is hidden before its components are added, so they are fully wired when a test
    // first shows it. Enabled earlier, the set would pick from an empty list.
    canvas->SetActive(false);
    element = tw.Create("Element", canvas->transform());
    animator = element->AddComponent<Animator>();
    picture = tw.Create("Picture", element->transform())->AddComponent<Image>();
    spinner = canvas->AddComponent<LoadingScreenObjectsRotationController>();
    // The spinner turns the element, so the picture below it turns along.
    spinner->objectToRotate = Ref<Transform>(element->transform());
    spinner->rotationForce = {0, 0, 60};
    set = canvas->AddComponent<LoadingScreenAnimatedObjectsSet>();
    set->animatedElementObject = Ref<GameObject>(element);
    // The three entries differ in their flags: animate and spin, spin only, animate only.
    set->animatedObjects = {Entry("fist", true, true), Entry("wheel", false, true), Entry("star", true, false)};
  }
  std::vector<std::string> Picks(int shows) {
    std::vector<std::string> picks;
    // Each round is one showing: the pick is made as the canvas turns active, so the sprite is
    // read before any step. Hiding the canvas afterwards makes the next round a new showing.
    for (int i = 0; i < shows; ++i) {
      canvas->SetActive(true);
      picks.push_back(picture->sprite ? picture->sprite->name() : "");
      tw.Step();
      canvas->SetActive(false);
    }
    return picks;
  }
};

// Brings the angle into the range around zero, so 350 becomes -10. A tiny backward turn then reads
// as a small negative number and not as nearly 360.
float ZAngle(Transform* t) {
  float z = t->localEulerAngles().z;
  return z > 180 ? z - 360 : z;
}

}  // namespace

TEST(LoadingDecorations, EachShowingPicksOneEntryFromTheSeededStream) {
  // One world at a time: the random stream is the running world's.
  auto run = [](uint64_t seed) { return Decoration(seed).Picks(30); };
  // The helper's Decoration is a temporary that is gone when the picks are returned, so the runs
  // compared below never have two worlds alive together.
  const std::vector<std::string> picks = run(7);
  EXPECT_EQ(picks, run(7)) << "the same seed gives the same picks";
  const std::set<std::string> seen(picks.begin(), picks.end());
  // With a fixed seed this cannot fail by chance: the 30 picks are the same on every run of the
  // test.
  EXPECT_EQ(seen, (std::set<std::string>{"fist", "wheel", "star"})) << "every entry can come up";
  EXPECT_NE(picks, run(8));
}

TEST(LoadingDecorations, ThePickedEntryDecidesAnimationAndSpin) {
  struct Case {
    int entry;
    bool animated, spinning;
  };
  for (Case k : {Case{0, true, true}, Case{1, false, true}, Case{2, true, false}}) {
    SCOPED_TRACE(k.entry);
    Decoration d(1);
    // A shared copy of the entry is taken first, because the next line replaces the list it came
    // from.
    auto chosen = d.set->animatedObjects[static_cast<size_t>(k.entry)];
    // A list of one entry forces the pick, whatever the seed.
    d.set->animatedObjects = {chosen};
    d.canvas->SetActive(true);
    EXPECT_EQ(d.picture->sprite, chosen->baseSprite);
    // Controllers are compared by pointer. For the entry that only spins, the animator must hold
    // something other than that entry's controller.
    EXPECT_EQ(d.animator->runtimeAnimatorController() == chosen->animator, k.animated);
    EXPECT_EQ(d.spinner->shouldRotate, k.spinning);
    d.tw.Step(10);
    // Ten steps of 1/60 s at 60 degrees per second turn the element by roughly 10 degrees, while
    // an element that does not spin must stay at exactly 0.
    EXPECT_EQ(ZAngle(d.element->transform()) != 0.f, k.spinning);
  }
}

TEST(LoadingDecorations, SpinStartsOnTheSecondFrameAndResetsWhenDisabled) {
  Testing::TestWorld tw;
  GameObject* host = tw.Create("Spinner");
  host->SetActive(false);
  GameObject* wheel = tw.Create("Wheel", host->transform());
  auto* spin = host->AddComponent<LoadingScreenObjectsRotationController>();
  spin->rotateOnEnable = true;
  spin->objectToRotate = Ref<Transform>(wheel->transform());
  spin->rotationForce = {0, 0, 60};
  // The base angle of 15 differs from the wheel's starting angle of 0, so going back to the base
  // can be told from going back to the start.
  spin->baseRotation = {0, 0, 15};

  host->SetActive(true);
  EXPECT_TRUE(spin->shouldRotate);
  EXPECT_FLOAT_EQ(ZAngle(wheel->transform()), 0.f) << "nothing turns on the frame it starts";
  tw.Step(30);
  // Thirty steps of one degree each make 30. The tolerance is far below one degree, so a single
  // step too many or too few would fail.
  EXPECT_NEAR(ZAngle(wheel->transform()), 30.f, 0.05f) << "60 degrees per second for half a second";

  host->SetActive(false);
  EXPECT_NEAR(ZAngle(wheel->transform()), 15.f, 0.01f) << "back to the base rotation";
  EXPECT_FALSE(spin->shouldRotate);
  // Steps taken while the host is hidden must not move the wheel.
  tw.Step(10);
  EXPECT_NEAR(ZAngle(wheel->transform()), 15.f, 0.01f);

  spin->rotateOnEnable = false;
  host->SetActive(true);
  tw.Step(10);
  EXPECT_NEAR(ZAngle(wheel->transform()), 15.f, 0.01f) << "without rotateOnEnable it waits to be started";
  spin->StartRotation();
  tw.Step(10);
  // Ten steps from 15 end near 25; the limit of 20 leaves room for a start that takes a frame.
  EXPECT_GT(ZAngle(wheel->transform()), 20.f);
  spin->EndRotation();
  EXPECT_NEAR(ZAngle(wheel->transform()), 15.f, 0.01f);
  tw.Step(10);
  EXPECT_NEAR(ZAngle(wheel->transform()), 15.f, 0.01f) << "an ended spin stays ended";

  host->SetActive(false);
  // The host is inactive at this point, so the request is dropped and not kept for the next
  // showing.
  spin->StartRotation();
  EXPECT_FALSE(spin->shouldRotate) << "a hidden spinner does not start";
}

TEST(LoadingDecorations, BackgroundSlidesBackAndForthUntilTheCanvasGoes) {
  Testing::TestWorld tw;
  GameObject* host = tw.Create("Mover");
  host->SetActive(false);
  auto* city = tw.Create("City", host->transform())->AddComponent<RectTransform>();
  // Only x has a destination. The y of 20 is there to show that the slide leaves it alone.
  city->anchoredPosition = {100, 20};
  auto* mover = host->AddComponent<Core::LoadingScreenBackgroundMover>();
  mover->cityBackground = Ref<RectTransform>(city);
  mover->destinationX = -100;
  mover->moveDuration = 1;
  host->SetActive(true);
  // The starting place is noted when the host is enabled; hiding the canvas relies on it to put
  // the background back.
  EXPECT_EQ(mover->originalPosition, Vector2(100, 20));

  // Slightly more than one trip, so the turn at -100 has been reached and the way back has barely
  // begun.
  tw.StepSeconds(1.02);
  EXPECT_NEAR(city->anchoredPosition.x, -100, 4) << "one way in moveDuration";
  EXPECT_FLOAT_EQ(city->anchoredPosition.y, 20);
  // The total is now 2.02 s, one full round trip of two one-second legs.
  tw.StepSeconds(1);
  EXPECT_NEAR(city->anchoredPosition.x, 100, 15) << "and back";
  // At 6.02 s three round trips are complete, so x is near 100 again; a mover that stopped after
  // one leg would sit at -100.
  tw.StepSeconds(4);
  EXPECT_NEAR(city->anchoredPosition.x, 100, 8) << "still going after several trips";
  // Half a second more is the middle of a leg towards -100, well below 50. This proves that the
  // earlier value near 100 was not a standstill.
  tw.StepSeconds(0.5);
  EXPECT_LT(city->anchoredPosition.x, 50);

  host->SetActive(false);
  EXPECT_EQ(city->anchoredPosition, Vector2(100, 20)) << "put back when the canvas goes";
  EXPECT_FALSE(mover->moveCoroutine.IsActive());
  host->SetActive(true);
  tw.StepSeconds(1.02);
  EXPECT_NEAR(city->anchoredPosition.x, -100, 4) << "a new showing starts over from the original place";

  host->SetActive(false);
  // Switched off while hidden, so the next enabling is the first to see it and must start no
  // movement.
  mover->shouldMove = false;
  host->SetActive(true);
  tw.StepSeconds(0.5);
  EXPECT_EQ(city->anchoredPosition, Vector2(100, 20));
}

TEST(LoadingDecorations, ImagePulsesEndlesslyAndStopsWhenDisabled) {
  Testing::TestWorld tw;
  GameObject* host = tw.Create("Glow");
  host->SetActive(false);
  auto* image = host->AddComponent<Image>();
  auto* fader = host->AddComponent<Core::LoadingScreenImageFader>();
  fader->imageToFade = Ref<Image>(image);
  // Alpha falls from 1 to 0.2 in half a second and rises again in the next half, a period of one
  // second.
  fader->endValue = 0.2f;
  fader->duration = 0.5f;
  host->SetActive(true);
  tw.StepSeconds(0.52);
  EXPECT_NEAR(image->color.a, 0.2f, 0.05f);
  // At 1.02 s one whole pulse is over and alpha is near 1 again.
  tw.StepSeconds(0.5);
  EXPECT_NEAR(image->color.a, 1.f, 0.08f);
  tw.StepSeconds(3);
  EXPECT_NEAR(image->color.a, 1.f, 0.08f) << "still pulsing after several trips";
  // A quarter of a second is half of the way down, between 1 and 0.2, so alpha must be clearly
  // under 0.8.
  tw.StepSeconds(0.25);
  EXPECT_LT(image->color.a, 0.8f);
  EXPECT_TRUE(fader->fadeCoroutine.IsActive());

  host->SetActive(false);
  EXPECT_FALSE(fader->fadeCoroutine.IsActive());
  // Unlike the background, which is put back, the image is only required to hold whatever alpha it
  // had once the fader was disabled.
  const float stoppedAt = image->color.a;
  tw.StepSeconds(1);
  EXPECT_FLOAT_EQ(image->color.a, stoppedAt);
}
