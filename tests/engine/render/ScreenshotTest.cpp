// Renders the demo stage through OpenGL on Mesa's software renderer inside a private Xvfb and
// checks the written PNG: sky, floor, a fighter and the interface panel at known points.
#include <gtest/gtest.h>

#include <cstdio>
#include <SDL2/SDL.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/assets/Texture.h"
#include "engine/testing/DemoScene.h"
#include "engine/testing/TestWorld.h"
#include "engine/testing/Xvfb.h"
#include "engine/platform/Window.h"

using namespace Engine;

namespace {
bool Near(Color a, Color b, float tol = 0.08f) {
  return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
}
std::string Str(Color c) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", c.r, c.g, c.b); }

// Torso height of the fighters: 21 px down their 48 px sprite, 1.5x scale, pivot at the feet.
Vector3 Torso(SpriteRenderer* r) { return r->transform()->position() + Vector3(0, (48 - 21) / 32.f * 1.5f, 0); }

// The blue fighter swaps its body colour to yellow; a strong white cone light faces the green one.
void Decorate(Testing::DemoScene& d) {
  Material* blue = d.fighters[2]->material();
  blue->EnableKeyword("_ENABLE_0");
  blue->SetColor("_DetectColor1_0", Color(40 / 255.f, 80 / 255.f, 230 / 255.f, 1));
  blue->SetColor("_DetectColor2_0", Color(40 / 255.f, 80 / 255.f, 230 / 255.f, 1));
  blue->SetColor("_ColorToInsert_0", Color(1, 1, 0, 1));
  blue->SetFloat("_DetectTolerance_0", 10.f);
  blue->SetVector("_CompareFactorsHSV_0", Vector4(25, 5, 1, 0));
  Vector3 p = Torso(d.fighters[1]) + Vector3(0, 0, -2);
  Matrix4x4 light = Matrix4x4::Zero();
  const float row[4][4] = {{p.x, p.y, p.z, 0}, {0, 0, 1, 0}, {8, 8, 8, 8}, {30 * 0.0174533f, 60 * 0.0174533f, -2, 0}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) light.Set(r, c, row[r][c]);
  d.fighters[1]->material()->SetMatrix("_LightData0", light);
  // The red fighter shows only inside a mask that starts above its legs.
  auto* maskGo = d.fighters[0]->gameObject()->world().CreateGameObject("Mask");
  maskGo->transform()->SetPosition(d.fighters[0]->transform()->position() + Vector3(0, 0.9f, 0));
  auto* mask = maskGo->AddComponent<SpriteMask>();
  mask->sprite = Sprite::Create(Texture::FromPixels(64, 40, std::vector<uint8_t>(64 * 40 * 4, 255)), {}, {0.5f, 0}, 32);
  d.fighters[0]->maskInteraction = SpriteMaskInteraction::VisibleInsideMask;
  // The yellow fighter casts a drop shadow over a floor mask (the shadow program must build).
  auto* shadowGo = d.fighters[0]->gameObject()->world().CreateGameObject("Shadows", d.fighters[3]->transform()->parent());
  shadowGo->transform()->SetPosition(d.fighters[3]->transform()->position());
  shadowGo->transform()->SetLocalScale({1.5f, 1.5f, 1});
  auto* shadow = shadowGo->AddComponent<SpriteRenderer>();
  shadow->SetSprite(d.fighters[3]->sprite());
  shadow->SetSharedMaterial(Material::Create("Sprite-Shadow"));
  shadow->sortingOrder = -1;
  shadow->material()->SetVector("_LightDir", Vector4(0.5f, -1, 1, 0));
  shadow->material()->SetTexture("_ShadowMask", Texture::FromPixels(2, 2, std::vector<uint8_t>(16, 255)));
  shadow->material()->SetInt("_HasShadowMask", 0);
}

struct FocusProbe : Component {
  ENGINE_CLONEABLE(FocusProbe)
  int lost = 0;
  void OnApplicationFocus(bool focused) override { lost += focused ? 0 : 1; }
};
}  // namespace

