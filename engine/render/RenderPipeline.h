#pragma once
// The frame's drawing: every enabled camera in depth order draws the renderers on its culling
// mask that pass its frustum test (opaque front to back, then transparent by sorting layer, order
// and distance), then the passes added by other modules (interface canvases), then screenshots.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderDevice.h"
#include "engine/scene/Ref.h"
#include "engine/scene/WorldSystem.h"

namespace Engine {

class Camera;
class Renderer;

/// A module that draws after the scene (interface canvases, debug draw).
class RenderPass {
 public:
  virtual ~RenderPass() = default;
  /// After `camera` drew its renderers; the device still holds its viewport and matrices.
  virtual void AfterCamera(World&, Camera&, RenderDevice&) {}
  /// After every camera, over the whole screen.
  virtual void Overlay(World&, RenderDevice&, int /*width*/, int /*height*/) {}
  virtual int Order() const { return 0; }
};

class RenderPipeline final : public WorldSystem {
 public:
  /// Starts on the null device until SetDevice.
  RenderPipeline();
  ~RenderPipeline() override;
  /// The pipeline of `world`, added on first use.
  static RenderPipeline& Of(World& world);

  void SetDevice(std::unique_ptr<RenderDevice> device);
  RenderDevice& device() { return *device_; }
  void SetScreenSize(int w, int h);
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }

  void AddPass(RenderPass* pass);
  void RemovePass(RenderPass* pass);

  /// Enabled volumes; the last one enabled is the one drawn.
  void AddVolume(PostProcessVolume* volume);
  void RemoveVolume(PostProcessVolume* volume);
  /// The volume the next frame draws, or none.
  PostProcessVolume* ActiveVolume() const;
  /// Frames that drew the effects (for tests and benchmarks; the null device counts too).
  int postProcessedFrames() const { return postProcessedFrames_; }

  /// Writes the next rendered frame to `path` as PNG. Headless (null device) logs and writes nothing.
  void RequestScreenshot(std::string path);
  /// Writes the last frame now; false when there is nothing to write.
  [[nodiscard]] bool SaveScreenshot(const std::string& path);

  struct DrawRecord {
    Renderer* renderer;
    Camera* camera;
  };
  /// What the last frame drew, in order (valid until the next frame; pointers only for reading).
  const std::vector<DrawRecord>& lastFrame() const { return records_; }
  const RenderStats& stats() const { return stats_; }

  void Render(World& world) override;
  int Order() const override { return 100; }

 private:
  void DrawCamera(World& world, Camera& cam);
  std::unique_ptr<RenderDevice> device_;
  int width_ = 1280, height_ = 720;
  std::vector<RenderPass*> passes_;
  std::vector<Ref<PostProcessVolume>> volumes_;
  int postProcessedFrames_ = 0;
  std::vector<DrawRecord> records_;
  struct Entry {
    Renderer* r;
    float distance;
    int layerValue;
    int order;
    bool transparent;
  };
  std::vector<Entry> entries_;
  std::string screenshotPath_;
  RenderStats stats_;
};

}  // namespace Engine
