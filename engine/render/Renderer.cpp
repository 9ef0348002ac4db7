#include "engine/render/Renderer.h"

#include "engine/render/SortingLayer.h"

namespace Engine {

Renderer::Renderer() : sortingLayerID(SortingLayer::NameToID("Default")) {}

// A clone starts on the same shared material; an own instance is copied too so the clone keeps
// its look but no longer shares changes.
Renderer::Renderer(const Renderer& o)
    : Component(o),
      sortingLayerID(o.sortingLayerID),
      sortingOrder(o.sortingOrder),
      renderingLayerMask(o.renderingLayerMask),
      castShadows(o.castShadows),
      receiveShadows(o.receiveShadows),
      sharedMaterial_(o.sharedMaterial_),
      instance_(o.instance_ ? o.instance_->Instantiate() : nullptr) {}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  sharedMaterial_ = std::move(m);
  instance_.reset();
}

Material* Renderer::material() {
  if (!instance_) {
    if (!sharedMaterial_) sharedMaterial_ = Material::Create("Sprite-Default");
    instance_ = sharedMaterial_->Instantiate();
  }
  return instance_.get();
}

std::string Renderer::sortingLayerName() const { return SortingLayer::IDToName(sortingLayerID); }
void Renderer::SetSortingLayerName(std::string_view name) { sortingLayerID = SortingLayer::NameToID(name); }

bool Renderer::IsTransparent() const {
  const Material* m = drawMaterial();
  return !m || m->renderQueue >= 3000;
}

}  // namespace Engine
