// A real character's visual: the graphics mover of its sprite, its palette variant and the
// camera tests of its reference sprite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/assets/AssetDatabase.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/serialization/Json.h"
#include "game/character/CharacterSO.h"
#include "game/character/ColorVariants.h"
#include "game/character/VisualMover.h"
#include "tests/game/character/UnitFixtures.h"

using namespace CharacterTesting;
using Engine::Vector3;

namespace {

float Distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }

TEST(CharacterVisualTest, TheMoverShiftsThePivotUnderAStillSpriteAndHoldsItThroughTheLatePass) {
  UnitWorld w;
  Unit* zombie = w.Spawn("Zombie", {1, 0, 2}, 2, 2);
  ASSERT_NE(zombie, nullptr);
  CharacterVisual* v = zombie->MyCharacterVisual();
  VisualMover* mover = v->VisualMover();
  ASSERT_NE(mover, nullptr);
  Engine::Transform* sprite = v->visual[0]->transform();
  Engine::Transform* pivot = v->Offset.Get();
  EXPECT_EQ(mover->graphics.Get(), sprite);
  EXPECT_EQ(mover->offset.Get(), pivot);
  const Vector3 seen = sprite->position();
  const Vector3 pivot0 = pivot->localPosition();

  // A grabbed enemy lifted for a spin: the pivot goes up, the sprite stays where it is.
  mover->SetOffsetPosition({-0.2f, 2, 0}, false, true);
  EXPECT_LT(Distance(sprite->position(), seen), 1e-4f);
  EXPECT_LT(Distance(pivot->localPosition(), pivot0 + Vector3{-0.2f, 2, 0}), 1e-4f);
  // A second lift without override is ignored; the late pass undoes whatever moved the pivot.
  mover->SetOffsetPosition({0, 5, 0}, false, true);
  pivot->SetLocalPosition({3, 3, 3});
  w.tw.Step(1);
  EXPECT_LT(Distance(pivot->localPosition(), pivot0 + Vector3{-0.2f, 2, 0}), 1e-4f);

  // Overriding replaces the lift; the reset brings both back.
  mover->SetOffsetPosition({0, 1, 0}, true, false);
  EXPECT_LT(Distance(pivot->localPosition(), pivot0 + Vector3{0, 1, 0}), 1e-4f);
  EXPECT_FALSE(mover->OverrideAnimator);
  mover->ResetRotationAndPosition();
  EXPECT_LT(Distance(pivot->localPosition(), pivot0), 1e-4f);
  EXPECT_LT(Distance(sprite->position(), seen), 1e-4f);
}

TEST(CharacterVisualTest, ATurnRunsInEvenStopsOnGameTimeAndEndsOnce) {
  UnitWorld w;
  w.tw.SetFrameDelta(0.01);
  Unit* zombie = w.Spawn("Zombie", {1, 0, 2}, 2, 2);
  ASSERT_NE(zombie, nullptr);
  VisualMover* mover = zombie->MyCharacterVisual()->VisualMover();
  Engine::Transform* pivot = zombie->MyCharacterVisual()->Offset.Get();
  int ended = 0;
  mover->Rotate({0, 0, 180}, 0.3f, 7, false, [&] { ++ended; });
  EXPECT_TRUE(mover->IsRotating());
  // A second turn while one runs is ignored.
  mover->Rotate({0, 0, 90}, 0.1f, 2, false, [&] { ended += 100; });
  std::vector<float> stops;
  float last = -1;
  for (int f = 0; f < 40; ++f) {
    const float z = std::round(pivot->localEulerAngles().z);
    if (z != last) stops.push_back(z);
    last = z;
    w.tw.Step(1);
  }
  // Seven stops 30 degrees apart (half a turn, whichever way), about 0.043 s each.
  ASSERT_EQ(stops.size(), 7u);
  EXPECT_NEAR(stops[0], 0.f, 1.f);
  for (size_t i = 1; i < stops.size(); ++i) {
    const float d = std::fmod(stops[i] - stops[i - 1] + 720.f, 360.f);
    EXPECT_NEAR(std::min(d, 360.f - d), 30.f, 1.f) << i;
  }
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(mover->IsRotating());
  EXPECT_NEAR(pivot->localEulerAngles().z, 180.f, 0.5f);
}

