// The pipeline on the null device: what each camera draws and in which order.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/SortingLayer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;

namespace {
// Sets up a camera at z -10 looking towards positive z, adds sprites, steps the world and reads
// back the pipeline's list of camera and renderer pairs in draw order. That list and the
// statistics describe the last step, so a test must call Step after changing the scene and before
// reading them. Camera mapping, renderer bounds and the active volume are asked for directly and
// follow field changes without a step. The post-process test builds its own world and does not use
// this fixture.
struct RenderPipelineTest : ::testing::Test {
  Testing::TestWorld tw;
  // 32 pixels at 32 per unit give a sprite of 1 x 1 unit, centred on its object.
  std::shared_ptr<Sprite> sprite = Sprite::Create(Texture::FromPixels(32, 32, std::vector<uint8_t>(32 * 32 * 4, 255)), {}, {0.5f, 0.5f}, 32);
  Camera* cam = nullptr;
  void SetUp() override {
    Shader::SetSearchPath(std::string(BRAWLER_SOURCE_DIR) + "/assets/shaders");
    auto* go = tw.Create("Cam");
    go->transform()->SetPosition({0, 0, -10});
    cam = go->AddComponent<Camera>();
  }
  SpriteRenderer* AddSprite(const char* name, Vector3 pos, const char* layer = "Default", int order = 0) {
    auto* go = tw.Create(name);
    go->transform()->SetPosition(pos);
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->SetSprite(sprite);
    sr->SetSortingLayerName(layer);
    sr->sortingOrder = order;
    return sr;
  }
  // Returns object names in draw order; with no camera given, the entries of all cameras are
  // listed together.
  std::vector<std::string> Drawn(Camera* only = nullptr) {
    std::vector<std::string> out;
    for (auto& r : RenderPipeline::Of(tw.world()).lastFrame())
      if (!only || r.camera == only) out.push_back(r.renderer->gameObject()->name());
    return out;
  }
};
}  // namespace

TEST_F(RenderPipelineTest, TransparentSpritesSortByLayerThenOrderThenFarthestFirst) {
  // The sprites are added out of order on purpose, so creation order cannot pass the test. Layer
  // beats order: "bg" has order 10 yet comes before the Default sprites. Order beats distance:
  // "high-order" is the farthest at z 9 yet follows "near". Only then does distance decide: "far"
  // is 14 units from the camera, "near" 11.
  AddSprite("fg", {0, 0, 5}, "Foreground", 0);
  AddSprite("near", {0, 0, 1});
  AddSprite("far", {0, 0, 4});
  AddSprite("high-order", {0, 0, 9}, "Default", 3);
  AddSprite("bg", {0, 0, 0}, "Background", 10);
  auto* floor = tw.Create("floor");
  floor->AddComponent<MeshFilter>()->mesh = Mesh::Plane();
  floor->AddComponent<MeshRenderer>();
  tw.Step();
  // Opaque geometry first, then sprites back to front within layer and order.
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"floor", "bg", "far", "near", "high-order", "fg"}));
}

TEST_F(RenderPipelineTest, CamerasCullByFrustumLayerMaskAndEnabledState) {
  AddSprite("visible", {0, 0, 0});
  AddSprite("behind", {0, 0, -20});
  AddSprite("far-left", {-100, 0, 0});
  AddSprite("beyond-far-plane", {0, 0, 2000});
  auto* hidden = AddSprite("layer-5", {0, 0, 0});
  hidden->gameObject()->SetLayer(5);
  auto* off = AddSprite("disabled", {0, 0, 0});
  off->SetEnabled(false);
  AddSprite("inactive", {0, 0, 0})->gameObject()->SetActive(false);
  // Clears only bit 5, so every other layer stays visible.
  cam->cullingMask = ~(1u << 5);
  tw.Step();
  EXPECT_EQ(Drawn(), (std::vector<std::string>{"visible"}));
  // Six of the seven sprites go undrawn but the count is 3, so it does not cover every reason for
  // leaving one out.
  EXPECT_EQ(RenderPipeline::Of(tw.world()).stats().culled, 3);
  // It stands in full view, but the only camera masks its layer, and isVisible reflects that.
  EXPECT_FALSE(hidden->isVisible());
}

TEST_F(RenderPipelineTest, SeveralCamerasDrawInDepthOrderEachWithItsOwnMask) {
  AddSprite("world", {0, 0, 0});
  auto* ui = AddSprite("overlay", {0, 0, 0});
  ui->gameObject()->SetLayer(3);
  cam->cullingMask = ~(1u << 3);
  cam->depth = 1;
  auto* go = tw.Create("Second");
  go->transform()->SetPosition({0, 0, -10});
  auto* first = go->AddComponent<Camera>();
  // The lower depth draws first, although this camera was created after the fixture's.
  first->depth = -1;
  first->cullingMask = 1u << 3;
  tw.Step();
  auto& frame = RenderPipeline::Of(tw.world()).lastFrame();
  ASSERT_EQ(frame.size(), 2u);
  EXPECT_EQ(frame[0].camera, first);
  EXPECT_EQ(frame[0].renderer, ui);
  EXPECT_EQ(frame[1].camera, cam);
}

