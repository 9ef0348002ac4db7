// The backdrop of Stage1 against its real camera rig: each layer slides by the camera's travel
// since the stage started, scaled by its virtual distance; the tiled skyline jumps its strip
// ahead when its leading tile leaves the picture and drifts with the shared scroll speed; a
// layer rests at its placed position once the camera passes its stop distance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/character/CharacterMovement.h"
#include "game/character/Unit.h"
#include "game/stage/CameraMovement.h"
#include "game/stage/GameManager.h"
#include "game/stage/Parallax.h"
#include "tests/game/stage/StageFixtures.h"

using Core::Parallax;
using Core::TiledParalax;
using namespace StageTesting;

namespace {

struct Backdrop : ::testing::Test {
  StageWorld w;
  Core::GameManager* gm = nullptr;
  Core::CameraMovement* cam = nullptr;
  void SetUp() override {
    Engine::ScriptedInput::Of(w.world()).AddKeyboard();
    ASSERT_TRUE(w.LoadStage("Stage1"));
    gm = w.world().FindObjectOfType<Core::GameManager>();
    cam = w.world().FindObjectOfType<Core::CameraMovement>();
    ASSERT_TRUE(gm && cam);
    ASSERT_TRUE(w.tw.StepUntil([&] { return gm->InPlay && gm->Slots()[0]->Unit(); }, 120));
    ASSERT_TRUE(w.tw.StepUntil([&] { return Layer("Lamps")->started; }, 60)) << "layers follow 0.3 s after the stage start";
  }
  Parallax* Layer(const std::string& name) {
    Engine::GameObject* go = w.world().Find(name);
    return go ? go->GetComponent<Parallax>() : nullptr;
  }
  float CamX() const { return cam->transform()->position().x; }
  // The camera follows the hero: he is put further right, with no bounds in the way.
  void WalkCameraTo(float x) {
    for (auto& b : gm->bounds) b->SetXPosAndYRot(0, 0, false);
    cam->SetBounds(-10, 200, 0);
    Core::Character::Unit* hero = gm->Slots()[0]->Unit();
    const Engine::Vector3 p = hero->transform()->position();
    hero->MyCharacterMovement()->TeleportTo({x, p.y, p.z}, false);
    ASSERT_TRUE(w.tw.StepUntil([&] { return std::fabs(CamX() - x) < 0.05f; }, 60 * 30));
    w.tw.Step(1);
  }
};

TEST_F(Backdrop, EachLayerSlidesByTheCamerasTravelScaledByItsDistance) {
  struct Case {
    const char* layer;
    float multiplier;
  };
  const Case cases[] = {{"Sky", -1}, {"Skyline", -0.5f}, {"Lamps", 0.5f}};
  float startX[3] = {};
  for (int i = 0; i < 3; ++i) {
    Parallax* p = Layer(cases[i].layer);
    ASSERT_TRUE(p) << cases[i].layer;
    EXPECT_FLOAT_EQ(p->parallaxMultiplier, cases[i].multiplier) << cases[i].layer;
    startX[i] = p->pivotStartPos.x;
  }
  const float camStart = Layer("Lamps")->camStartPos.x;
  WalkCameraTo(camStart + 5);
  const float travel = CamX() - camStart;
  ASSERT_NEAR(travel, 5, 0.1f);
  for (int i = 0; i < 3; ++i) {
    Parallax* p = Layer(cases[i].layer);
    // The skyline's pivot may have jumped a whole strip; its offset from the pivot is what counts.
    EXPECT_NEAR(p->transform()->position().x - p->pivotStartPos.x, -cases[i].multiplier * travel, 1e-3f) << cases[i].layer;
    if (std::string(cases[i].layer) != "Skyline") {
      EXPECT_FLOAT_EQ(p->pivotStartPos.x, startX[i]);
    }
  }
  // The near lamps slide left against the camera; the far sky travels with it.
  EXPECT_NEAR(Layer("Lamps")->transform()->position().x, startX[2] - 2.5f, 0.06f);
  EXPECT_NEAR(Layer("Sky")->transform()->position().x, startX[0] + 5, 0.11f);
}

TEST_F(Backdrop, ALayerAtTheWorldsDistanceNeverMovesAndAtZeroSlidesTheWholeTravel) {
  Parallax* lamps = Layer("Lamps");
  const float placed = lamps->pivotStartPos.x;
  lamps->virtualDistance = 10;
  lamps->OnValidate();
  WalkCameraTo(lamps->camStartPos.x + 4);
  EXPECT_FLOAT_EQ(lamps->transform()->position().x, placed);
  lamps->virtualDistance = 0;
  lamps->OnValidate();
  w.tw.Step(1);
  EXPECT_NEAR(lamps->transform()->position().x, placed - (CamX() - lamps->camStartPos.x), 1e-3f);
}

TEST_F(Backdrop, AVerticalLayerRisesAndSinksAgainstTheCamerasHeight) {
  Parallax* lamps = Layer("Lamps");
  ASSERT_FLOAT_EQ(lamps->parallaxMultiplier, 0.5f);
  const float placed = lamps->pivotStartPos.y;
  // The camera held still, so only its height moves.
  cam->SetLockCamera(true);
  Engine::Transform* eye = Engine::Camera::main(w.world())->transform();
  lamps->vertical = true;
  lamps->axisYMultiplier = 2;
  for (float y : {10.f, 4.f, 12.5f}) {
    const Engine::Vector3 p = eye->position();
    eye->SetPosition({p.x, y, p.z});
    w.tw.Step(1);
    ASSERT_FLOAT_EQ(eye->position().y, y);
    EXPECT_NEAR(lamps->transform()->position().y, placed + 2 * 0.5f * (10 - y), 1e-4f) << "camera at " << y;
  }
  // A layer that is not vertical keeps its placed height whatever the camera's.
  lamps->vertical = false;
  w.tw.Step(1);
  EXPECT_FLOAT_EQ(lamps->transform()->position().y, placed);
}

TEST_F(Backdrop, TheSkylineJumpsItsStripAheadWhenItsLeadingTileLeavesThePicture) {
  auto* skyline = dynamic_cast<TiledParalax*>(Layer("Skyline"));
  ASSERT_TRUE(skyline);
  const float strip = skyline->pixelLenght / 100.f * static_cast<float>(skyline->tileCount);
  ASSERT_NEAR(strip, 57.6f, 1e-4f);
  const float pivot = skyline->pivotStartPos.x;
  // Walk the camera right in steps: every jump is one whole strip to the right.
  for (float x = CamX() + 10; x < 80; x += 10) WalkCameraTo(x);
  const float jumped = skyline->pivotStartPos.x - pivot;
  EXPECT_GT(jumped, 0) << "the leading tile left the picture at least once";
  EXPECT_NEAR(std::fmod(jumped, strip), 0, 1e-3f);
  // The strip still covers the picture's left edge: its first tile's right end is on screen.
  const Engine::Camera* c = Engine::Camera::main(w.world());
  const Engine::Vector3 end = skyline->transform()->position() + Engine::Vector3{skyline->pixelLenght / 100.f, 0, 0};
  EXPECT_GT(c->WorldToViewportPoint(end).x, 0);
}

TEST_F(Backdrop, TheSharedScrollSpeedDriftsTiledLayersWhileTheCameraStandsStill) {
  auto* skyline = dynamic_cast<TiledParalax*>(Layer("Skyline"));
  ASSERT_TRUE(skyline);
  cam->SetLockCamera(true);
  const float pivot = skyline->pivotStartPos.x, x = skyline->transform()->position().x;
  TiledParalax::speed = 5;
  EXPECT_EQ(Core::Character::CharacterServices::TiledParalaxSpeed, 5) << "one value for every reader";
  w.tw.StepSeconds(1);
  TiledParalax::speed = 0;
  EXPECT_NEAR(skyline->pivotStartPos.x - pivot, -5, 0.1f);
  // The layer itself moves by 5 x (1 + m) with m = -0.5.
  EXPECT_NEAR(skyline->transform()->position().x - x, -2.5f, 0.1f);
}

TEST_F(Backdrop, ALayerRestsAtItsPlacedPositionOnceTheCameraPassesItsStopDistance) {
  Parallax* lamps = Layer("Lamps");
  lamps->DisableOnCameraReachThisDistance = cam->GetLeftXPos() + 3;
  WalkCameraTo(lamps->camStartPos.x + 5);
  EXPECT_FALSE(lamps->IsEnabled());
  EXPECT_FLOAT_EQ(lamps->transform()->position().x, lamps->pivotStartPos.x);
  // The default stop distance is far beyond any stage: the other layers still follow.
  EXPECT_TRUE(Layer("Sky")->IsEnabled());
}

}  // namespace
