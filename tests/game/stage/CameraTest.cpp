// The stage camera, its bounds and its screen-edge zones on Stage1's real camera rig: the visible
// width as the engine camera sees it, the limits and the follow rules, the backward block while
// the heroes play through, the shake, the slanted bounds and a hero walked back into view.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/physics/Physics.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "game/character/CharacterMovement.h"
#include "game/character/CharacterSO.h"
#include "game/character/Unit.h"
#include "game/combat/ConstantSpeedInstance.h"
#include "engine/time/Time.h"
#include "game/stage/CameraColliderSafety.h"
#include "game/stage/CameraMovement.h"
#include "game/combat/ICameraLock.h"
#include "game/input/InputServices.h"
#include "game/stage/GameManager.h"
#include "game/stage/StageServices.h"
#include "tests/game/stage/StageFixtures.h"

using Core::CameraMovement;
using Core::GameBound;
using Core::GameManager;
using namespace StageTesting;

namespace {

constexpr float Width = 17.066668f, Half = Width / 2;

// The pause menu as the camera sees it: open or shut (the menu itself is not on the stage scene).
class PauseMenu : public StageTesting::Provides<UI::IPauseMenu> {
 public:
  bool open = false;
  Engine::Multicast<> resume, change;
  bool IsActive() const override { return open; }
  bool IsReady() const override { return true; }
  void OpenPauseMenu(bool, bool) override { open = true; }
  void SetPlayersCanvas(float) override {}
  void BackToPauseMenu() override {}
  void SetContinueButtonsInteractable(bool) override {}
  Engine::Multicast<>& OnResume() override { return resume; }
  Engine::Multicast<>& OnChangeStage() override { return change; }
};

struct CameraRig : ::testing::Test {
  StageWorld w;
  GameManager* gm = nullptr;
  CameraMovement* cam = nullptr;
  Engine::Keyboard* keys = nullptr;
  void SetUp() override {
    keys = Engine::ScriptedInput::Of(w.world()).AddKeyboard();
    ASSERT_TRUE(w.LoadStage("Stage1"));
    gm = w.world().FindObjectOfType<GameManager>();
    cam = w.world().FindObjectOfType<CameraMovement>();
    ASSERT_TRUE(gm && cam);
  }
  bool Playing() { return w.tw.StepUntil([&] { return gm->InPlay && gm->Slots()[0]->Unit(); }, 120); }
  Core::Character::Unit* Hero(int i = 0) const { return gm->Slots()[static_cast<size_t>(i)]->Unit(); }
  static void Put(Core::Character::Unit* u, float x) {
    const Engine::Vector3 p = u->transform()->position();
    u->MyCharacterMovement()->TeleportTo({x, p.y, p.z}, false);
  }
  // No section bounds and no backward block: the heroes go where they are put.
  void Free() {
    for (auto& b : gm->bounds) b->SetXPosAndYRot(0, 0, false);
    cam->blockBackward = false;
    cam->SetBounds(-10, 60, 0);
  }
  Core::Character::Unit* SecondHero() {
    auto vava = Engine::AssetDatabase::Of(w.world()).Load<Core::Character::CharacterSO>("characters/heroes/Vava/Vava.json");
    gm->SpawnPlayer(vava, nullptr);
    const auto players = gm->Players();
    return players.size() > 1 ? players.back() : nullptr;
  }
};

TEST_F(CameraRig, TheVisibleWidthIsWhatTheEngineCameraSeesAtThePlayersDepth) {
  const Engine::Camera* c = Engine::Camera::main(w.world());
  ASSERT_TRUE(c);
  ASSERT_EQ(c->pixelWidth() * 9, c->pixelHeight() * 16) << "measured at 16:9";
  EXPECT_NEAR(cam->screenLenght, Width, 1e-4f);
  // The engine's own unprojection at the follow depth spans the same width.
  const Engine::Vector3 l = c->ViewportToWorldPoint({0, 0.5f, cam->followDepth});
  const Engine::Vector3 r = c->ViewportToWorldPoint({1, 0.5f, cam->followDepth});
  EXPECT_NEAR((r - l).magnitude(), cam->screenLenght, 1e-3f);
  // The right edge zone stands 8 from the centre: the margin is the rest of the half width.
  EXPECT_NEAR(cam->padding, Half - 8 + 0.75f, 1e-4f);
  ASSERT_TRUE(cam->RightBoundCollider() && cam->LeftBoundCollider());
  EXPECT_EQ(cam->RightBoundCollider()->gameObject()->name(), "RightEdge");
}

TEST_F(CameraRig, LimitsNarrowerThanThePictureAreWidenedAroundTheirMiddle) {
  struct Case {
    float lo, hi, expectLo, expectHi;
  };
  const std::vector<Case> cases = {{10, 20, 15 - Half, 15 + Half}, {20, 10, 15 - Half, 15 + Half}, {0, 40, 0, 40}};
  for (const Case& k : cases) {
    cam->SetBounds(k.lo, k.hi, 3);
    EXPECT_NEAR(cam->minX(), k.expectLo, 1e-4f) << k.lo << " " << k.hi;
    EXPECT_NEAR(cam->maxX(), k.expectHi, 1e-4f) << k.lo << " " << k.hi;
  }
  cam->SetCenter(50, 2, 0);
  EXPECT_NEAR(cam->minX(), 50 - Half - 2, 1e-4f);
  EXPECT_NEAR(cam->maxX(), 50 + Half + 2, 1e-4f);
}

TEST_F(CameraRig, TheCameraFramesTheHeroesWithinItsLimitsAndHoldsWhenTheyAreTooFarApart) {
  ASSERT_TRUE(Playing());
  ASSERT_EQ(cam->Players.size(), 1u) << "the camera manager handed it the hero";
  Free();
  // A single hero at the lowest limit: the picture starts at the limit.
  Put(Hero(), -10);
  cam->FixPosition();
  EXPECT_NEAR(cam->CameraX(), -10 + Half, 1e-3f);
  // In the middle he is followed exactly.
  Put(Hero(), 20);
  cam->FixPosition();
  EXPECT_NEAR(cam->CameraX(), 20, 1e-3f);
  // Two heroes 20 apart do not fit: the camera keeps its x until they come closer.
  Core::Character::Unit* second = SecondHero();
  ASSERT_TRUE(second);
  ASSERT_EQ(cam->Players.size(), 2u);
  Put(Hero(), 10);
  Put(second, 30);
  cam->FixPosition();
  EXPECT_NEAR(cam->CameraX(), 20, 1e-3f);
  Put(second, 22);
  cam->FixPosition();
  EXPECT_NEAR(cam->CameraX(), 16, 1e-3f) << "their mean";
  // The camera moves there at its speed limit, not at once.
  Put(Hero(), 30);
  Put(second, 32);
  const float before = cam->CameraX();
  w.tw.Step(1);
  EXPECT_NEAR(cam->CameraX() - before, CameraMovement::DefaultMaxTravelSpeed / 60.f, 1e-3f);
}

TEST_F(CameraRig, TheStageStartResetsTheCameraAndItsLimitsCanBeResetToThoseOfThatStart) {
  std::vector<Engine::Camera*> resets;
  float xAtReset = 0;
  cam->OnCameraReset.Add(Engine::Callback<Engine::Camera*>::Lambda(this, [&](Engine::Camera* c) {
    resets.push_back(c);
    xAtReset = cam->CameraX();
  }));
  ASSERT_TRUE(Playing());
  ASSERT_EQ(resets.size(), 1u) << "once, at the stage start";
  EXPECT_EQ(resets.front(), Engine::Camera::main(w.world()));
  EXPECT_NEAR(xAtReset, Half, 1e-3f) << "put at half its width at once";
  ASSERT_FALSE(std::isnan(cam->defaultMinX));
  ASSERT_FALSE(std::isnan(cam->defaultMaxX));
  const float lo = cam->defaultMinX, hi = cam->defaultMaxX;
  cam->SetBounds(100, 140, 0);
  ASSERT_NEAR(cam->minX(), 100, 1e-4f);
  cam->ResetBounds(0);
  ASSERT_GE(hi - lo, Width);
  EXPECT_EQ(cam->minX(), lo) << "back to the start's limits";
  EXPECT_EQ(cam->maxX(), hi);
}

TEST_F(CameraRig, TheCameraFollowsTheFrontOrTheRearHeroOrTheThrownEnemyAsItsModeSays) {
  ASSERT_TRUE(Playing());
  Core::Character::Unit* second = SecondHero();
  ASSERT_TRUE(second);
  Free();
  ASSERT_EQ(cam->offset, 0) << "Stage1 follows without an offset";
  Put(Hero(), 10);
  Put(second, 14);
  // The margin keeps both in the picture: no centre left of 14 - h + padding, nor right of
  // 10 + h - padding; both ends lie inside that here.
  struct Case {
    Core::CameraMode mode;
    float x;
  };
  for (const Case& k : {Case{Core::CameraMode::FollowFirst, 14}, Case{Core::CameraMode::FollowLast, 10},
                        Case{Core::CameraMode::MedianPoint, 12}}) {
    cam->cameraMode = k.mode;
    cam->FixPosition();
    EXPECT_NEAR(cam->CameraX(), k.x, 1e-3f) << static_cast<int>(k.mode);
  }
  // A hero far ahead pulls a rear-following camera with him so that he stays in the picture.
  cam->cameraMode = Core::CameraMode::FollowLast;
  Put(second, 22);
  cam->FixPosition();
  EXPECT_NEAR(cam->CameraX(), 22 - Half + cam->padding, 1e-3f);
  // A thrown enemy is followed instead of the heroes, whatever the mode.
  ASSERT_TRUE(w.tw.StepUntil([&] { return !gm->Spawner()->Enemies().empty(); }, 300));
  Put(Hero(), 10);
  Put(second, 22);
  Core::Character::Unit* thrown = gm->Spawner()->Enemies().front();
  thrown->MyCharacterMovement()->TeleportTo({30, thrown->transform()->position().y, 2}, false);
  cam->EnemyToThrow = thrown->transform();
  for (Core::CameraMode mode : {Core::CameraMode::FollowFirst, Core::CameraMode::MedianPoint}) {
    cam->cameraMode = mode;
    cam->FixPosition();
    EXPECT_NEAR(cam->CameraX(), thrown->transform()->position().x, 1e-3f);
  }
  cam->EnemyToThrow = nullptr;
  cam->cameraMode = Core::CameraMode::MedianPoint;
}

TEST_F(CameraRig, ALockedCameraHoldsASetPieceMayAskForOneUpdateAndThePauseMenuStopsIt) {
  ASSERT_TRUE(Playing());
  Free();
  Put(Hero(), 20);
  cam->FixPosition();
  auto* lock = Engine::ServiceRegistry::Find<Core::ICameraLock>(gm);
  auto* manager = Engine::ServiceRegistry::Find<Core::ICameraManager>(gm);
  ASSERT_TRUE(lock && manager);
  lock->SetLockCamera(true);
  Put(Hero(), 30);
  w.tw.Step(30);
  EXPECT_NEAR(cam->CameraX(), 20, 1e-3f) << "locked";
  const float step = CameraMovement::DefaultMaxTravelSpeed / 60.f;
  manager->SetCamOnce();
  w.tw.Step(1);
  EXPECT_NEAR(cam->CameraX(), 20 + step, 1e-3f) << "one update";
  w.tw.Step(10);
  EXPECT_NEAR(cam->CameraX(), 20 + step, 1e-3f) << "and only one";
  // The camera manager hands out a new section: the lock goes.
  cam->ResetLock();
  EXPECT_FALSE(lock->LockCamera());
  w.tw.Step(1);
  EXPECT_NEAR(cam->CameraX(), 20 + 2 * step, 1e-3f);
  // While the pause menu is open nothing moves it, not even a requested update.
  auto* pause = w.tw.Create("PauseMenu")->AddComponent<PauseMenu>();
  pause->open = true;
  manager->SetCamOnce();
  const float paused = cam->CameraX();
  w.tw.Step(10);
  EXPECT_NEAR(cam->CameraX(), paused, 1e-4f);
  pause->open = false;
  w.tw.Step(1);
  EXPECT_NEAR(cam->CameraX(), paused + step, 1e-3f);
}

TEST_F(CameraRig, SwitchingTheEdgeCollidersTellsTheirListeners) {
  ASSERT_TRUE(Playing());
  std::vector<bool> told;
  cam->OnCameraCollidersChanged.Add(Engine::Callback<bool>::Lambda(this, [&](bool v) { told.push_back(v); }));
  cam->SetCameraCollidersEnabled(false);
  cam->SetCameraCollidersEnabled(true);
  EXPECT_EQ(told, (std::vector<bool>{false, true}));
  // Stage1's toss-off rule listens too and puts back what its section wants: both edges on.
  cam->SetCameraCollidersEnabled(false);
  EXPECT_TRUE(cam->RightBoundCollider()->IsEnabled());
  EXPECT_TRUE(cam->LeftBoundCollider()->IsEnabled());
}

TEST_F(CameraRig, PlayingThroughTheStageTheCameraNeverScrollsBackAndStaysInTheSectionLimits) {
  ASSERT_TRUE(Playing());
  ASSERT_TRUE(cam->blockBackward) << "Stage1 cannot go backwards";
  // The stage-start reset left the camera at half its width; it first slides to the hero.
  ASSERT_TRUE(w.tw.StepUntil([&] { return std::fabs(cam->CameraX() - cam->cameraRawPosition.x) < 1e-3f; }, 180));
  float highest = cam->CameraX();
  Engine::Vector2 limits{cam->minX(), cam->maxX()};
  int frame = 0, back = 0, outside = 0;
  const bool done = w.tw.StepUntil(
      [&] {
        if (gm->Stage()->currSectionIdx >= 3) return true;
        if (frame % 30 == 0) Engine::ScriptedInput::Of(w.world()).Press(keys, "rightArrow");
        if (++frame % 30 == 0) Engine::ScriptedInput::Of(w.world()).Release(keys, "rightArrow");
        for (auto* e : gm->Spawner()->Enemies()) e->QuickStartDying();
        const float x = cam->CameraX();
        if (x < highest - 1e-4f) ++back;
        highest = std::max(highest, x);
        // Checked against the limits the update saw: a section change sets new ones after it.
        const float target = cam->cameraRawPosition.x;
        const bool same = limits.x == cam->minX() && limits.y == cam->maxX();
        if (same && (target < limits.x + Half - 1e-3f || target > limits.y - Half + 1e-3f)) ++outside;
        limits = {cam->minX(), cam->maxX()};
        return false;
      },
      60 * 90);
  ASSERT_TRUE(done);
  EXPECT_EQ(back, 0);
  EXPECT_EQ(outside, 0);
  EXPECT_GT(highest, 50) << "it followed the hero into the last section";
  EXPECT_NEAR(cam->minX(), cam->cameraRawPosition.x - Half, 1e-3f);
}

TEST_F(CameraRig, ARicochetRisingPastThePicturesTopTurnsBackAndOneBelowGoesOn) {
  ASSERT_TRUE(Playing());
  const Engine::Transform* view = Engine::Camera::main(w.world())->transform();
  struct Case {
    float height;  // above the camera, in its own space, at the players' depth
    bool turns;
  };
  for (const Case& k : {Case{3, true}, Case{0, false}}) {
    Engine::Vector3 p = view->TransformPoint({0, k.height, cam->followDepth});
    Core::ConstantSpeedInstance spin({0, 4, 0}, p, 0, 1, 0, {10, 10}, 0.1f, 100, true, false, nullptr);
    for (int i = 0; i < 5; ++i) {
      spin.UpdateVelocity(0, false, Engine::Time::deltaTime(), {}, p, false);
      p += spin.velocity * Engine::Time::deltaTime();
    }
    EXPECT_EQ(spin.velocity.y < 0, k.turns) << k.height;
  }
}

TEST_F(CameraRig, AShakeStartsAtRestDecaysAndIgnoresASecondOneWhileItRuns) {
  w.tw.Step(1);
  cam->AddShake({1, 0, 0}, 2, 1);
  EXPECT_FALSE(cam->allowShaking);
  EXPECT_NEAR(cam->currentShakeOffset.x, 0, 1e-6f) << "sin 0 at its start";
  cam->AddShake({0, 5, 0}, 2, 1);
  const float t0 = Engine::Time::time();
  w.tw.Step(10);
  const float t = Engine::Time::time() - t0;
  EXPECT_NEAR(cam->currentShakeOffset.x, std::exp(-5 * t) * std::sin(t * 6.28f * 2), 0.05f);
  EXPECT_EQ(cam->currentShakeOffset.y, 0) << "the second shake was dropped";
  w.tw.StepSeconds(1.1);
  EXPECT_TRUE(cam->allowShaking);
  EXPECT_EQ(cam->currentShakeOffset.x, 0);
}

TEST_F(CameraRig, BoundsSlantBlockEachSlotAndSwitchOffAtZero) {
  ASSERT_TRUE(Playing());
  GameBound* right = gm->Bound(GameBound::BoundType::Right);
  ASSERT_TRUE(right);
  struct Case {
    float alpha, z, offset;
  };
  const std::vector<Case> cases = {{0, 0, 0}, {45, -6.5f, 0}, {45, 0, 6.5f}, {-45, 0, -6.5f}, {90, 0, 0}, {-90, 3, 0},
                                 {135, 0, -6.5f}, {-135, 1, 7.5f}, {120, -6.5f, 0}, {180, 2, 0}};
  for (const Case& k : cases) {
    right->alpha = k.alpha;
    const float o = right->GetXBoundOffset(k.z);
    EXPECT_TRUE(std::isfinite(o));
    EXPECT_NEAR(o, k.offset, 1e-3f) << k.alpha << " at z " << k.z;
  }
  right->SetXPosAndYRot(30, 0, false);
  const Engine::Vector3 p = Hero()->transform()->position();
  EXPECT_NEAR(right->GetDistance(*Hero()), 30 - p.x - right->boundWitdh, 1e-4f);
  EXPECT_TRUE(right->IsPlayerBlocked(*Hero()));
  right->SetCollisionWithPlayer(*Hero(), false);
  EXPECT_FALSE(right->IsPlayerBlocked(*Hero()));
  EXPECT_TRUE(right->blockPlayer[1]) << "the other slots stay blocked";
  right->SetXPosAndYRot(20, 0, true);
  EXPECT_EQ(right->X(), 30) << "it cannot go back";
  EXPECT_TRUE(right->IsPlayerBlocked(*Hero())) << "placing it blocks every slot again";
  right->SetXPosAndYRot(0, 0, false);
  EXPECT_FALSE(right->BlocksPlayers());
}

TEST_F(CameraRig, AHeroLeftBehindTheLeftEdgeIsWalkedBackIntoView) {
  ASSERT_TRUE(Playing());
  Core::Character::Unit* second = SecondHero();
  ASSERT_TRUE(second);
  Free();
  Put(Hero(), 10);
  Put(second, 14);
  cam->FixPosition();
  const float camX = cam->CameraX();
  // One runs far ahead: the camera holds, and the other is now left of the left edge zone.
  Put(second, 30);
  Core::CameraColliderSafety* left = nullptr;
  for (auto* z : w.world().FindObjectsOfType<Core::CameraColliderSafety>())
    if (!z->isRight) left = z;
  ASSERT_TRUE(left);
  ASSERT_EQ(left->players.size(), 2u) << "each spawned hero registered";
  w.tw.Step(1);
  EXPECT_NEAR(cam->CameraX(), camX, 1e-3f);
  Put(Hero(), left->transform()->position().x - 1);
  ASSERT_TRUE(w.tw.StepUntil([&] { return Hero()->MyController()->IsGoToActive(); }, 9));
  EXPECT_TRUE(Engine::Testing::TestWorld::LogContains("CameraColliderSafety- player"));
  // Walked back through the zone, it does not collide with it until it is inside the picture.
  Engine::Collider* body = Hero()->MyCharacterController();
  ASSERT_TRUE(body && left->collider.Get());
  EXPECT_TRUE(Engine::Physics::GetIgnoreCollision(body, left->collider.Get()));
  ASSERT_TRUE(w.tw.StepUntil([&] { return !left->IsOutOfBounds(*Hero()); }, 240));
  ASSERT_TRUE(w.tw.StepUntil([&] { return !Engine::Physics::GetIgnoreCollision(body, left->collider.Get()); }, 120));
  EXPECT_FALSE(left->IsOutOfBounds(*Hero()));
}


TEST_F(CameraRig, AHeroBeingWalkedBackIntoViewWhenTheSectionEndsStillWalksIntoTheNext) {
  ASSERT_TRUE(Playing());
  ASSERT_TRUE(w.tw.StepUntil([&] { return std::fabs(cam->CameraX() - cam->cameraRawPosition.x) < 1e-3f; }, 180));
  // Past x 4 the second group joins the first; all but one of them fall.
  Put(Hero(), 4.5f);
  ASSERT_TRUE(w.tw.StepUntil([&] { return gm->Stage()->currGrpIdx == 1 && gm->Spawner()->Enemies().size() >= 3; }, 600));
  Put(Hero(), 3);
  auto enemies = gm->Spawner()->Enemies();
  for (size_t i = 1; i < enemies.size(); ++i) enemies[i]->QuickStartDying();
  ASSERT_TRUE(w.tw.StepUntil([&] { return gm->Spawner()->Enemies().size() == 1; }, 300));
  Core::CameraColliderSafety* right = nullptr;
  for (auto* z : w.world().FindObjectsOfType<Core::CameraColliderSafety>())
    if (z->isRight) right = z;
  ASSERT_TRUE(right);
  // The hero slips out past the right edge zone and is being walked back when the last falls.
  const float out = right->transform()->position().x + 1.5f;
  ASSERT_LT(out, gm->Bound(GameBound::BoundType::Right)->X() - 1);
  Put(Hero(), out);
  ASSERT_TRUE(w.tw.StepUntil([&] { return Hero()->MyController()->IsGoToActive(); }, 9));
  ASSERT_TRUE(right->IsOutOfBounds(*Hero()));
  gm->Spawner()->Enemies().front()->QuickStartDying();
  ASSERT_TRUE(w.tw.StepUntil([&] { return gm->Stage()->currSectionIdx == 1; }, 60 * 10))
      << "the hero stood at x " << Hero()->transform()->position().x;
  w.tw.Step(2);
  EXPECT_FALSE(Hero()->MyController()->ControllerBlocked()) << "the hero plays on";
}

}  // namespace
