#pragma once
// The full-screen effects pass of the OpenGL device: the frame is copied into a texture and
// drawn back through one program that applies the profile's effects.
#include <memory>

#include "engine/render/PostProcessVolume.h"

namespace Engine::detail {

class GlPostProcess {
 public:
  GlPostProcess();
  ~GlPostProcess();
  GlPostProcess(const GlPostProcess&) = delete;
  GlPostProcess& operator=(const GlPostProcess&) = delete;
  /// Redraws the `width` x `height` screen through `profile`. Leaves the program, texture and
  /// blend, depth and stencil state changed; the device sets its own state for each draw.
  void Apply(const VolumeProfile& profile, float time, int width, int height);
  bool ok() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace Engine::detail