TEST_F(RenderPipelineTest, CameraMapsWorldScreenAndViewportBothWays) {
  // The 400 and 300 expected below are half of this size.
  RenderPipeline::Of(tw.world()).SetScreenSize(800, 600);
  tw.Step();
  for (bool ortho : {false, true}) {
    cam->orthographic = ortho;
    Vector3 centre = cam->WorldToViewportPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 0.5f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-4f);
    // The z of a viewport point is the distance in world units along the view, 0 - (-10) = 10, in
    // both projections. ScreenToWorldPoint relies on it to find the way back.
    EXPECT_NEAR(centre.z, 10.f, 1e-4f);
    Vector3 p{1.5f, -2.f, 3.f};
    Vector3 screen = cam->WorldToScreenPoint(p);
    Vector3 back = cam->ScreenToWorldPoint(screen);
    EXPECT_NEAR(back.x, p.x, 1e-3f) << ortho;
    EXPECT_NEAR(back.y, p.y, 1e-3f) << ortho;
    EXPECT_NEAR(back.z, p.z, 1e-3f) << ortho;
    EXPECT_GT(cam->WorldToScreenPoint({1, 1, 0}).x, 400.f);  // right is right
    EXPECT_GT(cam->WorldToScreenPoint({1, 1, 0}).y, 300.f);  // up is up
  }
  // A half-width viewport maps viewport 1 to the middle of the screen.
  cam->rect = Rect(0, 0, 0.5f, 1);
  EXPECT_NEAR(cam->ViewportToScreenPoint({1, 1, 0}).x, 400.f, 1e-3f);
  cam->orthographic = true;
  // The size is half the view's height, so y from -5 to 5 is seen: the box around 4.9 lies inside,
  // the one around 5.2 wholly above.
  cam->orthographicSize = 5;
  EXPECT_TRUE(cam->IsVisible(Bounds({0, 4.9f, 0}, {0.1f, 0.1f, 0.1f})));
  EXPECT_FALSE(cam->IsVisible(Bounds({0, 5.2f, 0}, {0.1f, 0.1f, 0.1f})));
}

TEST_F(RenderPipelineTest, SpriteBoundsFollowPivotFlipAndTransform) {
  // 64 x 32 pixels at 32 per unit make 2 x 1 units, with the pivot at the bottom-left corner.
  auto s = Sprite::Create(Texture::FromPixels(64, 32, std::vector<uint8_t>(64 * 32 * 4, 255)), {}, {0.f, 0.f}, 32);
  auto* sr = AddSprite("s", {1, 2, 3});
  sr->SetSprite(s);
  sr->transform()->SetLocalScale({2, 1, 1});
  Bounds b = sr->bounds();
  // Doubled in x, the sprite is 4 wide and runs from its position at x 1 to 5; y goes from 2 to 3.
  EXPECT_EQ(b.min(), Vector3(1, 2, 3));
  EXPECT_EQ(b.max(), Vector3(5, 3, 3));
  sr->flipX = true;
  // The flip mirrors about the pivot, not the middle, so 1 to 5 becomes -3 to 1.
  EXPECT_EQ(sr->bounds().min(), Vector3(-3, 2, 3));
  sr->SetSprite(nullptr);
  EXPECT_EQ(sr->bounds().size(), Vector3::zero());
  tw.Step();
  EXPECT_TRUE(Drawn().empty());  // no sprite, nothing drawn, no crash
}

// The last enabled volume is the one drawn; a neutral grade or a switched-off volume costs no pass.
TEST(PostProcessVolumes, LastEnabledVolumeIsDrawnAndNeutralOnesAreSkipped) {
  Engine::Testing::TestWorld tw;
  auto& pipeline = Engine::RenderPipeline::Of(tw.world());
  tw.Create("Camera")->AddComponent<Engine::Camera>();
  auto* first = tw.Create("First")->AddComponent<Engine::PostProcessVolume>();
  // The adjustments are optional; they are filled in here with defaults, which also lets the
  // saturation be set through the arrow below.
  first->profile.colorAdjustments = Engine::ColorAdjustments{};
  tw.Step();
  EXPECT_EQ(pipeline.ActiveVolume(), first);
  // A neutral volume still counts as the active one; only its pass is left out.
  EXPECT_EQ(pipeline.postProcessedFrames(), 0) << "a neutral grade";
  first->profile.colorAdjustments->saturation = -100;
  tw.Step();
  EXPECT_EQ(pipeline.postProcessedFrames(), 1);
  auto* second = tw.Create("Second")->AddComponent<Engine::PostProcessVolume>();
  second->profile.retro.scanLines = true;
  // No step in between: the active volume is worked out when asked.
  EXPECT_EQ(pipeline.ActiveVolume(), second);
  second->gameObject()->SetActive(false);
  EXPECT_EQ(pipeline.ActiveVolume(), first);
  first->SetEnabled(false);
  tw.Step();
  EXPECT_EQ(pipeline.ActiveVolume(), nullptr);
  // The counter is a running total, so the step without a volume leaves it at 1.
  EXPECT_EQ(pipeline.postProcessedFrames(), 1);
}
