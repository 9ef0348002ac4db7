/*
 * Fills a world with one fixed picture: camera, floor, four sprites, a canvas with panel and
 * title, and a sound that starts at once. Asset paths are set first, then the objects are built,
 * and pointers to the main components are collected in the returned struct. Those pointers are
 * plain borrowed ones; the objects belong to the world.
 */
#include "engine/testing/DemoScene.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/assets/SpriteAtlas.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasSystem.h"
#include "engine/ui/Font.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace Engine::Testing {

void UseAssets(const std::string& assetsDir) {
  Shader::SetSearchPath(assetsDir + "/shaders");
  Font::SetSearchPath(assetsDir + "/fonts");
}

DemoScene BuildDemoScene(World& world, const std::string& assetsDir) {
  // Comes before any component is added, so shader and font look-ups made during the build already
  // resolve under `assetsDir`.
  UseAssets(assetsDir);
  DemoScene d;
  GameObject* camGo = world.CreateGameObject("Main Camera");
  camGo->SetTag("MainCamera");
  camGo->transform()->SetPosition({0, 3, -10});
  camGo->transform()->SetEulerAngles({12, 0, 0});
  d.camera = camGo->AddComponent<Camera>();
  d.camera->fieldOfView = 50;
  d.camera->backgroundColor = {0.19f, 0.30f, 0.47f, 1};

  GameObject* floor = world.CreateGameObject("Floor");
  floor->transform()->SetLocalScale({4, 1, 2});
  floor->AddComponent<MeshFilter>()->mesh = Mesh::Plane();
  d.floor = floor->AddComponent<MeshRenderer>();
  d.floor->material()->SetColor(Color(0.35f, 0.35f, 0.38f, 1));

  auto& db = AssetDatabase::Of(world);
  // The root is set only when it differs. Paths compare by spelling, so "assets" and "./assets"
  // count as different roots.
  if (db.root() != std::filesystem::path(assetsDir)) db.SetRoot(assetsDir);
  auto atlas = db.Load<SpriteAtlas>("tests/render/fighters.json");
  const char* names[] = {"fighter_red", "fighter_green", "fighter_blue", "fighter_yellow"};
  // With the camera at z = -10, the distances along z are 10, 13, 11.5 and 15, so creation order
  // is not depth order.
  const float xs[] = {-3.f, -1.f, 1.2f, 3.2f}, zs[] = {0.f, 3.f, 1.5f, 5.f};
  for (int i = 0; i < 4; ++i) {
    GameObject* go = world.CreateGameObject(names[i]);
    go->transform()->SetPosition({xs[i], 0, zs[i]});
    go->transform()->SetLocalScale({1.5f, 1.5f, 1});
    auto* sr = go->AddComponent<SpriteRenderer>();
    // Without the atlas the renderers get no sprite here, but `fighters` still ends up with four
    // entries.
    if (atlas) sr->SetSprite(atlas->GetSprite(names[i]));
    sr->flipX = i % 2 == 1;
    d.fighters.push_back(sr);
  }

  GameObject* canvasGo = world.CreateGameObject("Canvas");
  canvasGo->AddComponent<RectTransform>()->Stretch();
  d.canvas = canvasGo->AddComponent<Canvas>();
  d.canvas->referenceResolution = {1280, 720};
  CanvasSystem::Of(world);

  GameObject* img = world.CreateGameObject("Panel", canvasGo->transform());
  auto* rt = img->AddComponent<RectTransform>();
  // Anchor and pivot share the corner (0, 1), so offsets count from there: x spans 40 to 280 and y
  // spans -160 to -40.
  rt->anchorMin = rt->anchorMax = {0, 1};
  rt->pivot = {0, 1};
  rt->anchoredPosition = {40, -40};
  rt->sizeDelta = {240, 120};
  d.image = img->AddComponent<Image>();
  d.image->color = Color(1, 0, 1, 1);

  GameObject* label = world.CreateGameObject("Title", canvasGo->transform());
  auto* lrt = label->AddComponent<RectTransform>();
  // The anchors span the parent's whole width, so a `sizeDelta` x of 0 means exactly that width,
  // while 80 is the full height.
  lrt->anchorMin = {0, 1};
  lrt->anchorMax = {1, 1};
  lrt->pivot = {0.5f, 1};
  lrt->anchoredPosition = {0, -200};
  lrt->sizeDelta = {0, 80};
  d.label = label->AddComponent<Text>();
  d.label->fontSize = 48;
  d.label->alignment = HorizontalAlignment::Center;
  d.label->SetText("<b>BRAWLER</b> <color=#FFD000>demo</color>");

  // A greeting blip through the effects group.
  auto* speaker = world.CreateGameObject("Speaker")->AddComponent<AudioSource>();
  speaker->outputAudioMixerGroup = AudioSystem::Of(world).mixer().FindGroup("SFX");
  speaker->clip = AudioClip::Load(assetsDir + "/tests/audio/blip.wav");
  speaker->Play();
  d.speaker = speaker;
  return d;
}

}  // namespace Engine::Testing
