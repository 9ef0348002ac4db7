#pragma once
// Draws the world's canvases: camera canvases after their camera, overlay canvases over
// everything, each in sorting order, elements in hierarchy order (later siblings on top).
#include <memory>

#include "engine/render/Material.h"
#include "engine/render/RenderPipeline.h"
#include "engine/scene/WorldSystem.h"

namespace Engine {

class Canvas;
class Font;
class SpriteSet;

class CanvasSystem final : public WorldSystem, public RenderPass {
 public:
  /// The canvas system of `world`, added (with its render pass) on first use.
  static CanvasSystem& Of(World& world);
  CanvasSystem();
  ~CanvasSystem() override;

  void AfterCamera(World& world, Camera& camera, RenderDevice& device) override;
  void Overlay(World& world, RenderDevice& device, int width, int height) override;
  int Order() const override { return 100; }

  /// The font of every label that names none (the language's font); none: Font::Default().
  void SetDefaultFont(std::shared_ptr<Font> font) { defaultFont_ = std::move(font); }
  const std::shared_ptr<Font>& defaultFont() const { return defaultFont_; }
  /// The inline sprites of every label that has no set of its own (the controller's icons).
  void SetDefaultSpriteAsset(std::shared_ptr<SpriteSet> set) { defaultSpriteAsset_ = std::move(set); }
  const std::shared_ptr<SpriteSet>& defaultSpriteAsset() const { return defaultSpriteAsset_; }

  /// Elements and draws of the last frame.
  int lastElementCount() const { return elements_; }
  int lastDrawCount() const { return draws_; }

 private:
  void DrawCanvas(Canvas& canvas, RenderDevice& device, int width, int height);
  std::shared_ptr<Material> material_;
  std::shared_ptr<Font> defaultFont_;
  std::shared_ptr<SpriteSet> defaultSpriteAsset_;
  World* world_ = nullptr;
  int elements_ = 0, draws_ = 0;
  uint64_t frame_ = ~0ull;
};

/// Shows or hides the mouse cursor (no effect without a window).
class Cursor {
 public:
  static void SetVisible(bool visible);
  static bool visible();
};

}  // namespace Engine