TEST(CharacterVisualTest, ThePaletteVariantOfTheCharacterDataColoursOnlyItsUnitsSprite) {
  UnitWorld w;
  auto data = Engine::AssetDatabase::Of(w.tw.world()).Load<CharacterSO>("characters/enemies/Zombie/Zombie.json");
  ASSERT_TRUE(data);
  auto variants = std::make_shared<Core::ColorVariants>();
  const size_t errors = Engine::Serialization::FromJson(*variants, R"({"variants": [
      {"detectColor1": [0, 1, 0, 1], "detectColor2": [0, 0.8, 0, 1], "colorToInsert": [0.5, 0, 0.5, 1],
       "detectTolerance": 0.2, "compareFactorsHSV": [1, 0.5, 0.25, 0]},
      {"detectColor1": [1, 1, 1, 1], "detectColor2": [1, 1, 1, 1], "colorToInsert": [0, 0, 1, 1]}]})");
  ASSERT_EQ(errors, 0u);
  Unit* plain = w.Spawn("Zombie", {-2, 0, 2}, 2, 1);
  data->colorVariants = variants;
  Unit* tinted = w.Spawn("Zombie", {2, 0, 2}, 2, 1);
  data->colorVariants.reset();
  ASSERT_TRUE(plain && tinted);

  const Engine::Material* m = tinted->MyCharacterVisual()->visual[0]->drawMaterial();
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->IsKeywordEnabled("_ENABLE_0"));
  EXPECT_TRUE(m->IsKeywordEnabled("_ENABLE_1"));
  EXPECT_FALSE(m->IsKeywordEnabled("_ENABLE_2"));
  EXPECT_EQ(m->GetColor("_ColorToInsert_0"), Engine::Color(0.5f, 0, 0.5f, 1));
  EXPECT_EQ(m->GetColor("_DetectColor2_0"), Engine::Color(0, 0.8f, 0, 1));
  EXPECT_FLOAT_EQ(m->GetFloat("_DetectTolerance_0"), 0.2f);
  EXPECT_EQ(m->GetVector("_CompareFactorsHSV_0"), Engine::Vector4(1, 0.5f, 0.25f, 0));
  EXPECT_EQ(m->GetColor("_ColorToInsert_1"), Engine::Color(0, 0, 1, 1));
  // The other zombie shares the sheet's material untouched.
  const Engine::Material* other = plain->MyCharacterVisual()->visual[0]->drawMaterial();
  EXPECT_FALSE(other && other->IsKeywordEnabled("_ENABLE_0"));

  // More swaps than the shader has slots is bad data: reported, the first six kept.
  Core::ColorVariants tooMany;
  std::string seven = R"({"variants": [)";
  for (int i = 0; i < 7; ++i) seven += std::string(i ? "," : "") + R"({"colorToInsert": [1, 0, 0, 1]})";
  seven += "]}";
  EXPECT_EQ(Engine::Serialization::FromJson(tooMany, seven), 1u);
  EXPECT_EQ(tooMany.variants.size(), Core::ColorVariants::MaxSwaps);
}

TEST(CharacterVisualTest, TheCameraTestsGrowTheSpritesBoundsAndNeedAPicture) {
  UnitWorld w;
  Engine::GameObject* camGo = w.tw.Create("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->transform()->SetPosition({0, 1, -10});
  auto* cam = camGo->AddComponent<Engine::Camera>();
  cam->orthographic = true;
  cam->orthographicSize = 3;  // 6 high; at 16:9 about 10.7 wide, so |x| < 5.3 shows
  Unit* near = w.Spawn("Zombie", {0, 0, 2}, 2, 1);
  Unit* edge = w.Spawn("Zombie", {6.2f, 0, 2}, 2, 1);
  Unit* far = w.Spawn("Zombie", {40, 0, 2}, 2, 1);
  ASSERT_TRUE(near && edge && far);
  struct Case {
    Unit* unit;
    float extends;
    bool visible;
  } cases[] = {{near, 1, true}, {edge, 1, false}, {edge, 3, true}, {far, 3, false}};
  for (const Case& c : cases)
    EXPECT_EQ(c.unit->MyCharacterVisual()->IsVisibleRendererInCamera(c.extends), c.visible)
        << c.unit->transform()->position().x << " x" << c.extends;

  // A sprite cleared of its picture counts as not shown, whatever the bounds say.
  near->MyCharacterVisual()->ResetGraphics();
  EXPECT_FALSE(near->MyCharacterVisual()->IsVisibleRendererInCamera(1));
  // Without a game manager there is no camera judgement.
  w.game.gameObject()->SetActive(false);
  EXPECT_FALSE(edge->MyCharacterVisual()->IsVisibleInCamera(3));
}

}  // namespace
