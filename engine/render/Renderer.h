#pragma once
// Base of everything the cameras draw: material (shared or an own instance), sorting layer and
// order, world bounds. Disabled renderers and inactive objects are not drawn.
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/render/DrawItem.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace Engine {

class Renderer : public Component {
 public:
  Renderer();
  Renderer(const Renderer& o);

  /// The material as assigned, possibly shared with other renderers.
  const std::shared_ptr<Material>& sharedMaterial() const { return sharedMaterial_; }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  /// This renderer's own material: made as a copy of the shared one on first access, then kept
  /// until another material is assigned. Changing it affects this renderer only.
  Material* material();
  void SetMaterial(std::shared_ptr<Material> m) { SetSharedMaterial(std::move(m)); }
  /// The material drawn with (the instance when one exists).
  const Material* drawMaterial() const { return instance_ ? instance_.get() : sharedMaterial_.get(); }
  bool HasMaterialInstance() const { return instance_ != nullptr; }

  int sortingLayerID = 0;
  int sortingOrder = 0;
  std::string sortingLayerName() const;
  void SetSortingLayerName(std::string_view name);
  uint32_t renderingLayerMask = 1;
  bool castShadows = false;
  bool receiveShadows = false;

  /// World-space axis-aligned bounds.
  virtual Bounds bounds() const = 0;
  /// Drawn by the last camera pass that saw it.
  bool isVisible() const { return visibleFrame_ != 0 && visibleFrame_ + 1 >= lastFrameSeen_; }

  /// Called by the pipeline: appends this renderer's draw. False when there is nothing to draw.
  virtual bool BuildDraw(DrawItem& out) = 0;
  virtual bool IsTransparent() const;
  void MarkVisible(uint64_t frame) { visibleFrame_ = frame; }
  void MarkSeen(uint64_t frame) { lastFrameSeen_ = frame; }

 protected:
  bool WantsFrameCallbacks() const override { return false; }
  std::shared_ptr<Material> sharedMaterial_;
  std::shared_ptr<Material> instance_;
  uint64_t visibleFrame_ = 0, lastFrameSeen_ = 0;
};

}  // namespace Engine
