// Render, interface, audio and video components read from data files the way scenes author them.
#include <gtest/gtest.h>

#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/ClassRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/serialization/Json.h"
#include "engine/testing/TestWorld.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"

using namespace Engine;
using Serialization::FromJson;

// Builds components from their string names, feeds each a JSON fragment through FromJson and
// checks the typed fields that come out. FromJson returns 0 when the fragment reads without
// complaint and 1 when it names an unknown mesh or mixer group. Asset references resolve through
// the world's AssetDatabase, so the default root and shader path are set before that database is
// fetched. Most components share one object; the camera, the mesh filter and the template's label
// live on others.
TEST(ComponentData, ComponentsAreCreatedByNameAndReadTheirFields) {
  AssetDatabase::SetDefaultRoot(BRAWLER_SOURCE_DIR "/assets");
  Shader::SetSearchPath(std::string(BRAWLER_SOURCE_DIR) + "/assets/shaders");
  Testing::TestWorld tw;
  auto& db = AssetDatabase::Of(tw.world());
  GameObject* go = tw.Create("thing");

  auto* sr = dynamic_cast<SpriteRenderer*>(go->AddComponent("Engine.SpriteRenderer"));
  ASSERT_TRUE(sr);
  // A sprite reference is an atlas path under the asset root, then # and the sprite's name inside
  // it. The database context is passed so that the reference can be resolved.
  EXPECT_EQ(FromJson(*sr, R"({"sprite": "tests/render/fighters.json#fighter_red", "color": [1, 0.5, 0, 1],
      "flipX": true, "sortingLayer": "Foreground", "sortingOrder": 4, "maskInteraction": "VisibleInsideMask"})",
                     "thing.json", &db.context()),
            0u);
  ASSERT_TRUE(sr->sprite());
  EXPECT_EQ(sr->sprite()->name(), "fighter_red");
  EXPECT_TRUE(sr->flipX);
  EXPECT_EQ(sr->sortingLayerName(), "Foreground");
  EXPECT_EQ(sr->sortingOrder, 4);
  EXPECT_EQ(sr->maskInteraction, SpriteMaskInteraction::VisibleInsideMask);

  auto* cam = dynamic_cast<Camera*>(tw.Create("cam")->AddComponent("Engine.Camera"));
  ASSERT_TRUE(cam);
  EXPECT_EQ(FromJson(*cam, R"({"orthographic": true, "orthographicSize": 3, "depth": 2, "clearFlags": "Depth",
      "cullingMask": 5, "rect": [0, 0, 0.5, 1]})"),
            0u);
  EXPECT_TRUE(cam->orthographic);
  EXPECT_EQ(cam->clearFlags, CameraClearFlags::Depth);
  // A plain bit mask: 5 is binary 101, so layers 0 and 2.
  EXPECT_EQ(cam->cullingMask, 5u);
  EXPECT_EQ(cam->rect, Rect(0, 0, 0.5f, 1));

  GameObject* floor = tw.Create("floor");
  auto* mf = dynamic_cast<MeshFilter*>(floor->AddComponent("Engine.MeshFilter"));
  // Built-in shapes go by a bare name and need no database context, unlike the sprite above.
  EXPECT_EQ(FromJson(*mf, R"({"mesh": "Plane"})"), 0u);
  ASSERT_TRUE(mf->mesh);
  EXPECT_EQ(mf->mesh->bounds().size(), Vector3(10, 0, 10));
  EXPECT_EQ(FromJson(*mf, R"({"mesh": "Teapot"})", "floor.json"), 1u);

  auto* text = dynamic_cast<Text*>(go->AddComponent("Engine.Text"));
  EXPECT_EQ(FromJson(*text, R"({"text": "<b>Hi</b>", "fontSize": 20, "alignment": "Center"})"), 0u);
  // The tags are markup, so the parsed text keeps only the two letters between them.
  EXPECT_EQ(text->GetParsedText(), "Hi");
  EXPECT_EQ(text->alignment, HorizontalAlignment::Center);
  // inline sprites: a set named by its atlas, written back as that atlas
  GameObject* tpl = db.LoadTemplate("tests/prefabs/IconLabel.json");
  ASSERT_TRUE(tpl);
  auto* label = tpl->GetComponent<Text>();
  ASSERT_TRUE(label && label->spriteAsset);
  EXPECT_TRUE(label->spriteAsset->Find("fighter_red"));
  EXPECT_NE(Serialization::ToJson(*label).find("tests/render/fighters.json"), std::string::npos);

  auto* img = dynamic_cast<Image*>(go->AddComponent("Engine.Image"));
  // The data key is imageType while the field it fills is called type; renaming either side must
  // keep this pairing.
  EXPECT_EQ(FromJson(*img, R"({"imageType": "Filled", "fillAmount": 0.3, "fillMethod": "Vertical"})"), 0u);
  EXPECT_EQ(img->type, ImageType::Filled);

  auto* src = dynamic_cast<AudioSource*>(go->AddComponent("Engine.AudioSource"));
  EXPECT_EQ(FromJson(*src, R"({"volume": 0.4, "loop": true, "output": "Soundtrack"})"), 0u);
  // The group is given by name but held as a pointer, so it must be checked before its name is
  // read.
  ASSERT_TRUE(src->outputAudioMixerGroup);
  EXPECT_EQ(src->outputAudioMixerGroup->name(), "Soundtrack");
  EXPECT_EQ(FromJson(*src, R"({"output": "Nowhere"})", "speaker.json"), 1u);

  // A clip path that climbs out of the assets folder is refused, not opened.
  auto* vp = dynamic_cast<VideoPlayer*>(go->AddComponent("Engine.VideoPlayer"));
  // Reading the path reports no problem, because a clip is only judged in Prepare, which then
  // returns false.
  EXPECT_EQ(FromJson(*vp, R"({"clip": "../../etc/passwd", "skipOnDrop": false})"), 0u);
  EXPECT_FALSE(vp->skipOnDrop);
  EXPECT_FALSE(vp->Prepare());
  // A failed Prepare does not spoil the component: with a good clip the same player prepares.
  vp->clip = "tests/video/splash.mp4";
  EXPECT_TRUE(vp->Prepare());
}
