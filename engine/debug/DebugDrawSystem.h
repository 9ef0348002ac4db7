#pragma once
// Whether a world's debug view is on, and who draws into it: every world system and every
// active component that is a DebugDrawSource. Off by default, and then it costs the toggle
// key's check per frame and nothing else. With a window it draws over the main camera's view
// (outlines without depth test, labels on top); on the null device (headless) it draws nothing.
#include <memory>
#include <string>
#include <vector>

#include "engine/debug/DebugDraw.h"
#include "engine/debug/DebugLineBatch.h"
#include "engine/render/RenderPipeline.h"
#include "engine/scene/WorldSystem.h"

namespace Engine {

class Material;

class DebugDrawSystem final : public WorldSystem, public RenderPass {
 public:
  /// The key (keyboard control name) that switches the view on and off.
  static constexpr const char* kToggleKey = "f3";

  DebugDrawSystem();
  ~DebugDrawSystem() override;
  /// The world's system, added (off) on first use and drawn by the world's render pipeline.
  static DebugDrawSystem& Of(World& world);
  /// Whether `world` has its debug view on; false when it has no system.
  static bool IsOn(const World& world);

  bool enabled() const { return enabled_; }
  void SetEnabled(bool on) { enabled_ = on; }

  /// Asks every source of `world` to draw into `out` (systems first, then components).
  void Collect(World& world, DebugDraw& out) const;

  /// Reads the toggle key from the world's keyboards.
  void EarlyUpdate(World& world) override;
  /// After the input system has read this frame's devices.
  int Order() const override { return 50; }

  void AfterCamera(World& world, Camera& camera, RenderDevice& device) override;
  void Overlay(World& world, RenderDevice& device, int width, int height) override;

 private:
  struct ScreenLabel {
    Vector3 at;  // pixels from the bottom-left
    std::string text;
    Color color;
  };
  bool enabled_ = false;
  DebugLineBatch batch_;
  std::vector<uint32_t> indices_;
  std::vector<ScreenLabel> labels_;
  std::shared_ptr<Material> textMaterial_;
};

}  // namespace Engine
