#pragma once
// A small stage for the renderer: a floor, fighters at several depths, a canvas with a label and
// an image. Shared by the executable's demo, the screenshot test and the render benchmark.
#include <string>
#include <vector>

namespace Engine {
class World;
class Camera;
class SpriteRenderer;
class MeshRenderer;
class Canvas;
class Text;
class Image;
class AudioSource;
}  // namespace Engine

namespace Engine::Testing {

struct DemoScene {
  Camera* camera = nullptr;
  MeshRenderer* floor = nullptr;
  std::vector<SpriteRenderer*> fighters;
  Canvas* canvas = nullptr;
  Text* label = nullptr;
  Image* image = nullptr;
  AudioSource* speaker = nullptr;
};

/// Points shader and font look-ups at `assetsDir` (the folder holding shaders/ and fonts/).
void UseAssets(const std::string& assetsDir);
/// Builds the demo in the world's active scene. Sprites come from assets/tests/render.
DemoScene BuildDemoScene(World& world, const std::string& assetsDir);

}  // namespace Engine::Testing
