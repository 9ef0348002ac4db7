/*
 * Parses a one-state controller from inline JSON, lets an Animator play it on an object with a
 * SpriteRenderer, and reads the renderer back after each world step. The asset root has to be set
 * first, because the frame names are looked up in an atlas file below it.
 */
#include <gtest/gtest.h>

#include "engine/animation/AnimationAssets.h"
#include "engine/animation/Animator.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/testing/TestWorld.h"

using namespace Engine;
using Engine::Testing::TestWorld;

namespace {

// Two frames from a real atlas, a flip and a fade, written into a real sprite renderer.
TEST(SpriteRendererTrack, FramesFromAnAtlasFlipAndFade) {
  AssetDatabase::SetDefaultRoot(BRAWLER_SOURCE_DIR "/assets");
  const char* json = R"({
    "parameters": [],
    "clips": [ { "name": "Blink", "frameRate": 4, "loop": true, "tracks": [
      { "component": "SpriteRenderer", "property": "sprite", "type": "sprite", "atlas": "tests/data/sheet.json",
        "frames": ["left", "right"] },
      { "component": "SpriteRenderer", "property": "flipX", "type": "bool",
        "keys": [ { "time": 0, "value": false }, { "time": 0.25, "value": true } ] },
      { "component": "SpriteRenderer", "property": "color.a", "type": "float",
        "keys": [ { "time": 0, "value": 1 }, { "time": 0.5, "value": 0 } ] },
      { "path": "Missing", "component": "SpriteRenderer", "property": "sprite", "type": "sprite",
        "frames": ["tests/data/none.json#x"] }
    ] } ],
    "layers": [ { "states": [ { "name": "Blink", "clip": "Blink" } ] } ]
  })";
  auto controller = AnimationAssets::ParseController(json, "blink.controller.json");
  // The fourth track names a path that no object here has, and the controller must still parse.
  ASSERT_TRUE(controller);
  // A step is half a frame at 4 frames per second, so the two-frame clip lasts four steps.
  TestWorld tw(0.125);
  auto* go = tw.Create("Blinker");
  auto* renderer = go->AddComponent<SpriteRenderer>();
  go->AddComponent<Animator>()->SetController(controller);

  tw.Step();  // t = 0.125
  ASSERT_TRUE(renderer->sprite());
  EXPECT_EQ(renderer->sprite()->name(), "left");
  EXPECT_FALSE(renderer->flipX);
  // Alpha falls from 1 to 0 over 0.5 s: 1 - 0.125 / 0.5 = 0.75.
  EXPECT_FLOAT_EQ(renderer->color.a, 0.75f);
  auto left = renderer->sprite();
  tw.Step();  // t = 0.25
  EXPECT_EQ(renderer->sprite()->name(), "right");
  EXPECT_TRUE(renderer->flipX);
  tw.Step(2);  // t = 0.5: the loop starts over, on the same shared sprite
  EXPECT_EQ(renderer->sprite(), left);
  // Time 0.5 wraps to 0, so alpha comes from the first key and not from the last.
  EXPECT_FLOAT_EQ(renderer->color.a, 1.f);
}

}  // namespace