TEST(Screenshot, DemoStageHasExpectedColoursAtKnownPoints) {
  Testing::XvfbDisplay x(640, 360);
  if (!x.ok()) GTEST_SKIP() << "Xvfb not available";
  auto path = (std::filesystem::temp_directory_path() / fmt::format("brawler_shot_{}.png", getpid())).string();
  // The same scene is rebuilt here to know where things are; the child draws it through OpenGL.
  Testing::TestWorld tw;
  auto demo = Testing::BuildDemoScene(tw.world(), std::string(BRAWLER_SOURCE_DIR) + "/assets");
  RenderPipeline::Of(tw.world()).SetScreenSize(320, 180);
  Decorate(demo);
  tw.Step(1);
  int rc = Testing::RunInChild([&] {
    Testing::TestWorld child;
    auto d = Testing::BuildDemoScene(child.world(), std::string(BRAWLER_SOURCE_DIR) + "/assets");
    Decorate(d);
    auto* probe = child.Create("probe")->AddComponent<FocusProbe>();
    WindowSettings ws;
    ws.width = 320;
    ws.height = 180;
    ws.vSync = false;
    ws.targetFrameRate = 0;
    auto window = Window::Create(child.world(), ws);
    if (!window) return 3;
    child.Step(2);
    RenderPipeline::Of(child.world()).RequestScreenshot(path);
    child.Step(1);
    if (Log::Contains("does not compile") || Log::Contains("does not link")) return 4;
    // Window events reach the world through the event pump.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    SDL_PushEvent(&e);
    e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
    child.Step(1);
    if (probe->lost != 1) return 5;
    if (!child->IsQuitRequested()) return 6;
    return 0;
  });
  if (rc == 3) GTEST_SKIP() << "no OpenGL 3.3 context under Xvfb";
  ASSERT_EQ(rc, 0) << "4: a shader failed to build, 5: focus loss not delivered, 6: quit not requested";
  auto img = std::make_shared<Texture>();
  bool loaded = img->LoadImageFile(path, "screenshot");
  std::remove(path.c_str());
  ASSERT_TRUE(loaded);
  ASSERT_EQ(img->width(), 320);
  ASSERT_EQ(img->height(), 180);

  // Screen points are from the bottom-left; image rows from the top.
  auto at = [&](Vector3 screen) { return img->GetPixel(static_cast<int>(screen.x), 179 - static_cast<int>(screen.y)); };
  Camera& cam = *demo.camera;
  EXPECT_TRUE(Near(img->GetPixel(300, 3), cam.backgroundColor)) << "sky " << Str(img->GetPixel(300, 3));
  Color floor = at(cam.WorldToScreenPoint({0.5f, 0, -2.5f}));
  EXPECT_TRUE(Near(floor, {0.35f, 0.35f, 0.38f, 1})) << "floor " << Str(floor);
  // The red fighter's torso: 21 px down its 48 px sprite, 1.5x scale, pivot at its feet.
  Color body = at(cam.WorldToScreenPoint(Torso(demo.fighters[0])));
  EXPECT_TRUE(Near(body, {220 / 255.f, 40 / 255.f, 40 / 255.f, 1})) << "fighter " << Str(body);
  Color legs = at(cam.WorldToScreenPoint(demo.fighters[0]->transform()->position() + Vector3(0.15f, 0.4f, 0)));
  EXPECT_TRUE(Near(legs, {0.35f, 0.35f, 0.38f, 1})) << "masked-out legs show the floor " << Str(legs);
  Color swapped = at(cam.WorldToScreenPoint(Torso(demo.fighters[2])));
  EXPECT_TRUE(Near(swapped, {1, 1, 0, 1}, 0.12f)) << "colour swap " << Str(swapped);
  Color lit = at(cam.WorldToScreenPoint(Torso(demo.fighters[1])));
  EXPECT_GT(lit.r, 0.3f) << "light " << Str(lit);
  EXPECT_GT(lit.g, 0.95f) << "light " << Str(lit);
  Color unlitLegs = at(cam.WorldToScreenPoint(demo.fighters[3]->transform()->position() + Vector3(0, 0.3f, 0)));
  EXPECT_LT(unlitLegs.r, 0.7f) << "yellow fighter's legs stay dark " << Str(unlitLegs);
  // The panel: 40 canvas units in from the top-left, 240x120, canvas scaled 180/720.
  Color panel = img->GetPixel(static_cast<int>((40 + 120) * 0.25f), static_cast<int>((40 + 60) * 0.25f));
  EXPECT_TRUE(Near(panel, {1, 0, 1, 1})) << "panel " << Str(panel);
  // The label drew some bright text pixels in its band.
  int bright = 0;
  for (int y = 50; y < 70; ++y)
    for (int xx = 100; xx < 220; ++xx)
      if (img->GetPixel(xx, y).r > 0.8f && img->GetPixel(xx, y).g > 0.6f) ++bright;
  EXPECT_GT(bright, 20);
}
