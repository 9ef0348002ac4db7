#pragma once
// What the pipeline draws through: a null device when headless, OpenGL with a window.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Rect.h"
#include "engine/render/DrawItem.h"
#include "engine/render/PostProcessVolume.h"

namespace Engine {

struct RenderStats {
  int drawCalls = 0;
  int triangles = 0;
  int cameras = 0;
  int culled = 0;
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;
  virtual bool IsNull() const { return false; }
  virtual void BeginFrame(int width, int height) = 0;
  /// Pixel viewport from the bottom-left corner.
  virtual void SetViewport(const Rect& pixels) = 0;
  virtual void Clear(bool color, Color c, bool depth) = 0;
  virtual void SetViewProjection(const Matrix4x4& view, const Matrix4x4& projection) = 0;
  virtual void Draw(const DrawItem& item) = 0;
  /// Clears the mask buffer (each camera starts with no mask).
  virtual void ClearMask() = 0;
  /// Redraws the whole screen through `profile`'s effects; `time` (seconds) moves grain and tape.
  /// Devices without pixels ignore it.
  virtual void PostProcess(const VolumeProfile& /*profile*/, float /*time*/) {}
  virtual void EndFrame() = 0;
  /// RGBA8 rows from the top of the last frame; false when the device has no pixels.
  [[nodiscard]] virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) = 0;
};

/// Draws nothing; counts what it was asked to draw so headless runs and tests can look.
class NullRenderDevice final : public RenderDevice {
 public:
  bool IsNull() const override { return true; }
  void BeginFrame(int, int) override {}
  void SetViewport(const Rect&) override {}
  void Clear(bool, Color, bool) override {}
  void SetViewProjection(const Matrix4x4&, const Matrix4x4&) override {}
  void Draw(const DrawItem&) override {}
  void ClearMask() override {}
  void EndFrame() override {}
  bool ReadPixels(std::vector<uint8_t>&, int&, int&) override { return false; }
};

}  // namespace Engine
